/*
 * Gathers settings, album facts, canvas state and details of the selected element into one
 * UpdateSnapshot. Take() copies the caller's flags and the environment first, then reads the
 * document and the canvas if they are given; a controller is preferred, and CanvasServices is
 * asked only when there is none. Either path hands the selected element to readElement, which also
 * fills the fields that depend on its concrete type. Fields whose source is absent keep the value
 * the snapshot started with.
 */
#include "app/UpdateSnapshotBuilder.h"

#include "canvas/CanvasController.h"
#include "document/AlbumTypeNames.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CanvasServices.h"
#include "elements/composite/CCalendarImage.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/shapes/CShapeImage.h"
#include "geometry/CBSpline.h"

#include <algorithm>

namespace {

// Fills the fields common to all elements, then tries three concrete types; a cast that fails
// gives null and leaves that type's fields untouched. The shape block reads shapeHasFirstOutline,
// so the common part has to come first.
void readElement(const CRendImage& e, UpdateSnapshot& s)
{
    s.hasElement = true;
    s.elementHasMask = e.HasMask() != 0;
    s.elementHasFrame = e.HasFrame() != 0;
    s.elementHasOutline = !e.m_outline.empty();
    // Only the first style decides whether the element is filled, with fill mode -1 taken as no
    // fill; the shadow test below looks through the whole list and skips null styles.
    const bool filled = !e.m_styles.empty() && e.m_styles.front()->m_fillMode != -1;
    s.photoHasOutlineOrFill = e.m_kind == 1 && (s.elementHasOutline || filled);
    s.elementHasShadow = std::any_of(e.m_styles.begin(), e.m_styles.end(),
                                     [](const auto& style) { return style && style->m_shadowOn != 0; });
    s.clipMode = e.m_clipCombineMode;
    s.shapeId = e.m_shapeId;
    s.shapeHasFirstOutline = !e.m_outline.empty() && e.m_outline.front();
    s.shapeFilled = filled;
    s.elementBehindBackground = e.m_backgroundOverlay != 0;
    s.photoVisiblePart = QRectF(e.m_cropX, e.m_cropY, e.m_cropWidth, e.m_cropHeight);
    s.photoFullSize = QSizeF(e.m_photoWidth, e.m_photoHeight);
    s.pathPoints = int(e.m_enteredPoints.size());
    if (const auto* shape = dynamic_cast<const CShapeImage*>(&e)) {
        s.selectedNode = shape->m_selectedNode;
        // shapeHasFirstOutline stands for a non-empty list with a non-null first entry, so front()
        // is reached only when it exists. An outline that isn't a CBSpline leaves the node count
        // alone.
        if (const auto* curve = s.shapeHasFirstOutline ? dynamic_cast<const CBSpline*>(e.m_outline.front().get()) : nullptr)
            s.firstOutlineNodeCount = int(curve->m_nodes.size());
    }
    if (const auto* calendar = dynamic_cast<const CCalendarImage*>(&e)) {
        const int cell = calendar->m_selectedCell;
        // True only for an index within the cells whose entry isn't null, so a selected cell of -1
        // gives false.
        s.calendarCell = cell >= 0 && cell < int(calendar->m_cells.size()) && calendar->m_cells[size_t(cell)];
    }
    if (const auto* comic = dynamic_cast<const CCartoonImage*>(&e)) {
        s.balloonIndex = comic->m_activeOutline;
        s.balloonEditingState = comic->m_editState;
        s.balloonTextEditing = comic->IsEditingBalloonText() && comic->EditedBalloonText();
        // Each balloon adds one entry, a null one adding 0, so positions here match those in
        // m_balloons and balloonIndex fits both.
        for (const auto& balloon : comic->m_balloons)
            s.balloonLeadTips.push_back(balloon ? int(balloon->m_tips.size()) : 0);
        // The active index may lie outside the list or name a balloon without an outline; the
        // handle fields are then left alone.
        const int b = s.balloonIndex;
        if (b >= 0 && b < int(comic->m_balloons.size()) && comic->m_balloons[size_t(b)] &&
            comic->m_balloons[size_t(b)]->m_outline) {
            const CCartoonElement& balloon = *comic->m_balloons[size_t(b)];
            std::vector<QPointF> handles, from, to;
            s.balloonHasAdjustHandles =
                balloon.m_outline->GetAdjustHandles(handles, from, to, balloon.Frame()) > 0 && !handles.empty();
            s.balloonAdjustSwitch = balloon.m_outline->m_handleEnabled != 0;
        }
    }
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
    s.fitToOutline = env.m_fixedDesignSize != 0;
    s.uprightLetters = env.m_rotateAll;
    const tagCALENDARPARAM& calendar = env.m_calendarParam;
    s.lunar = calendar.showLunar;
    s.monthNameStyle = calendar.monthNameStyle;
    s.weeksPerRow = calendar.weeksPerRow;
    s.sixthWeek = calendar.sixthWeekMode;

    if (src.document) {
        s.currentSlot = src.document->m_currentSlot;
        if (const CAlbumData* album = src.document->GetAlbum()) {
            s.pageCount = album->m_pageCount;
            s.singlePage = album->m_singlePage != 0;
            s.slotCount = album->GetSlotCount();
            s.basePageCount = GetBasePageCount(*album);
            s.crossPagePermission = album->m_separatePages != 0;
        }
    }

    if (const CanvasController* c = src.controller) {
        s.toolMode = c->ToolMode();
        s.glyphEditing = c->GlyphEditing();
        s.zoomIndex = c->ZoomIndex();
        s.selectedKind = c->GetSelectedType();
        s.selectionCount = int(c->MultiSelection().size());
        // An index past the elements or a null element makes this false. all_of is true for an
        // empty multi-selection, so the flag doesn't show by itself that shapes are selected.
        s.selectionAllShapes = std::all_of(c->MultiSelection().begin(), c->MultiSelection().end(), [c](uint32_t i) {
            return i < c->Elements().size() && c->Elements()[i] &&
                   (c->Elements()[i]->m_kind == 11 || c->Elements()[i]->m_kind == 16);
        });
        if (const CRendImage* element = c->GetSelectedElement()) {
            readElement(*element, s);
            s.liveSelection = c->IsValidElement(c->Selected());
            // A single selection is the selected element itself.
            s.selectionCount = std::max(s.selectionCount, 1);
            // front() and back() need a non-empty list. The order runs from bottom to top, so an
            // element that is alone in it is both on top and at the bottom.
            if (!c->ZOrder().empty()) {
                s.elementOnTop = int(c->ZOrder().back()) == c->Selected();
                s.elementAtBottom = int(c->ZOrder().front()) == c->Selected();
            }
        }
        s.leftBackground = c->Backgrounds()[0] != nullptr;
        s.rightBackground = c->Backgrounds()[1] != nullptr;
        s.basePictureNamed = !c->BasePicture().m_name.empty();
        s.templateSlotCount = int(c->Slots().size());
        s.pageColourApplied = c->PageColourApplied();
        s.crossPageEditing = c->CrossPageEditing();
    } else if (CanvasServices* canvas = src.canvas) {
        // Without a controller, a selected element is live when its index is in range and it is
        // editable, and it counts as a selection of 1. Zoom, z-order, backgrounds and template
        // slots aren't read on this path.
        s.toolMode = canvas->ToolMode();
        s.glyphEditing = canvas->GlyphEditing();
        s.selectedKind = canvas->GetSelectedType();
        const int index = canvas->SelectedIndex();
        if (CRendImage* element = canvas->GetSelectedElement()) {
            readElement(*element, s);
            s.liveSelection = index >= 0 && index < canvas->ElementCount() && element->IsEditable();
            s.selectionCount = 1;
        }
    }
    return s;
}
