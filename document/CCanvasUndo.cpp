/*
 * Stores, loads, copies and rescales page records. Reading picks one of five stored forms by the
 * leading string and brings each to the same state: elements converted, the page rectangle moved
 * to the ruler offset, photos linked to template slots. Writing produces the newest form alone, so
 * its field order and the matching branch of readRecord must change together. The functions after
 * the class work on a page in memory, and those that deal with picture names share one walk over
 * the page.
 */
#include "document/CCanvasUndo.h"

#include "document/AlbumReadContext.h"
#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/FileKindHelpers.h"
#include "document/LegacyElementConversion.h"
#include "document/LibraryResourceFile.h"
#include "document/RectFitting.h"
#include "document/ResourceRecords.h"
#include "document/tagRESPARAM.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CCanvasUndo, 1, false)

namespace {

constexpr int kCustomZoom = 6;
constexpr int kRulerOffset = 20;
constexpr int kPhotoKind = 1;
constexpr int kArtFontKind = 10;

// Width or height of a stored page rectangle. A damaged rectangle must not
// overflow the canvas arithmetic; no canvas is anywhere near this large.
int32_t StoredExtent(int32_t from, int32_t to)
{
    constexpr int64_t kLimit = 1 << 24;
    // The subtraction is done in 64 bits because two valid 32-bit edges can differ by more than 32
    // bits hold, for example 2147483647 and -1. An accepted extent is at most 16777216 either way,
    // so adding the ruler offset later cannot overflow. Negative extents within the limit pass.
    const int64_t extent = int64_t(to) - from;
    if (extent < -kLimit || extent > kLimit)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "page rectangle out of range");
    return static_cast<int32_t>(extent);
}

float ZoomFactorAt(int index)
{
    const auto& factors = Env().m_zoomFactors;
    // An index of -1 gives the first factor and one past the end gives the last. The table must
    // hold at least one factor, or the upper bound would be -1.
    return factors[std::clamp(index, 0, static_cast<int>(factors.size()) - 1)];
}

// Old pages stored their colour as 0xAARRGGBB; styles hold colour references.
void SetOldPageColour(CFontstyle& style, uint32_t argb)
{
    // 0x80FF2010 splits into red FF, green 20 and blue 10, which gives the fill colour 0x001020FF
    // and the transparency 128.
    const uint32_t r = (argb >> 16) & 0xFF;
    const uint32_t g = (argb >> 8) & 0xFF;
    const uint32_t b = argb & 0xFF;
    style.m_fillColor = r | (g << 8) | (b << 16);
    style.m_transparency = static_cast<int32_t>(argb >> 24);
}

} // namespace

CCanvasUndo::CCanvasUndo() = default;
CCanvasUndo::~CCanvasUndo() = default;

// ---------------------------------------------------------------- writing

void CCanvasUndo::WriteRecord(platform::ArchiveWriter& ar) const
{
    // An archive error ends the record part way and reaches the caller only as the mark on the
    // context. The slot links are refreshed in both cases.
    try {
        writeRecord(ar);
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "页面格式错误!");
    }
    // Writing has always refreshed the photos' slot links; the page owns its
    // elements, so the links are part of what a save settles.
    LinkPhotosToSlots(const_cast<CCanvasUndo&>(*this));
}

void CCanvasUndo::writeRecord(platform::ArchiveWriter& ar) const
{
    // readRecord chooses the field layout by this string, so it has to come first. A field added
    // or moved below needs a new form string, or pages already stored would be read out of step.
    ar.WriteString("$$V3");
    ar.WriteI32(m_basePictureLayout);
    ar.WriteI32(m_backgroundMode);
    ar.WriteI32(m_selected);
    ar.WriteI32(m_outputResolution);
    ar.WriteI32(m_zoomIndex);
    ar.WriteFloat(m_viewCentreX);
    ar.WriteFloat(m_viewCentreY);
    ar.WriteI32(m_pageRect.left);
    ar.WriteI32(m_pageRect.top);
    ar.WriteI32(m_pageRect.right);
    ar.WriteI32(m_pageRect.bottom);
    ar.WriteFloat(m_pageWidth);
    ar.WriteFloat(m_pageHeight);
    // A page not shown since it was read keeps its own custom factor.
    const bool ownFactor = m_zoomIndex == kCustomZoom && m_customZoomFactor > 0.0f;
    // The factor is written for each zoom index, but readRecord takes it up only for indexes
    // outside 0 to 5; the others use the zoom table.
    ar.WriteFloat(ownFactor ? m_customZoomFactor : ZoomFactorAt(m_zoomIndex));
    ar.WriteI32(m_crossPageEditing);
    m_basePicture.WriteRecord(ar);
    m_pageStyle.WriteRecord(ar);

    // Only enabled elements are stored, in drawing order, so the stored
    // drawing order is simply 0 .. n - 1.
    // An element named twice in the order list is stored once: a second copy
    // would be a back-reference, which no page reader accepts.
    std::vector<const CRendImage*> stored;
    std::vector<bool> taken(m_elements.size(), false);
    // An element the order list does not name is not stored at all. With three elements, element 0
    // disabled and the order 2, 0, 2, 7, just element 2 is written: 0 is disabled, the second 2 is
    // taken and 7 is out of range.
    for (uint32_t index : m_drawOrder) {
        if (index >= m_elements.size() || taken[index])
            continue;
        taken[index] = true;
        const CRendImage* element = m_elements[index].get();
        if (element && !element->m_disabled)
            stored.push_back(element);
    }
    ar.WriteCount(static_cast<uint32_t>(stored.size()));
    for (const CRendImage* element : stored)
        ar.WriteObject(element);
    // The drawing order has its own count, a plain 32-bit integer that readRecord takes with
    // ReadI32, separate from the array count in front of the elements.
    ar.WriteI32(static_cast<int32_t>(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i)
        ar.WriteU32(static_cast<uint32_t>(i));

    ar.WriteObjectArray(m_templateSlots);
    // Both entries are written even when null, because the position tells which half a background
    // belongs to. A page with only a right-half background stores a null and then the object.
    ar.WriteCount(2);
    ar.WriteObject(m_backgrounds[0].get());
    ar.WriteObject(m_backgrounds[1].get());
}

// ---------------------------------------------------------------- reading

void CCanvasUndo::ReadRecord(platform::ArchiveReader& ar, int /*schema*/)
{
    // After an archive error the fields already read keep their new values and the rest keep what
    // they held. The closing steps of readRecord, such as linking the photos, are then skipped.
    try {
        readRecord(ar);
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "页面格式错误!");
    }
}

void CCanvasUndo::readRecord(platform::ArchiveReader& ar)
{
    CEnvParam& env = Env();
    // This string is either a form mark or, in the oldest pages, the background's name itself. An
    // empty string therefore means an oldest-form page without a background.
    const std::string form = ar.ReadString();
    std::string oldBackground;
    auto readRect = [&] {
        m_pageRect.left = ar.ReadI32();
        m_pageRect.top = ar.ReadI32();
        m_pageRect.right = ar.ReadI32();
        m_pageRect.bottom = ar.ReadI32();
    };
    // A zoom index outside the table selects the custom zoom, which takes the
    // factor the page was stored with when the form carries it.
    m_customZoomFactor = 0.0f;
    // With a stored factor, indexes 0 to 5 stand and index 6 takes the factor; without one, 0 to 6
    // stand. Index 9 with factor 1.35 becomes index 6 with a custom factor of 1.35, while in the
    // "$$" form it becomes index 6 with the factor left at 0.
    auto settleZoom = [&](bool hasFactor, float storedFactor) {
        if (m_zoomIndex < 0 || m_zoomIndex >= kCustomZoom + (hasFactor ? 0 : 1)) {
            m_zoomIndex = kCustomZoom;
            if (hasFactor)
                m_customZoomFactor = storedFactor;
        }
    };

    if (form == "$$V3") {
        m_basePictureLayout = ar.ReadI32();
        m_backgroundMode = ar.ReadI32();
        m_selected = ar.ReadI32();
        m_outputResolution = ar.ReadI32();
        m_zoomIndex = ar.ReadI32();
        m_viewCentreX = ar.ReadFloat();
        m_viewCentreY = ar.ReadFloat();
        readRect();
        m_pageWidth = ar.ReadFloat();
        m_pageHeight = ar.ReadFloat();
        const float factor = ar.ReadFloat();
        m_crossPageEditing = ar.ReadI32();
        // The base picture and the page style are embedded records, not archive objects, so they
        // are read with the schema their class has now.
        m_basePicture.ReadRecord(ar, CResImage::kClassInfo.schema);
        m_pageStyle.ReadRecord(ar, CFontstyle::kClassInfo.schema);
        settleZoom(true, factor);
    } else if (form == "$$V2" || form == "$$V1" || form == "$$") {
        oldBackground = ar.ReadString();
        m_backgroundMode = ar.ReadI32();
        m_selected = ar.ReadI32();
        m_outputResolution = ar.ReadI32();
        m_zoomIndex = ar.ReadI32();
        m_viewCentreX = ar.ReadFloat();
        m_viewCentreY = ar.ReadFloat();
        readRect();
        m_pageWidth = ar.ReadFloat();
        m_pageHeight = ar.ReadFloat();
        SetOldPageColour(m_pageStyle, ar.ReadU32());
        // These forms differ by their last fields: "$$" has neither, "$$V1" adds the zoom factor,
        // and "$$V2" adds the factor and cross-page editing. Where cross-page editing is not
        // stored, the member keeps its value.
        const bool hasFactor = form != "$$";
        const float factor = hasFactor ? ar.ReadFloat() : 0.0f;
        if (form == "$$V2")
            m_crossPageEditing = ar.ReadI32();
        settleZoom(hasFactor, factor);
    } else {
        oldBackground = form;
        m_backgroundMode = ar.ReadI32();
        m_selected = ar.ReadI32();
        m_outputResolution = ar.ReadI32();
        m_zoomIndex = ar.ReadI32();
        // The vertical scroll position is stored before the horizontal one, the reverse of the
        // view centre in the later forms.
        const int32_t scrollY = ar.ReadI32();
        const int32_t scrollX = ar.ReadI32();
        readRect();
        m_pageWidth = ar.ReadFloat();
        m_pageHeight = ar.ReadFloat();
        SetOldPageColour(m_pageStyle, ar.ReadU32());
        // An index outside the table leaves the view centre unset, because the zoom that the
        // scroll position belongs to is unknown.
        if (m_zoomIndex >= 0 && m_zoomIndex <= kCustomZoom) {
            // The oldest pages kept the canvas's scroll position; the view
            // centre is the page point that was in the middle of the canvas.
            const float w = static_cast<float>(StoredExtent(m_pageRect.left, m_pageRect.right));
            const float h = static_cast<float>(StoredExtent(m_pageRect.top, m_pageRect.bottom));
            const float z = ZoomFactorAt(m_zoomIndex);
            if (w != 0.0f && h != 0.0f && z != 0.0f) {
                // For a page rectangle 800 wide, a scroll of 200, zoom 2 and a page width of 400
                // mm, the middle is (400 + 200) / 2 = 300 units, and 300 / 800 * 400 = 150 mm.
                // This needs the rectangle as stored, before it is moved below.
                m_viewCentreX = (w * 0.5f + scrollX) / z / w * m_pageWidth;
                m_viewCentreY = (h * 0.5f + scrollY) / z / h * m_pageHeight;
            }
        } else {
            m_zoomIndex = kCustomZoom;
        }
    }

    m_elements = ar.ReadOwnedArray<CRendImage>();
    if (m_selected >= static_cast<int32_t>(m_elements.size()))
        m_selected = -1;
    ConvertLegacyElements(m_elements);
    std::erase_if(m_elements, [](const std::unique_ptr<CRendImage>& e) { return !e; });

    // Only the size of the stored rectangle is kept. A stored 800 by 600 page becomes (0, 0, 800,
    // 600) without the ruler and (20, 20, 820, 620) with it, and the extent then grows to 820 by
    // 620.
    const int32_t width = StoredExtent(m_pageRect.left, m_pageRect.right);
    const int32_t height = StoredExtent(m_pageRect.top, m_pageRect.bottom);
    const int32_t offset = env.m_useRuler ? kRulerOffset : 0;
    m_pageRect = IntRect{offset, offset, offset + width, offset + height};
    m_pageExtent = IntRect{0, 0, width + offset, height + offset};

    const int32_t orderCount = ar.ReadI32();
    // The count is checked against what the archive still holds, four bytes an entry, before
    // memory is reserved for it. The indexes themselves are not checked here, so users of the
    // order must test their range, as writeRecord does.
    if (orderCount < 0 || !ar.Holds(int64_t(orderCount) * 4))
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "drawing order out of range");
    m_drawOrder.clear();
    m_drawOrder.reserve(orderCount);
    for (int32_t i = 0; i < orderCount; ++i)
        m_drawOrder.push_back(ar.ReadU32());

    // The "$$V3" form leaves this name empty, so the base picture read with it stands.
    if (!oldBackground.empty())
        setOldBackground(oldBackground, MissingResourcesOf(ar));

    // Slots and backgrounds are emptied before either is read, so an archive error from here on
    // leaves none from an earlier record.
    m_templateSlots.clear();
    m_backgrounds[0].reset();
    m_backgrounds[1].reset();
    m_templateSlots = ar.ReadOwnedArray<CModelArea>();
    std::erase_if(m_templateSlots, [](const std::unique_ptr<CModelArea>& s) { return !s; });
    // A page has exactly two background entries whatever was stored.
    auto backgrounds = ar.ReadOwnedArray<CRendImage>();
    // Nulls are kept here, unlike in the lists above, because index 0 and index 1 mean different
    // halves. Entries past the second are dropped.
    for (size_t i = 0; i < backgrounds.size() && i < m_backgrounds.size(); ++i)
        m_backgrounds[i] = std::move(backgrounds[i]);
    // Linking comes last because it needs the elements, the slots, the page height and the moved
    // rectangle.
    LinkPhotosToSlots(*this);
}

void CCanvasUndo::setOldBackground(const std::string& oldName, std::vector<tagRESPARAM>* missing)
{
    CEnvParam& env = Env();
    const std::string folder = platform::LocalPathToStored(env.m_programFolder);
    m_basePicture.m_name = folder + oldName;
    m_basePicture.m_sourceKind = kImageFromFile;
    m_basePicture.m_number = 4;
    m_basePicture.m_mode = CResImage::kLibraryMode;
    // The base picture is already set at this point, so a page keeps its reference even when the
    // file is absent. Without a list to report to, the disk is not searched.
    if (!missing || QFileInfo::exists(FindLibraryFile(env.m_programFolder, platform::StoredPathToLocal(m_basePicture.m_name))))
        return;
    const std::string& path = m_basePicture.m_name;
    // The directory is the path up to its last backslash, so the same helper applied to it yields
    // the folder that holds the picture. A path without a backslash gives an empty directory.
    const size_t slash = path.rfind('\\');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash);
    tagRESPARAM record;
    record.strings[0] = "background";
    record.strings[2] = GetFileNameFromPath(path);
    record.strings[3] = GetFileNameFromPath(directory);
    // Pages that share an absent background add one record between them.
    if (!FindResourceRecord(*missing, record))
        AppendResourceRecord(*missing, record);
}

// ---------------------------------------------------------------- operations

std::unique_ptr<CCanvasUndo> ClonePageRecord(const CCanvasUndo& page)
{
    // The class cannot be copied, so members are carried over one by one. A member added to it
    // must be added here too, or each undo step would hold its default value.
    auto copy = std::make_unique<CCanvasUndo>();
    copy->m_cachedBasePicture = page.m_cachedBasePicture.copy();
    copy->m_pageBitmap = page.m_pageBitmap; // shared until one side draws a new one
    copy->m_pageOption = page.m_pageOption;
    CopyResImage(page.m_basePicture, copy->m_basePicture);
    copy->m_basePictureLayout = page.m_basePictureLayout;
    for (const auto& slot : page.m_templateSlots) {
        if (slot)
            copy->m_templateSlots.push_back(slot->Clone());
    }
    // A null element is skipped, which shifts the ones after it, while the drawing order and the
    // selection are copied as they stand. They fit the copy as long as the page has no null
    // elements, and readRecord removes those.
    for (const auto& element : page.m_elements) {
        if (element)
            copy->m_elements.push_back(element->Clone());
    }
    // Copying by index keeps an empty first background empty instead of moving the second into its
    // place.
    for (size_t i = 0; i < page.m_backgrounds.size(); ++i) {
        if (page.m_backgrounds[i])
            copy->m_backgrounds[i] = page.m_backgrounds[i]->Clone();
    }
    copy->m_selected = page.m_selected;
    copy->m_multiSelection = page.m_multiSelection;
    copy->m_zoomIndex = page.m_zoomIndex;
    copy->m_customZoomFactor = page.m_customZoomFactor;
    copy->m_viewCentreX = page.m_viewCentreX;
    copy->m_viewCentreY = page.m_viewCentreY;
    copy->m_backgroundMode = page.m_backgroundMode;
    copy->m_pageStyle.CopyFrom(page.m_pageStyle);
    copy->m_drawOrder = page.m_drawOrder;
    copy->m_pageRect = page.m_pageRect;
    copy->m_pageExtent = page.m_pageExtent;
    copy->m_pageWidth = page.m_pageWidth;
    copy->m_pageHeight = page.m_pageHeight;
    copy->m_slotNumber = page.m_slotNumber;
    copy->m_outputResolution = page.m_outputResolution;
    copy->m_glyphEditing = page.m_glyphEditing;
    copy->m_textEditState = page.m_textEditState;
    copy->m_editedElement = page.m_editedElement;
    copy->m_caret = page.m_caret;
    copy->m_guideX = page.m_guideX;
    copy->m_guideY = page.m_guideY;
    copy->m_crossPageEditing = page.m_crossPageEditing;
    return copy;
}

void LinkPhotosToSlots(CCanvasUndo& page)
{
    // Links are cleared before the scale is tested, so a page that cannot be matched ends up with
    // no links instead of outdated ones.
    for (auto& element : page.m_elements) {
        if (element)
            element->m_templateSlot = -1;
    }
    // k is millimetres per canvas unit: a page 290 mm high on a rectangle 580 high gives 0.5, so a
    // slot centre at 100 mm lies at 200 units. The vertical scale serves both axes. A rectangle of
    // no height gives an infinity or NaN, which the next test catches.
    const float k = page.m_pageHeight / static_cast<float>(page.m_pageRect.bottom - page.m_pageRect.top);
    if (!std::isfinite(k) || k == 0.0f)
        return;
    for (auto& element : page.m_elements) {
        if (!element || element->m_kind != kPhotoKind)
            continue;
        const float ex = element->m_frameX + element->m_frameWidth * 0.5f;
        const float ey = element->m_frameY + element->m_frameHeight * 0.5f;
        for (size_t i = 0; i < page.m_templateSlots.size(); ++i) {
            const CModelArea* slot = page.m_templateSlots[i].get();
            if (!slot || slot->m_disabled)
                continue;
            const float sx = (slot->m_x + slot->m_width * 0.5f) / k;
            const float sy = (slot->m_y + slot->m_height * 0.5f) / k;
            // The centres must be less than one canvas unit apart: 0.6 links, exactly 1 does not.
            // The first matching slot wins, and several photos may link to the same slot.
            if (std::sqrt((sx - ex) * (sx - ex) + (sy - ey) * (sy - ey)) < 1.0f) {
                element->m_templateSlot = static_cast<int32_t>(i);
                break;
            }
        }
    }
}

namespace {
// Every holder of picture names on a page: the base picture and the page
// texture (references), then elements, template slots and backgrounds.
template <class Page, class OnReference, class OnHolder>
void ForEachPictureHolder(Page& page, OnReference&& onReference, OnHolder&& onHolder)
{
    // Listing, renaming and relocating all go through this walk, so a new holder of picture names
    // has to be added here to be reached by them. Page is deduced as const for listing, which
    // gives the callbacks const access.
    onReference(page.m_basePicture);
    onReference(page.m_pageStyle.m_texture);
    for (auto& element : page.m_elements)
        if (element)
            onHolder(*element);
    for (auto& slot : page.m_templateSlots)
        if (slot)
            onHolder(*slot);
    for (auto& background : page.m_backgrounds)
        if (background)
            onHolder(*background);
}
} // namespace

void ListUsedFiles(const CCanvasUndo& page, std::vector<std::string>& names, std::vector<uint32_t>& kinds)
{
    ForEachPictureHolder(
        page, [&](const auto& reference) { reference.CollectImageFile(names, kinds); },
        [&](const auto& holder) { holder.CollectImageFiles(names, kinds); });
}

void RenameUsedFiles(CCanvasUndo& page, const std::vector<std::string>& oldNames,
                     const std::vector<std::string>& newNames)
{
    ForEachPictureHolder(
        page, [&](auto& reference) { reference.RenameImageFile(oldNames, newNames); },
        [&](auto& holder) { holder.RenameImageFiles(oldNames, newNames); });
}

void RebasePaths(CCanvasUndo& page, std::vector<tagRESPARAM>& missing, const QString& programFolder)
{
    ForEachPictureHolder(
        page, [&](auto& reference) { reference.RelocateLibraryImage(missing, programFolder); },
        [&](auto& holder) { holder.RelocateLibraryImages(missing, programFolder); });
}

void FitBackgroundInto(CRendImage& background, float left, float width, float height)
{
    background.m_frameX = left;
    background.m_frameY = 0.0f;
    background.m_frameWidth = width;
    background.m_frameHeight = height;
    background.FitImageRect(0, left, 0.0f, width, height);
    // The scale is taken after the picture is fitted and relates frame to crop: a frame 800 wide
    // over a crop of 1600 gives 0.5. A crop of no width keeps the previous scale.
    if (background.m_cropWidth != 0.0f)
        background.m_legacyScale = background.m_frameWidth / background.m_cropWidth;
    background.m_reRender = 1;
}

void ScalePageRecord(CCanvasUndo& page, float x, float y, float width, float height, float spreadWidth,
                     float spreadHeight, bool doublePages)
{
    // The old rectangle is measured before it is replaced further down; the element scale depends
    // on it. A side of zero length gives a factor of 1.
    const float pageW = static_cast<float>(page.m_pageRect.right - page.m_pageRect.left);
    const float pageH = static_cast<float>(page.m_pageRect.bottom - page.m_pageRect.top);
    const QRectF fit = FitRectFKeepAspect(0.0f, 0.0f, width, height, pageW, pageH);
    const float sx = pageW != 0.0f ? fit.width() / pageW : 1.0f;
    const float sy = pageH != 0.0f ? fit.height() / pageH : 1.0f;

    for (auto& element : page.m_elements) {
        if (!element)
            continue;
        CRendImage& e = *element;
        // The centre is moved first and the frame rebuilt around it. A frame at 100 with width 200
        // has its centre at 200; with a factor of 0.5 and a fit starting at 10 the centre becomes
        // 110, the width 100 and the left edge 60.
        const float cx = (e.m_frameX + e.m_frameWidth * 0.5f) * sx + fit.x();
        const float cy = (e.m_frameY + e.m_frameHeight * 0.5f) * sy + fit.y();
        e.m_frameWidth *= sx;
        e.m_frameHeight *= sy;
        e.m_frameX = cx - e.m_frameWidth * 0.5f;
        e.m_frameY = cy - e.m_frameHeight * 0.5f;
        for (auto& style : e.m_styles) {
            if (!style)
                continue;
            // Line width and both shadow offsets follow the horizontal factor and are limited: a
            // line width of 40 at factor 3 would be 120 and becomes 100.
            style->m_lineWidth = std::min(style->m_lineWidth * sx, 100.0f);
            style->m_shadowOffsetX = std::clamp(style->m_shadowOffsetX * sx, -100.0f, 100.0f);
            style->m_shadowOffsetY = std::clamp(style->m_shadowOffsetY * sx, -100.0f, 100.0f);
        }
        if (e.m_kind != kArtFontKind && e.m_cropWidth != 0.0f)
            e.m_legacyScale = e.m_frameWidth / e.m_cropWidth;
        e.m_reRender = 1;
    }

    // Backgrounds cover the whole target, not the fitted area the elements use, and reach one unit
    // past it. For a width of 800 a full background is 801 wide, a left half 401 from 0, and a
    // right half 401 from 400.
    const float halfW = width / 2;
    auto refit = [](CRendImage& background, float w, float h, float left) { FitBackgroundInto(background, left, w, h); };
    if (page.m_backgrounds[0]) {
        CRendImage& b = *page.m_backgrounds[0];
        // The first reserved integer marks a background over one half.
        refit(b, b.m_reserved[0] != 0 ? halfW + 1 : width + 1, height + 1, 0.0f);
    }
    if (page.m_backgrounds[1])
        refit(*page.m_backgrounds[1], halfW + 1, height + 1, halfW);

    // The edges are truncated after the addition, so x 10.5 and width 100.2 give a rectangle from
    // 10 to 110.
    page.m_pageRect = IntRect{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + width),
                              static_cast<int32_t>(y + height)};

    for (auto& slot : page.m_templateSlots) {
        if (!slot)
            continue;
        // Template slots are kept in millimetres, so they scale to the spread size and not to the
        // canvas. In a double-page album a slot with layout code 3 is fitted to one page: 210 of a
        // 420 mm spread.
        const float d = (slot->m_layoutCode == 3 && doublePages) ? spreadWidth / 2 : spreadWidth;
        const float e = spreadHeight;
        const QRectF into = FitRectFKeepAspect(0.0f, 0.0f, d, e, slot->m_designWidth, slot->m_designHeight);
        const QRectF mapped = slot->MapRectInto(into.x(), into.y(), into.width(), into.height());
        slot->m_x = static_cast<float>(mapped.x());
        slot->m_y = static_cast<float>(mapped.y());
        slot->m_width = static_cast<float>(mapped.width());
        slot->m_height = static_cast<float>(mapped.height());
        // The design size is replaced after the mapping because the fit above needs the old one;
        // the next scaling starts from these values.
        slot->m_designWidth = d;
        slot->m_designHeight = e;
    }
    // LinkPhotosToSlots divides this height by that of the page rectangle, so both have to change
    // in the same call.
    page.m_pageWidth = spreadWidth;
    page.m_pageHeight = spreadHeight;
}
