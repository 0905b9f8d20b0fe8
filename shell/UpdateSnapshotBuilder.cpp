/*
 * Copies the state that decides which commands are enabled or checked into one plain
 * UpdateSnapshot. Take always reads the environment and the flags in Sources. The album, canvas
 * and selected-element parts are filled only when their object exists, and otherwise keep the
 * defaults of UpdateSnapshot. The rules then work on this copy and need no window, document or
 * canvas.
 */
#include "shell/UpdateSnapshotBuilder.h"

#include "document/AlbumTypeNames.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CanvasServices.h"

#include <algorithm>

namespace {

void readElement(const CRendImage& e, UpdateSnapshot& s)
{
    s.hasElement = true;
    s.elementHasMask = e.HasMask() != 0;
    s.elementHasFrame = e.HasFrame() != 0;
    s.elementHasOutline = !e.m_outline.empty();
    // Only the first style decides whether the element counts as filled; a fill mode of -1 means
    // no fill.
    const bool filled = !e.m_styles.empty() && e.m_styles.front()->m_fillMode != -1;
    // Stays false for every kind but 1, even when the element has an outline or a fill.
    s.photoHasOutlineOrFill = e.m_kind == 1 && (s.elementHasOutline || filled);
    // One style with a shadow is enough, wherever it stands in the list; null entries are skipped.
    s.elementHasShadow = std::any_of(e.m_styles.begin(), e.m_styles.end(),
                                     [](const auto& style) { return style && style->m_shadowOn != 0; });
    s.clipMode = e.m_clipCombineMode;
    s.shapeId = e.m_shapeId;
    // Can be false while elementHasOutline is true, when the list has entries but the first one is
    // null.
    s.shapeHasFirstOutline = !e.m_outline.empty() && e.m_outline.front();
    s.shapeFilled = filled;
}

} // namespace

UpdateSnapshot UpdateSnapshotBuilder::Take(const Sources& src)
{
    CEnvParam& env = Env();
    UpdateSnapshot s;
    s.webMode = src.webMode;
    s.look = src.look;
    s.printPreview = src.printPreview;
    s.clipboardHasElements = src.clipboardHasElements;
    s.clipboardHasPage = src.clipboardHasPage;
    s.undoAvailable = env.m_undoAvailable != 0;
    s.redoAvailable = env.m_redoAvailable != 0;
    s.ruler = env.m_useRuler != 0;
    s.grid = env.m_useGrid != 0;
    s.singlePageArrangement = env.m_singlePageArrangement;
    s.imageListVisible = env.m_thumbPaneShown != 0;
    s.layoutMode = env.m_thumbListAtTop;
    s.showPageButton = env.m_showPageButtons;
    s.customZoom = env.m_zoomFactors[6];
    s.wrap = env.m_wrap;
    s.textDirection = env.m_textDirection;
    s.curvePoints = int(env.m_curvePoints.size());
    const tagCALENDARPARAM& calendar = env.m_calendarParam;
    s.lunar = calendar.showLunar;
    s.monthNameStyle = calendar.monthNameStyle;
    s.weeksPerRow = calendar.weeksPerRow;
    s.sixthWeek = calendar.sixthWeekMode;

    // A document without an album still gives its current slot, but no page counts.
    if (src.document) {
        s.currentSlot = src.document->m_currentSlot;
        if (const CAlbumData* album = src.document->GetAlbum()) {
            s.pageCount = album->m_pageCount;
            s.singlePage = album->m_singlePage != 0;
            s.slotCount = album->GetSlotCount();
            s.basePageCount = GetBasePageCount(*album);
            s.crossPagePermission = album->m_binding != 1;
        }
    }

    if (CanvasServices* canvas = src.canvas) {
        s.toolMode = canvas->ToolMode();
        s.glyphEditing = canvas->GlyphEditing();
        s.selectedKind = canvas->GetSelectedType();
        const int index = canvas->SelectedIndex();
        if (CRendImage* element = canvas->GetSelectedElement()) {
            readElement(*element, s);
            // An element can be selected and yet not live: with three elements the index must be 0
            // to 2, and the element must be editable.
            s.liveSelection = index >= 0 && index < canvas->ElementCount() && element->IsEditable();
            s.selectionCount = 1;
        }
    }
    return s;
}
