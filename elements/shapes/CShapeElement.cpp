/*
 * Stores one member of a combined shape as its slot, its element kind and the element's record,
 * and rebuilds the element from that kind. Copying a member clones its element, so the two can
 * change independently.
 */
#include "elements/shapes/CShapeElement.h"

#include "document/CEnvParam.h"
#include "elements/shapes/CShapeBlock.h"
#include "elements/shapes/CShapeImage.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

VELMORA_IMPLEMENT_SERIAL(CShapeElement, CShapeElement::kSchema, true)

CShapeElement::CShapeElement() = default;

CShapeElement::CShapeElement(const CShapeElement& other)
    : m_element(other.m_element ? other.m_element->Clone() : nullptr), m_x(other.m_x), m_y(other.m_y),
      m_width(other.m_width), m_height(other.m_height)
{
}

CShapeElement::~CShapeElement() = default;

void CShapeElement::WriteRecord(platform::ArchiveWriter& ar) const
{
    // ReadRecord reads these four values in the same order.
    for (float v : {m_x, m_y, m_width, m_height})
        ar.WriteFloat(v);
    // A member without element is stored as a new default shape.
    const CShapeImage fallback;
    const CRendImage& element = m_element ? *m_element : static_cast<const CRendImage&>(fallback);
    ar.WriteI32(element.m_kind);
    element.WriteRecord(ar);
}

void CShapeElement::ReadRecord(platform::ArchiveReader& ar, int)
{
    // Drops any earlier element, so an unknown kind can't leave an old one behind.
    m_element.reset();
    m_x = ar.ReadFloat();
    m_y = ar.ReadFloat();
    m_width = ar.ReadFloat();
    m_height = ar.ReadFloat();
    const int32_t kind = ar.ReadI32();
    if (kind == kElementShape)
        m_element = std::make_unique<CShapeImage>();
    else if (kind == kElementCombinedShape)
        m_element = std::make_unique<CShapeBlock>();
    if (!m_element) {
        // An element kind this program doesn't know: the album is refused, and says why.
        ar.Context().MarkFailed("图形格式错误!");
        return;
    }
    // Only the kind is written ahead of the element's record, so the schema comes from the class
    // just created, not from this member's schema argument.
    m_element->ReadRecord(ar, m_element->GetClassInfo().schema);
}
