/*
 * Saves and loads a slot, copies it, maps its rectangle from the design page to a target page, and
 * passes picture names on to its mask, frame and style textures. Writing and reading walk the same
 * field order, and the schema number tells the reader which later fields a stored slot has.
 * Archive errors are caught in the public record methods and marked on the archive's context
 * instead of reaching the caller as exceptions. Loading drops the cached picture, while copying
 * takes it along with its placement.
 */
#include "document/CModelArea.h"

#include "document/CFontstyle.h"
#include "geometry/CFontElement.h"
#include "platform/Archive.h"

#include <QRectF>

VELMORA_IMPLEMENT_SERIAL(CModelArea, 6, true)

namespace {

// Style runs may hold empty entries, written as null references.
void WriteStyleRuns(platform::ArchiveWriter& ar, const std::vector<std::unique_ptr<CFontstyle>>& styles)
{
    ar.WriteCount(static_cast<uint32_t>(styles.size()));
    for (const auto& style : styles)
        ar.WriteObject(style.get());
}

} // namespace

CModelArea::CModelArea() = default;
CModelArea::~CModelArea() = default;

void CModelArea::WriteRecord(platform::ArchiveWriter& ar) const
{
    try {
        // The order of these writes is the stored format: readRecord must take the fields in the
        // same order, and a new field needs a new schema number and a schema test there.
        ar.WriteFloat(m_x);
        ar.WriteFloat(m_y);
        ar.WriteFloat(m_width);
        ar.WriteFloat(m_height);
        ar.WriteDouble(m_rotation);
        ar.WriteDouble(m_angleX);
        ar.WriteDouble(m_angleY);
        ar.WriteDouble(m_angleZ);
        ar.WriteDouble(m_angle4);
        ar.WriteI32(m_layoutCode);
        ar.WriteI32(m_side);
        ar.WriteFloat(m_designWidth);
        ar.WriteFloat(m_designHeight);
        ar.WriteI32(m_reserved1);
        ar.WriteI32(m_reserved2);
        ar.WriteI32(m_backgroundOverlay);
        ar.WriteI32(m_placeholderStyle);
        ar.WriteI32(m_disabled);
        ar.WriteI32(m_clipCombineMode);
        WriteStyleRuns(ar, m_styles);
        CFontElement::WriteArray(ar, m_outline);
        m_frame.WriteRecord(ar);
        m_mask.WriteRecord(ar);
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "文件格式错误!");
    }
}

void CModelArea::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    try {
        // A failure part way leaves the fields read so far with their new values and the rest as
        // they were.
        readRecord(ar, schema);
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "文件格式错误!");
    }
}

void CModelArea::readRecord(platform::ArchiveReader& ar, int schema)
{
    if (schema < 1 || schema > 6)
        throw platform::ArchiveError(platform::ArchiveCause::BadSchema, "unknown template slot schema");
    m_x = ar.ReadFloat();
    m_y = ar.ReadFloat();
    m_width = ar.ReadFloat();
    m_height = ar.ReadFloat();
    m_rotation = ar.ReadDouble();
    // Fields of later schemas sit in the middle of the record, so each is read at its place or
    // skipped. A schema 3 record, for example, has the placeholder style but no angles, disabled
    // flag or clip mode; those members keep what they held.
    if (schema >= 5) {
        m_angleX = ar.ReadDouble();
        m_angleY = ar.ReadDouble();
        m_angleZ = ar.ReadDouble();
        m_angle4 = ar.ReadDouble();
    }
    m_layoutCode = ar.ReadI32();
    m_side = ar.ReadI32();
    m_designWidth = ar.ReadFloat();
    m_designHeight = ar.ReadFloat();
    m_reserved1 = ar.ReadI32();
    m_reserved2 = ar.ReadI32();
    m_backgroundOverlay = ar.ReadI32();
    if (schema >= 3)
        m_placeholderStyle = ar.ReadI32();
    if (schema >= 4)
        m_disabled = ar.ReadI32();
    if (schema >= 6)
        m_clipCombineMode = ar.ReadI32();
    if (schema >= 2) {
        m_styles = ar.ReadOwnedArray<CFontstyle>();
        m_outline = CFontElement::ReadArray(ar);
        // Null outlines are dropped, while null style entries stay, because an empty first style
        // means a slot drawn without line or shadow.
        std::erase(m_outline, nullptr);
    }
    m_frame.ReadRecord(ar, CResImage::kClassInfo.schema);
    m_mask.ReadRecord(ar, CResImage::kClassInfo.schema);
    // The old picture shows the contents from before the load; a null one makes DrawModelArea
    // build it again.
    m_cachedPicture = QImage();
}

std::unique_ptr<CModelArea> CModelArea::Clone() const
{
    auto copy = std::make_unique<CModelArea>();
    copy->m_reserved1 = m_reserved1;
    copy->m_backgroundOverlay = m_backgroundOverlay;
    copy->m_reserved2 = m_reserved2;
    copy->m_x = m_x;
    copy->m_y = m_y;
    copy->m_width = m_width;
    copy->m_height = m_height;
    // The render rectangle and m_cacheScale belong to the cached picture: DrawModelArea places and
    // sizes a picture it finds by them, so they must be copied together.
    copy->m_renderX = m_renderX;
    copy->m_renderY = m_renderY;
    copy->m_renderWidth = m_renderWidth;
    copy->m_renderHeight = m_renderHeight;
    copy->m_rotation = m_rotation;
    copy->m_angleX = m_angleX;
    copy->m_angleY = m_angleY;
    copy->m_angleZ = m_angleZ;
    copy->m_angle4 = m_angle4;
    copy->m_cacheScale = m_cacheScale;
    copy->m_designWidth = m_designWidth;
    copy->m_designHeight = m_designHeight;
    copy->m_layoutCode = m_layoutCode;
    copy->m_side = m_side;
    copy->m_placeholderStyle = m_placeholderStyle;
    copy->m_disabled = m_disabled;
    CopyResImage(m_mask, copy->m_mask);
    CopyResImage(m_frame, copy->m_frame);
    copy->m_cachedPicture = m_cachedPicture.copy();
    for (const auto& style : m_styles)
        copy->m_styles.push_back(style ? style->Clone() : nullptr);
    for (const auto& outline : m_outline) {
        if (outline)
            copy->m_outline.push_back(outline->Clone());
    }
    copy->m_clipCombineMode = m_clipCombineMode;
    return copy;
}

void CModelArea::CollectImageFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const
{
    // A disabled slot reports no pictures, and the rename and relocate methods below skip it in
    // the same way.
    if (m_disabled)
        return;
    m_mask.CollectImageFile(names, kinds);
    m_frame.CollectImageFile(names, kinds);
    for (const auto& style : m_styles) {
        if (style)
            style->m_texture.CollectImageFile(names, kinds);
    }
}

void CModelArea::RenameImageFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames)
{
    if (m_disabled)
        return;
    m_mask.RenameImageFile(oldNames, newNames);
    m_frame.RenameImageFile(oldNames, newNames);
    for (auto& style : m_styles) {
        if (style)
            style->m_texture.RenameImageFile(oldNames, newNames);
    }
}

void CModelArea::RelocateLibraryImages(std::vector<tagRESPARAM>& missing, const QString& programFolder)
{
    if (m_disabled)
        return;
    m_mask.RelocateLibraryImage(missing, programFolder);
    m_frame.RelocateLibraryImage(missing, programFolder);
    for (auto& style : m_styles) {
        if (style)
            style->m_texture.RelocateLibraryImage(missing, programFolder);
    }
}

QRectF CModelArea::ScaleRect(float targetPageHeight) const
{
    if (m_designHeight == 0.0f)
        return QRectF(m_x, m_y, m_width, m_height);
    // One factor serves both directions, so the slot keeps its proportions: a design height of 100
    // and a target of 250 give 2.5, and an m_x of 10 lands at 25.
    const float k = targetPageHeight / m_designHeight;
    return QRectF(m_x * k, m_y * k, m_width * k, m_height * k);
}

QRectF CModelArea::MapRectInto(float x, float y, float width, float height) const
{
    if (m_designWidth == 0.0f || m_designHeight == 0.0f)
        return QRectF(x + m_x, y + m_y, m_width, m_height);
    // Each axis has its own factor, so the slot stretches with the target: a design of 100 by 200
    // mapped to 300 by 200 triples widths and leaves heights alone.
    const float kx = width / m_designWidth;
    const float ky = height / m_designHeight;
    return QRectF(x + kx * m_x, y + ky * m_y, kx * m_width, ky * m_height);
}
