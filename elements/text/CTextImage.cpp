#include "elements/text/CTextImage.h"

#include "platform/Archive.h"

VELMORA_IMPLEMENT_SERIAL(CTextImage, CTextImage::kSchema, false)

CTextImage::CTextImage()
{
    m_font = CFontstyle::LogFont{};
    m_font.lfHeight = 0;
    m_font.lfWeight = 0;
    m_font.lfCharSet = 0;
    m_kind = kElementSimpleText;
}

CTextImage::~CTextImage() = default;

void CTextImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    CRendImage::WriteRecord(ar);
    ar.WriteString(m_text);
    ar.WriteI32(int32_t(m_color));
    ar.WriteI32(m_alignment);
    ar.WriteI32(m_font.lfHeight);
    ar.WriteI32(m_font.lfWeight);
    ar.WriteU8(m_font.lfItalic);
    ar.WriteU8(m_font.lfUnderline);
    ar.WriteU8(m_font.lfStrikeOut);
    ar.WriteFloat(m_spare);
    ar.WriteI32(m_direction);
    ar.WriteString(m_font.lfFaceName);
}

bool CTextImage::HasAlignmentField(const std::string& dataVersion)
{
    std::string version = dataVersion;
    if (version.find("Version") != std::string::npos)
        version = version.size() > 7 ? version.substr(7) : std::string();
    const size_t first = version.find_first_not_of(' ');
    version = first == std::string::npos ? std::string() : version.substr(first);
    return version > "1.1";
}

void CTextImage::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    CRendImage::ReadRecord(ar, schema);
    m_text = ar.ReadString();
    m_color = COLORREF(ar.ReadI32());
    // The field has always been written; only data of version 1.1 and before
    // lacks it. Which data is being read is the archive's to say: a global
    // left behind by an earlier clipboard read must not decide it.
    if (HasAlignmentField(ar.DataVersion()))
        m_alignment = ar.ReadI32();
    m_font.lfHeight = ar.ReadI32();
    m_font.lfWeight = ar.ReadI32();
    m_font.lfItalic = ar.ReadU8();
    m_font.lfUnderline = ar.ReadU8();
    m_font.lfStrikeOut = ar.ReadU8();
    m_spare = ar.ReadFloat();
    m_direction = ar.ReadI32();
    std::string face = ar.ReadString();
    face = face.substr(0, std::min(face.find('\0'), size_t(CFontstyle::kFaceNameMax)));
    m_font.lfFaceName = face;
}
