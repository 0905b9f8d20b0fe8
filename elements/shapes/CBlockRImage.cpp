/*
 * Holds one member of a picture group: an element it owns, plus the four turned corners of the
 * element's frame and of its render rectangle. UpdateCorners derives the corners from the element,
 * and ApplyCornersToElement goes the other way after the group has moved or scaled them. Corners
 * are in the order top left, top right, bottom left, bottom right, and both directions as well as
 * the group's painting depend on it.
 */
#include "elements/shapes/CBlockRImage.h"

#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "geometry/GeometryHelpers.h"
#include "elements/shapes/ElementKindFactory.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CBlockRImage, CBlockRImage::kSchema, true)

namespace {

std::array<QPointF, 4> turnedCorners(float x, float y, float w, float h, QPointF c, double angle)
{
    std::array<QPointF, 4> out;
    // The order isn't clockwise: 1 and 2 are opposite corners, which ApplyCornersToElement uses to
    // find the centre.
    const QPointF corners[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    for (int i = 0; i < 4; ++i)
        out[i] =
            RotatePointAboutTruncated(float(c.x()), float(c.y()), float(corners[i].x()), float(corners[i].y()), angle);
    return out;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}
} // namespace

CBlockRImage::CBlockRImage() = default;

CBlockRImage::CBlockRImage(const CRendImage& element) : m_element(element.Clone())
{
    // The corners are not filled in here; UpdateCorners has to run before they are used.
    m_element->m_templateSlot = -1;
}

CBlockRImage::CBlockRImage(const CBlockRImage& other)
    : m_dirty(other.m_dirty), m_element(other.m_element ? other.m_element->Clone() : nullptr),
      m_elementCorners(other.m_elementCorners), m_renderCorners(other.m_renderCorners)
{
}

CBlockRImage::~CBlockRImage() = default;

void CBlockRImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    for (int i = 0; i < 4; ++i) {
        ar.WriteFloat(float(m_elementCorners[i].x()));
        ar.WriteFloat(float(m_elementCorners[i].y()));
        ar.WriteFloat(float(m_renderCorners[i].x()));
        ar.WriteFloat(float(m_renderCorners[i].y()));
    }
    // A member without element is stored as a new photo element.
    const CRendImage fallback;
    const CRendImage& element = m_element ? *m_element : fallback;
    // The kind is written ahead of the element because the reader must create the right class
    // before it can read the record.
    ar.WriteI32(element.m_kind);
    element.WriteRecord(ar);
}

void CBlockRImage::ReadRecord(platform::ArchiveReader& ar, int)
{
    for (int i = 0; i < 4; ++i) {
        // Each pair is read in the order it is declared, matching the interleaved order in
        // WriteRecord.
        const float ex = ar.ReadFloat(), ey = ar.ReadFloat();
        const float rx = ar.ReadFloat(), ry = ar.ReadFloat();
        m_elementCorners[i] = QPointF(ex, ey);
        m_renderCorners[i] = QPointF(rx, ry);
    }
    m_element.reset();
    const int32_t kind = ar.ReadI32();
    m_element = CreateElementOfKind(kind);
    if (!m_element) {
        // An element kind this program doesn't know: the album is refused, and says why.
        ar.Context().MarkFailed("图片格式错误!");
        // The member is left without an element, and nothing more is read, as the layout of the
        // record depends on the kind.
        return;
    }
    m_element->ReadRecord(ar, m_element->GetClassInfo().schema);
}

void CBlockRImage::UpdateCorners()
{
    if (!m_element)
        return;
    const CRendImage& e = *m_element;
    const QPointF c = e.FrameCentre();
    const double angle = e.m_rotation * kDegToRad;
    m_elementCorners = turnedCorners(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight, c, angle);
    // The render rectangle is turned about the centre of the frame, not its own, so that both turn
    // as one even when effects make them differ in size or place.
    m_renderCorners = turnedCorners(e.m_renderX, e.m_renderY, e.m_renderWidth, e.m_renderHeight, c, angle);
}

void CBlockRImage::ApplyCornersToElement()
{
    if (!m_element)
        return;
    CRendImage& e = *m_element;
    // A distance has no sign, so mirroring is taken from the element's present frame before that
    // is overwritten.
    const double width = distance(m_elementCorners[0], m_elementCorners[1]) * (e.m_frameWidth < 0 ? -1 : 1);
    const double height = distance(m_elementCorners[0], m_elementCorners[2]) * (e.m_frameHeight < 0 ? -1 : 1);
    // The midpoint of two opposite corners is the centre at any rotation, so the unturned frame
    // can be laid around it. With a centre at x = 100 and a width of -50, the frame starts at x =
    // 125 and runs back to 75.
    const QPointF centre = (m_elementCorners[1] + m_elementCorners[2]) / 2;
    e.m_frameWidth = float(width);
    e.m_frameHeight = float(height);
    e.m_frameX = float(centre.x() - width / 2);
    e.m_frameY = float(centre.y() - height / 2);
}
