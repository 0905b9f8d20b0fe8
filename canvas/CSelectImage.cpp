/*
 * Stores and restores a copied selection as one record; writer and reader must keep the same field
 * order, since nothing in the record names its fields.
 */
#include "canvas/CSelectImage.h"

#include "document/CEnvParam.h"
#include "platform/Archive.h"

VELMORA_IMPLEMENT_SERIAL(CSelectImage, CSelectImage::kSchema, false)

void CSelectImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    for (int32_t v : {m_pageRect.left, m_pageRect.top, m_pageRect.right, m_pageRect.bottom})
        ar.WriteI32(v);
    ar.WriteString(m_name);
    ar.WriteString(Env().m_programVersion);
    ar.WriteObjectArray(m_elements);
}

void CSelectImage::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    (void)schema;
    ar.Require(16);
    m_pageRect.left = ar.ReadI32();
    m_pageRect.top = ar.ReadI32();
    m_pageRect.right = ar.ReadI32();
    m_pageRect.bottom = ar.ReadI32();
    m_name = ar.ReadString();
    std::string version = ar.ReadString();
    Env().SetDataVersionRead(version);
    // Has to come before the element array, because the element records consult the archive's data
    // version while they are being read.
    ar.SetDataVersion(std::move(version));
    m_elements = ar.ReadOwnedArray<CRendImage>();
}
