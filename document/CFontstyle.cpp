/*
 * Builds, copies and serialises the style record. Writing and reading are mirror images with no
 * field names in the stream, so the order of calls in WriteRecord is the format, and readRecord
 * with readGlyph has to follow it step by step. A version tag stored behind the face name tells
 * the reader which later fields are present. The two public read methods share that private reader
 * and differ in where an ArchiveError from it ends up.
 */
#include "document/CFontstyle.h"

#include "document/CEnvParam.h"
#include "platform/Archive.h"

VELMORA_IMPLEMENT_SERIAL(CFontstyle, CFontstyle::kSchema, true)

CFontstyle::CFontstyle()
{
    SetFaceName(Env().m_defaultFaceName);
}

void CFontstyle::SetFaceName(const std::string& gbk)
{
    // When there is no NUL, find gives npos and the minimum is 31; a 40-byte name keeps its first
    // 31 bytes, and "Arial\0xyz" becomes "Arial".
    m_font.lfFaceName = gbk.substr(0, std::min(gbk.find('\0'), size_t(kFaceNameMax)));
}

void CFontstyle::CopyFrom(const CFontstyle& other)
{
    if (this != &other)
        *this = other;
}

std::unique_ptr<CFontstyle> CFontstyle::Clone() const
{
    // The copy constructor is private, so std::make_unique could not call it; the new expression
    // inside the member can.
    return std::unique_ptr<CFontstyle>(new CFontstyle(*this));
}

// The order of the steps matters: implied changes (a line or shadow switched on by its colour)
// come before the flags that set the same field outright, so an explicit flag wins.
void CFontstyle::ApplyBoxAttributes(const CFontstyle& c, const StyleChangeFlags& flags)
{
    if (flags[ChangeFill])
        CopyFillFrom(c);
    if (flags[ChangeLineColor]) {
        m_lineColor = c.m_lineColor;
        // A colour on an absent line would not show, so dash 5 becomes 0 here; if ChangeLineDash
        // is also set, the dash of c then replaces that 0.
        if (m_lineDash == kNoLine)
            m_lineDash = kSolidLine;
    }
    if (flags[ChangeLineDash])
        m_lineDash = c.m_lineDash;
    if (flags[ChangeLineWidth])
        m_lineWidth = c.m_lineWidth;
    // Taken alone, this flag leaves the end transparency as it was; CopyFillFrom copies both.
    if (flags[ChangeFillTransparency])
        m_transparency = c.m_transparency;
    if (flags[ChangeShadowColor]) {
        m_shadowColor = c.m_shadowColor;
        m_shadowOn = 1;
    }
    if (flags[ChangeShadowOn])
        m_shadowOn = c.m_shadowOn;
    if (flags[ChangeShadowOffsetX])
        m_shadowOffsetX = c.m_shadowOffsetX;
    if (flags[ChangeShadowOffsetY])
        m_shadowOffsetY = c.m_shadowOffsetY;
    if (flags[ChangeShadowTransparency])
        m_shadowTransparency = c.m_shadowTransparency;
}

// The fill includes both transparencies, the fill rectangle and the texture reference; font, line,
// shadow and glyph fields stay untouched.
void CFontstyle::CopyFillFrom(const CFontstyle& other)
{
    m_fillMode = other.m_fillMode;
    m_fillColor = other.m_fillColor;
    m_fillColor2 = other.m_fillColor2;
    m_transparency = other.m_transparency;
    m_endTransparency = other.m_endTransparency;
    m_shade = other.m_shade;
    m_gradientColorKind = other.m_gradientColorKind;
    m_shadingStyle = other.m_shadingStyle;
    m_variant = other.m_variant;
    m_preset = other.m_preset;
    m_fillRect = other.m_fillRect;
    m_hatchStyle = other.m_hatchStyle;
    m_hatchColor = other.m_hatchColor;
    m_hatchBackColor = other.m_hatchBackColor;
    CopyResImage(other.m_texture, m_texture);
}

void CFontstyle::WriteRecord(platform::ArchiveWriter& ar) const
{
    m_texture.WriteRecord(ar);
    try {
        ar.WriteI32(m_font.lfHeight);
        ar.WriteI32(m_font.lfWeight);
        ar.WriteU8(m_font.lfItalic);
        // The tag shares the string with the name: "Arial" is stored as "Arial,v5", which
        // readRecord splits at the first comma. A change to the fields below needs a new tag there
        // as well.
        ar.WriteString(m_font.lfFaceName + ",v5");
        ar.WriteI32(m_fillMode);
        ar.WriteI32(int32_t(m_fillColor));
        ar.WriteI32(int32_t(m_fillColor2));
        ar.WriteI32(m_transparency);
        ar.WriteI32(m_shadowOn);
        ar.WriteI32(m_shadowTransparency);
        ar.WriteI32(int32_t(m_shadowColor));
        ar.WriteFloat(m_shadowOffsetX);
        ar.WriteFloat(m_shadowOffsetY);
        ar.WriteI32(m_endTransparency);
        ar.WriteI32(m_gradientColorKind);
        ar.WriteI32(m_lineDash);
        ar.WriteFloat(m_lineWidth);
        ar.WriteI32(int32_t(m_lineColor));
        ar.WriteI32(m_charSpacing);
        ar.WriteI32(m_shade);
        ar.WriteI32(m_shadingStyle);
        ar.WriteI32(m_variant);
        ar.WriteI32(m_preset);
        ar.WriteI32(m_hatchStyle);
        ar.WriteI32(int32_t(m_hatchColor));
        ar.WriteI32(int32_t(m_hatchBackColor));
        ar.WriteFloat(m_fillRect.x);
        ar.WriteFloat(m_fillRect.y);
        ar.WriteFloat(m_fillRect.width);
        ar.WriteFloat(m_fillRect.height);
        // The outline's byte count goes ahead of the metrics, while the bytes themselves close the
        // record.
        ar.WriteI32(int32_t(m_glyphOutline.size()));
        ar.WriteU32(m_glyphMetrics.gmBlackBoxX);
        ar.WriteI32(m_glyphMetrics.gmGlyphOriginX);
        ar.WriteI32(m_glyphMetrics.gmGlyphOriginY);
        ar.WriteU32(m_glyphMetrics.gmBlackBoxY);
        ar.WriteI16(m_glyphMetrics.gmCellIncX);
        ar.WriteI16(m_glyphMetrics.gmCellIncY);
        ar.WriteI32(m_shadowSoftness);
        ar.WriteI32(m_textMetric.tmHeight);
        ar.WriteI32(m_textMetric.tmDescent);
        ar.WriteI32(m_sameHeight);
        ar.WriteRaw(m_glyphOutline.data(), int64_t(m_glyphOutline.size()));
    } catch (const platform::ArchiveError& e) {
        // An error ends the record at the failing field; it is noted in the archive's context and
        // not rethrown.
        ar.Context().NoteError(e, "文件格式错误!");
    }
}

void CFontstyle::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    // The texture reference deals with its own errors.
    m_texture.ReadRecord(ar, CResImage::kClassInfo.schema);
    try {
        readRecord(ar, schema);
    } catch (const platform::ArchiveError& e) {
        // Fields read before the error keep their new values, and the later ones keep what the
        // object held.
        ar.Context().NoteError(e, "文件格式错误!");
    }
}

void CFontstyle::ReadRecordChecked(platform::ArchiveReader& ar, int schema)
{
    m_texture.ReadRecordChecked(ar, CResImage::kClassInfo.schema);
    readRecord(ar, schema);
}

void CFontstyle::readRecord(platform::ArchiveReader& ar, int schema)
{
    m_font.lfHeight = ar.ReadI32();
    m_font.lfWeight = ar.ReadI32();
    m_font.lfItalic = ar.ReadU8();

    const std::string text = ar.ReadString();
    const size_t comma = text.find(',');
    std::string version;
    if (comma != std::string::npos) {
        SetFaceName(text.substr(0, comma));
        version = text.substr(comma + 1);
    } else {
        SetFaceName(text);
    }

    m_fillMode = ar.ReadI32();
    m_fillColor = COLORREF(ar.ReadI32());
    m_fillColor2 = COLORREF(ar.ReadI32());
    m_transparency = ar.ReadI32();
    m_shadowOn = ar.ReadI32();
    m_shadowTransparency = ar.ReadI32();
    m_shadowColor = COLORREF(ar.ReadI32());
    m_shadowOffsetX = ar.ReadFloat();
    m_shadowOffsetY = ar.ReadFloat();
    m_endTransparency = ar.ReadI32();
    m_gradientColorKind = ar.ReadI32();
    m_lineDash = ar.ReadI32();
    m_lineWidth = ar.ReadFloat();
    m_lineColor = COLORREF(ar.ReadI32());
    m_charSpacing = ar.ReadI32();

    auto readShading = [&] {
        m_shade = ar.ReadI32();
        m_shadingStyle = ar.ReadI32();
        m_variant = ar.ReadI32();
        m_preset = ar.ReadI32();
    };
    // Schema 2 has the shading fields directly after the character spacing.
    if (schema == 2)
        readShading();

    int form = 0;
    // Only "v1" to "v5" count: "v4" gives form 4, while an empty or other tag gives 0 and ends the
    // record here, leaving the remaining fields unchanged.
    if (version.size() == 2 && version[0] == 'v' && version[1] >= '1' && version[1] <= '5')
        form = version[1] - '0';
    if (form == 0)
        return;

    readShading();
    m_hatchStyle = ar.ReadI32();
    m_hatchColor = COLORREF(ar.ReadI32());
    m_hatchBackColor = COLORREF(ar.ReadI32());
    m_fillRect.x = ar.ReadFloat();
    m_fillRect.y = ar.ReadFloat();
    m_fillRect.width = ar.ReadFloat();
    m_fillRect.height = ar.ReadFloat();
    if (form >= 2)
        readGlyph(ar, form);
}

void CFontstyle::readGlyph(platform::ArchiveReader& ar, int form)
{
    // Cleared first, so a record with size 0 or a failed read does not leave the previous outline
    // behind.
    m_glyphOutline.clear();
    const int32_t size = ar.ReadI32();
    if (size < 0)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative glyph outline size");
    m_glyphMetrics.gmBlackBoxX = ar.ReadU32();
    m_glyphMetrics.gmGlyphOriginX = ar.ReadI32();
    m_glyphMetrics.gmGlyphOriginY = ar.ReadI32();
    m_glyphMetrics.gmBlackBoxY = ar.ReadU32();
    m_glyphMetrics.gmCellIncX = ar.ReadI16();
    m_glyphMetrics.gmCellIncY = ar.ReadI16();
    // Each form adds to the one before: form 3 reads the softness but leaves the text metrics and
    // m_sameHeight as they were.
    if (form >= 3)
        m_shadowSoftness = ar.ReadI32();
    if (form >= 4) {
        m_textMetric.tmHeight = ar.ReadI32();
        m_textMetric.tmDescent = ar.ReadI32();
    }
    if (form >= 5)
        m_sameHeight = ar.ReadI32();
    if (size > 0) {
        // Bounded by what is left before anything is allocated.
        ar.Require(size);
        // Read into a local buffer, so the member receives the outline only once it is complete.
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        ar.ReadRaw(bytes.data(), size);
        m_glyphOutline = std::move(bytes);
    }
}
