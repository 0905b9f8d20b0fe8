/*
 * Applies a page template file to an existing page. ApplyPageTemplate reads the file into a local
 * PageTemplate first, then clears the page content it replaces, refits the backgrounds, and moves
 * the template's slots and elements over. The origin code stored in each element decides what a
 * later template replaces. The highest layer in use is measured after the old content is gone and
 * before the new content arrives, and that one offset raises both slots and elements.
 */
#include "library/PageTemplateApply.h"

#include "document/CCanvasUndo.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/PageLayers.h"
#include "document/PageRenderer.h"
#include "document/RectFitting.h"
#include "library/PageTemplateFile.h"

#include <algorithm>

namespace {

// Sizes up to this are treated as zero before they are used as divisors.
constexpr float kTiny = 1e-6f;

bool IsGeneral(int category)
{
    return category >= kFirstGeneralCategory;
}

void SetElementSide(CRendImage& element, int side)
{
    // The reserved words carry tags: 0 the origin, 1 the side, 2 the layer.
    element.m_reserved[1] = side;
}

void SetElementLayer(CRendImage& element, int layer)
{
    element.m_reserved[2] = layer;
}

// The template content already on the page that a new template replaces:
// for a whole-page template every template element (general: every general
// one), for a single-side one those of the whole page and of its side.
bool IsReplaced(int32_t origin, bool wholePage, int side, bool general)
{
    // A whole-page album template also removes general elements (10, 11, 12); only the user's own
    // (-1) stay.
    if (wholePage)
        return general ? origin >= kOriginGeneral : origin != kOriginOwn;
    if (general)
        return origin == kOriginGeneral || origin == kOriginGeneral + side;
    // For side 2 this matches 0, 10, 2 and 12, so elements of the left half (1 and 11) and the
    // user's own stay. A general template on side 2 matches just 10 and 12.
    return origin == kOriginWholePage || origin == kOriginGeneral || origin == side || origin == kOriginGeneral + side;
}

// A background of one half is marked as that half's, so that a later refit
// of the page (a new page size) keeps it there.
void TakeHalfBackground(CCanvasUndo& page, int side, std::unique_ptr<CRendImage> background)
{
    if (background)
        SetElementOrigin(*background, side);
    // The side is 1 or 2 and the array starts at 0, so any other side would index outside it.
    page.m_backgrounds[side - 1] = std::move(background);
}

// Step of the fit of the page's backgrounds: from version 2.2 on a first
// background covers the whole page only when it says it is the whole
// page's; older templates do not say so, and one background over the
// spread covers it. Otherwise the halves.
void FitBackgrounds(CCanvasUndo& page, const std::string& version, float w, float h)
{
    if (CRendImage* first = page.m_backgrounds[0].get()) {
        // A plain text comparison: "Version 2.3" and "Version 3" sort after "Version 2.2", while
        // "Version 2.1" and the empty text of the unversioned form sort before it and use the
        // page's background mode.
        const bool marked = version >= std::string("Version 2.2");
        const bool whole = marked ? ElementOrigin(*first) == kOriginWholePage : page.m_backgroundMode == 0;
        // The extra unit makes the background reach one past its area at the right and bottom.
        FitBackgroundInto(*first, 0.0f, whole ? w + 1 : w / 2 + 1, h + 1);
    }
    if (CRendImage* second = page.m_backgrounds[1].get())
        FitBackgroundInto(*second, w / 2, w / 2 + 1, h + 1);
}

int TopLayer(const CCanvasUndo& page)
{
    // Disabled elements do not count, so replaced content does not push the layers up. A page with
    // nothing on it gives 0.
    int top = 0;
    for (uint32_t index : page.m_drawOrder) {
        if (index < page.m_elements.size() && page.m_elements[index] && !page.m_elements[index]->m_disabled)
            top = std::max(top, ElementLayer(*page.m_elements[index]));
    }
    for (const auto& slot : page.m_templateSlots) {
        if (slot)
            top = std::max(top, SlotLayer(*slot));
    }
    return top;
}

} // namespace

int32_t ElementOrigin(const CRendImage& element)
{
    return element.m_reserved[0];
}

void SetElementOrigin(CRendImage& element, int32_t origin)
{
    element.m_reserved[0] = origin;
}

void AddTemplateSlots(CCanvasUndo& page, std::vector<std::unique_ptr<CModelArea>> slotList, int side, int layerOffset,
                      bool doublePages)
{
    for (auto& slot : slotList) {
        if (!slot)
            continue;
        // Layout code 3 marks a single-side slot. In an album of single pages it is fitted to the
        // whole page like the others.
        const bool half = slot->m_layoutCode == 3 && doublePages;
        const float d = half ? page.m_pageWidth / 2 : page.m_pageWidth;
        const float e = page.m_pageHeight;
        const QRectF into = FitRectFKeepAspect(0.0f, 0.0f, d, e, slot->m_designWidth, slot->m_designHeight);
        const QRectF mapped =
            slot->MapRectInto(float(into.x()), float(into.y()), float(into.width()), float(into.height()));
        // Example: on a page 400 wide, a half slot mapped to x = 20 lands at 220 on side 2.
        slot->m_x = float(mapped.x()) + (half && side == 2 ? d : 0.0f);
        slot->m_y = float(mapped.y());
        slot->m_width = float(mapped.width());
        slot->m_height = float(mapped.height());
        // Replaced only after the fit above has used the old design size.
        slot->m_designWidth = d;
        slot->m_designHeight = e;
        slot->m_side = side;
        // Adding one offset to each slot keeps the order of the template's slots among themselves.
        slot->m_reserved1 += layerOffset;
        slot->m_cachedPicture = QImage();
        page.m_templateSlots.push_back(std::move(slot));
    }
}

int ApplyPageTemplate(const TemplateTarget& target, const QString& path, int category, int side, QString* message)
{
    if (!target.page)
        return 0;
    CCanvasUndo& page = *target.page;
    PageTemplate t;
    // Nothing on the page has been touched yet, so a failed read leaves it as it was.
    if (ReadPageTemplate(path, target.storage, t, message) != TemplateReadStatus::Read)
        return 0;
    CCanvasUndo& read = *t.content;
    const bool general = IsGeneral(category);
    const bool doublePages = !target.singlePages;
    // Any side but 2 counts as 1, and single pages have only side 1. The code below relies on this
    // when it indexes the backgrounds with side - 1.
    side = side == 2 && doublePages ? 2 : 1;
    const int k = t.pageKind;
    // In an album of single pages even a single-side template replaces the whole page. On double
    // pages a page kind outside the three known ones makes both flags false, and the old slots and
    // elements then stay.
    const bool wholePage = k == PageTemplate::kCover || k == PageTemplate::kWholePage || target.singlePages;
    const bool singleSide = k == PageTemplate::kSingleSide && doublePages;

    // The page's own fields the version carries; a general template never
    // changes the base picture or the page style.
    if (t.hasCrossPageEditing)
        page.m_crossPageEditing = read.m_crossPageEditing;
    if (!general) {
        if (t.hasBackgroundColour) {
            page.m_pageStyle.m_fillMode = 1;
            page.m_pageStyle.m_fillColor = t.backgroundColour;
        }
        if (t.hasBasePicture) {
            page.m_basePictureLayout = read.m_basePictureLayout;
            CopyResImage(read.m_basePicture, page.m_basePicture);
            page.m_pageStyle.CopyFrom(read.m_pageStyle);
            page.m_cachedBasePicture = QImage();
        }
        // Backgrounds the template replaces: all of them, unless the page's
        // halves have backgrounds of their own.
        if (wholePage || page.m_backgroundMode == 0) {
            page.m_backgrounds[0].reset();
            page.m_backgrounds[1].reset();
        }
    }

    if (wholePage || singleSide) {
        if (wholePage) {
            page.m_templateSlots.clear();
        } else {
            // Keeps just the single-side slots of the other half; null entries go as well.
            std::erase_if(page.m_templateSlots,
                          [&](const auto& slot) { return !slot || slot->m_layoutCode != 3 || slot->m_side == side; });
        }
        // Replaced elements are disabled, not erased, because m_drawOrder refers to elements by
        // index and erasing would shift those indexes.
        for (auto& element : page.m_elements) {
            if (element && IsReplaced(ElementOrigin(*element), wholePage, side, general))
                element->m_disabled = 1;
        }
        if (!general && t.hasBackgrounds) {
            if (wholePage) {
                page.m_backgrounds[0] = std::move(read.m_backgrounds[0]);
                page.m_backgrounds[1] = std::move(read.m_backgrounds[1]);
                page.m_backgroundMode = 0;
            } else {
                page.m_backgrounds[side - 1].reset();
                if (read.m_backgrounds[0]) {
                    TakeHalfBackground(page, side, std::move(read.m_backgrounds[0]));
                    // A mode other than 0 records that the halves have their own backgrounds, so a
                    // later single-side template for the other half leaves this one in place.
                    page.m_backgroundMode = side;
                }
            }
        }
    }

    // The slot list may just have been cut, so no element keeps its link to a slot.
    for (auto& element : page.m_elements) {
        if (element)
            element->m_templateSlot = -1;
    }
    // Elements and backgrounds are placed in the units of m_pageRect, whereas AddTemplateSlots
    // works with m_pageWidth and m_pageHeight; the two must not be mixed.
    const float pw = float(page.m_pageRect.right - page.m_pageRect.left);
    const float ph = float(page.m_pageRect.bottom - page.m_pageRect.top);
    FitBackgrounds(page, t.version, pw, ph);

    // Must come before the slots are added, or the elements would be raised above the new slots
    // too. With top = 5, a slot on layer 1 goes to 6 and an element on layer 2 to 7.
    const int top = TopLayer(page);
    AddTemplateSlots(page, std::move(read.m_templateSlots), side, top, doublePages);

    const QRectF fit = FitRectFKeepAspect(0.0f, 0.0f, singleSide ? pw / 2 : pw, ph, t.pageWidth, t.pageHeight);
    // A 200 x 100 design on a 400 x 300 page fits as 400 x 200, so both scales are 2. A design
    // size of zero keeps scale 1.
    const float sx = t.pageWidth > kTiny ? float(fit.width()) / t.pageWidth : 1.0f;
    const float sy = t.pageHeight > kTiny ? float(fit.height()) / t.pageHeight : 1.0f;
    const float ox = float(fit.x()), oy = float(fit.y());
    const int32_t base = general ? kOriginGeneral : kOriginWholePage;
    for (auto& owned : read.m_elements) {
        if (!owned)
            continue;
        CRendImage& e = *owned;
        // The centre is taken before the size is scaled. With x = 10, width 20, scale 2 and offset
        // 0, the centre is 40, the new width 40 and the new x 20.
        const float cx = (e.m_frameX + e.m_frameWidth / 2) * sx + ox;
        const float cy = (e.m_frameY + e.m_frameHeight / 2) * sy + oy;
        e.m_frameWidth *= sx;
        e.m_frameHeight *= sy;
        e.m_frameX = cx - e.m_frameWidth / 2;
        e.m_frameY = cy - e.m_frameHeight / 2;
        // Uses the width already scaled: a frame of 40 over a crop of 80 gives 0.5. Art fonts and
        // empty crops take 1, which also avoids dividing by zero.
        e.m_legacyScale = e.m_kind == kElementArtFont || e.m_cropWidth <= kTiny ? 1.0f : e.m_frameWidth / e.m_cropWidth;
        SetElementLayer(e, ElementLayer(e) + top);
        e.m_templateSlot = -1;
        e.m_reRender = 1;
        // Tests the page kind, not singleSide, so that on single pages the elements still get a
        // side code. A general template on side 2 gives origin 12.
        if (k == PageTemplate::kSingleSide) {
            SetElementSide(e, side);
            SetElementOrigin(e, base + side);
            // The fit was made in the left half, so side 2 moves over by half the width in whole
            // units: 401 gives 200.
            if (side == 2)
                e.m_frameX += float(static_cast<int>(pw) / 2);
        } else {
            SetElementOrigin(e, base);
        }
        // The element has to be in the list before its index enters the draw order, and there
        // before InsertElementByLayer is given that index.
        page.m_elements.push_back(std::move(owned));
        const int index = static_cast<int>(page.m_elements.size()) - 1;
        page.m_drawOrder.push_back(static_cast<uint32_t>(index));
        InsertElementByLayer(page.m_elements, page.m_drawOrder, page.m_templateSlots, index);
    }
    return 1;
}
