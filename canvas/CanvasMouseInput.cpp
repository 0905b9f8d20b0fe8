// CanvasController: the mouse handlers' state machine over the tool modes
// (press, move, release, double click, wheel), the status hints, the photo
// hint bubble and editing an element by its kind.
#include "canvas/CanvasController.h"

#include "canvas/CanvasClock.h"
#include "canvas/CanvasHost.h"
#include "canvas/ElementAngles.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/RectFitting.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <QMetaObject>

#include <algorithm>

#include <cmath>

namespace {

// The range test holds as long as the four clip modes keep consecutive values in the mode
// enumeration; a mode inserted between them would count as a clip mode too.
[[nodiscard]] bool isClipMode(int mode)
{
    return mode >= TM_CLIP_SHAPE1 && mode <= TM_CLIP_SHAPE4;
}

// Elements of these two kinds take presses and double clicks through OnContentPress, and
// EditElement answers them by switching to TM_EDIT_CONTENT instead of opening a dialog.
[[nodiscard]] bool isTypedKind(int kind)
{
    return kind == kElementBalloon || kind == kElementCalendar;
}

} // namespace

// ------------------------------------------------------------------ helpers

bool CanvasController::IsDragMode(int mode)
{
    // The modes in which a press may keep glyph editing alive, see commonPressEnd. The ranges lean
    // on the order of the enumeration: a new mode placed between two bounds joins the set without
    // any change here.
    return (mode >= TM_MOVE && mode <= TM_ROTATE) || mode == TM_ADJUST_HANDLE ||
           (mode >= TM_SIZE_CORNER1 && mode <= TM_SIZE_CORNER4) || mode == TM_GLYPH_NODE || mode == TM_GLYPH_MOVE ||
           (mode >= TM_BALLOON_ADJUST && mode <= TM_BALLOON_POINT) || mode == TM_BALLOON_HANDLE ||
           mode == TM_BALLOON_BASE;
}

// In these modes OnMouseMove runs dragStep with no button held, since the curve's loose end
// follows the pointer between presses. The last range takes in whatever lies between
// TM_POLYLINE_INPUT and TM_CLIP_SHAPE4, the four clip modes included.
bool CanvasController::IsTrackingMode(int mode)
{
    return mode == TM_TEXT_PATH || mode == TM_SPLINE_INPUT || (mode >= TM_POLYLINE_INPUT && mode <= TM_CLIP_SHAPE4);
}

// Page coordinates start at the spread's corner, so without an album the whole spread moved to (0,
// 0) stands in: a spread from 30 to 1030 gives 0 to 1000.
IntRect CanvasController::pageRect() const
{
    const CAlbumData* a = album();
    if (a)
        return m_albumParam.GetPageRect(*a);
    const IntRect& s = m_albumParam.m_spreadRect;
    return IntRect{0, 0, s.right - s.left, s.bottom - s.top};
}

// The casts cut toward zero, so a point at -0.4 is tested as 0 and one at 99.9 as 99.
bool CanvasController::inPageRect(QPointF p) const
{
    return pageRect().Contains(static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y()));
}

// Gives 1 for the left half and 2 for the right. The middle belongs to the left: with a width of
// 1000, x = 500 gives 1 and x = 500.5 gives 2.
int CanvasController::pageSideOf(QPointF p) const
{
    const IntRect& s = m_albumParam.m_spreadRect;
    const int w = s.right - s.left;
    return p.x() <= w / 2 ? 1 : 2;
}

float CanvasController::mmPerUnit() const
{
    return m_albumParam.GetMmPerPixel();
}

// Mirrored frames carry negative extents, so the millimetre values are made positive before the
// host shows them.
void CanvasController::showSize(float w, float h)
{
    if (m_host)
        m_host->ShowSize(std::fabs(w * mmPerUnit()), std::fabs(h * mmPerUnit()), true);
}

// The host shows the size in interface style 1 alone. With nothing selected it gets zeros and
// false, which replaces the numbers of the element selected before.
void CanvasController::showSelectionSize()
{
    if (!m_host || Env().m_interfaceStyle != 1)
        return;
    if (const CRendImage* e = GetSelectedElement())
        showSize(e->m_frameWidth, e->m_frameHeight);
    else
        m_host->ShowSize(0, 0, false);
}

// Takes ownership of the element. Its index goes to the end of the z-order, which runs from bottom
// to top, so the new element lies above the others. The push must come before the index is worked
// out, and the z-order entry before SelectElement, so that selecting already finds a complete
// list.
void CanvasController::appendNewElement(std::unique_ptr<CRendImage> element, QPointF p)
{
    element->m_reserved[1] = pageSideOf(p);
    m_elements.push_back(std::move(element));
    const int index = static_cast<int>(m_elements.size()) - 1;
    m_zOrder.push_back(uint32_t(index));
    m_selected = index;
    SelectElement(index, 0);
    m_glyphEditing = 0;
}

// An empty string stands for no hint. Inserting text is the one mode that has a hint for the held
// button as well.
QString CanvasController::ToolHint(int mode, bool buttonDown)
{
    switch (mode) {
    case TM_INSERT_TEXT:
        return buttonDown ? QStringLiteral("按下Ctrl键可创建示例文字")
                          : QStringLiteral("点击左键确定文档位置，移动光标获得文档矩形");
    case TM_INSERT_SHAPE:
        return buttonDown ? QString() : QStringLiteral("点击左键确定图形位置，移动光标获得图形大小");
    case TM_INSERT_CARTOON:
        return buttonDown ? QString() : QStringLiteral("点击左键确定漫画位置，移动光标获得漫画大小");
    case TM_INSERT_CALENDAR:
        return buttonDown ? QString() : QStringLiteral("在画册区中点击左键确定日历位置");
    case TM_EDIT_CONTENT:
        return buttonDown ? QString() : QStringLiteral("在选中的日历上选中需要编辑的日历内容。");
    default:
        return {};
    }
}

void CanvasController::ShowToolHint()
{
    if (m_host)
        m_host->ShowHint(ToolHint(m_toolMode, m_pressed != 0));
}

// ------------------------------------------------------------------ press

void CanvasController::OnLButtonDown(int flags, QPoint client)
{
    // Modes that place points or content take the press first. When they do, m_pressed and
    // m_pressPoint stay as they were, so what follows is not treated as a drag.
    const QPointF p = ClientToPage(client);
    if (pressBeforeCapture(flags, client, p))
        return;
    // The press point is kept in page coordinates, because releaseStep measures against it to tell
    // a click from a drag.
    m_pressed = 1;
    m_pressPoint = p;
    m_dragDropMark = false;
    switch (m_toolMode) {
    case TM_INSERT_TEXT:
    case TM_INSERT_NODE:
    case TM_INSERT_SHAPE:
    case TM_INSERT_CARTOON:
        // A press beside the page drops the tool and selects instead.
        if (inPageRect(p)) {
            if (m_toolMode == TM_INSERT_NODE)
                insertNodePress(p);
            else
                insertionPress(flags, p);
            return;
        }
        break;
    // A fresh frame drops the rectangle of the drag before, so the band starts empty. The return
    // keeps the mode, which the reset to TM_SELECT further down would lose.
    case TM_ZOOM_WINDOW:
        m_dragFrame = DragFrame{};
        RepaintWithSelection(0);
        return;
    // The selection has to go first: PaintRubberBand draws no selection band while an element is
    // selected.
    case TM_WINDOW_SELECT:
        m_selected = -1;
        if (SelectElement(-1, 0))
            RepaintWithSelection(0);
        m_editState = 0;
        m_glyphEditing = 0;
        m_dragFrame = DragFrame{};
        return;
    default:
        break;
    }
    // From here the press is an ordinary one. The mode falls back to TM_SELECT before
    // selectionPress runs, and commonPressEnd reads m_toolMode afresh afterwards, so a mode set
    // during selectionPress is the one that counts.
    m_toolMode = TM_SELECT;
    m_dragFrame.valid = false;
    if (selectionPress(flags, client, p))
        return;
    commonPressEnd(flags, p);
}

// Returns true when the press is used up and OnLButtonDown must stop. A case that breaks out
// instead still passes the check for balloons and calendars at the end.
bool CanvasController::pressBeforeCapture(int flags, QPoint client, QPointF p)
{
    const CRendImage* e = GetSelectedElement();
    switch (m_toolMode) {
    case TM_TEXT_PATH:
        if (e && e->m_kind == kElementArtFont)
            return curvePress(flags, p);
        break;
    case TM_SPLINE_INPUT:
        return curvePress(flags, p);
    // A polyline takes the press here once it has a point. With none yet, the press goes on as an
    // ordinary one, and OnLButtonDown puts the mode back to TM_SELECT.
    case TM_POLYLINE_INPUT:
        if (!Env().m_curvePoints.empty())
            return curvePress(flags, p);
        break;
    case TM_CLIP_SHAPE1:
    case TM_CLIP_SHAPE2:
    case TM_CLIP_SHAPE3:
    case TM_CLIP_SHAPE4:
        return curvePress(flags, p);
    // The calendar is placed by the press itself, with no rectangle to drag. InsertCalendarAt gets
    // the client position, not the page point.
    case TM_INSERT_CALENDAR:
        InsertCalendarAt(client);
        return true;
    default:
        break;
    }
    // Once content editing is on, by the mode or by edit state 2, the press belongs to the content
    // of the balloon or calendar and must not start moving the element.
    if (e && isTypedKind(e->m_kind) && (m_toolMode == TM_EDIT_CONTENT || m_editState == 2)) {
        OnContentPress(flags, p);
        return true;
    }
    return false;
}

void CanvasController::commonPressEnd(int flags, QPointF p)
{
    const int mode = m_toolMode;
    // These modes record their undo step at the press, before the drag can touch the element.
    // Others, such as TM_ROTATE, record theirs on release, when it is known that the pointer
    // moved. TM_BALLOON_FRAME9 belongs here in edit state 0 alone.
    const bool undoAtPress = mode == TM_ADJUST_HANDLE || mode == TM_GLYPH_NODE || mode == TM_GLYPH_MOVE ||
                             (mode >= TM_BALLOON_ADJUST && mode < TM_BALLOON_FRAME9) ||
                             (mode == TM_BALLOON_FRAME9 && m_editState == 0) || mode == TM_BALLOON_POINT ||
                             mode == TM_BALLOON_HANDLE || mode == TM_BALLOON_BASE;
    // Glyph editing survives a press that starts a drag mode in edit state 0; every other press
    // that gets here ends it.
    if (!(IsDragMode(mode) && m_editState == 0))
        m_glyphEditing = 0;
    if (undoAtPress)
        PushUndo(true);
    // The selection is left out of the page bitmap: the drag previews draw
    // it where the pointer puts it.
    RenderPage(0, 0, 0, 0);
    // The old picture is dropped for every mode, so that a drag without a picture of its own
    // cannot show the one before. Moving in the crop and the adjust handle then make a new one,
    // provided an element is selected.
    m_dragPicture = QImage();
    if ((mode == TM_MOVE_IN_CROP || mode == TM_ADJUST_HANDLE) && GetSelectedElement()) {
        makeDragPicture();
        return;
    }
    // This handle opens a menu instead of dragging. That is why dragStep and releaseStep leave the
    // mode out of their balloon branches.
    if (mode == TM_BALLOON_HANDLE) {
        ShowBalloonHandleMenu();
        return;
    }
    if (undoAtPress)
        return;
    // Reached by the modes that took no undo step above, except the crop move of a selected
    // element, so a press that begins a plain move passes through here too.
    OnTextPress(flags, p);
}

// Tells the host about the selection and repaints. The zoom index travels in the high half of the
// word and the lowest bit says whether an element is selected: zoom index 3 gives 0x00030001 with
// a selection and 0x00030000 without. The lambdas hold copies of their values, so they stay valid
// should they run after this method has returned.
void CanvasController::notifySelectionChanged()
{
    constexpr uint32_t kUnchanged = 0x00640064;
    const uint32_t zoom = uint32_t(m_zoomIndex) << 16;
    if (CRendImage* e = GetSelectedElement()) {
        post([zoom](CanvasHost& host) { host.OnUndoState(kUnchanged, zoom | 1); });
        e->CopyStyleToCurrent();
        // The 4 of a multiple selection is a starting value: a text, photo, shape, balloon or
        // combined shape as the selected element replaces it by its own number.
        int kind = m_multiSelection.size() > 1 ? 4 : 0;
        switch (e->m_kind) {
        case kElementArtFont:
            kind = 2;
            // Moving the end onto the start leaves the caret without a marked range, so a range
            // from an earlier edit does not come back with the selection.
            if (auto* text = dynamic_cast<CArtfont*>(e)) {
                text->m_selEndLine = text->m_selStartLine;
                text->m_selEndChar = text->m_selStartChar;
            }
            m_glyphEditing = 0;
            break;
        case kElementPhoto:
            kind = 1;
            break;
        case kElementShape:
        case kElementBalloon:
        case kElementCombinedShape:
            kind = 3;
            break;
        default:
            break;
        }
        post([kind](CanvasHost& host) { host.OnSelectionKind(kind); });
    } else {
        post([zoom](CanvasHost& host) { host.OnUndoState(kUnchanged, zoom); });
        post([](CanvasHost& host) { host.OnSelectionKind(0); });
    }
    showSelectionSize();
    RepaintWithSelection(0);
}

// ------------------------------------------------------------------ move

int CanvasController::OnMouseMove(int flags, QPoint client)
{
    // The button state comes from the message flags, while the drag test further down uses
    // m_pressed, which a press taken by pressBeforeCapture does not set.
    const bool down = (flags & MK_LBUTTON) != 0;
    const int mode = m_toolMode;
    if (m_host)
        m_host->ShowHint(ToolHint(mode, down));
    // An insertion tool that is only hovering needs no hit test, hint bubble or drag step, so the
    // move ends here.
    if (!down &&
        (mode == TM_INSERT_TEXT || mode == TM_INSERT_SHAPE || mode == TM_INSERT_CARTOON || mode == TM_INSERT_CALENDAR))
        return CURSOR_CROSS;
    const IntRect& page = m_albumParam.m_spreadRect;
    // The corner above and left of the page, where PaintRulers draws its box, gets the plain arrow
    // and no hit test.
    if (mode == TM_SELECT && client.x() >= 0 && client.x() < page.left && client.y() >= 0 && client.y() < page.top)
        return CURSOR_ARROW;
    const QPointF p = ClientToPage(client);
    if (mode == TM_SELECT)
        showSelectionSize();

    // The photo's hint bubble waits for the pointer to rest; a press hides it.
    const int under = ElementAtPoint(-1, p);
    // Each state of the bubble has its own timer running, so the one that belongs to the state is
    // stopped before the bubble is hidden. Otherwise it would still fire during the drag.
    if (down) {
        if (m_prompt.m_state == CPromptMessage::Waiting)
            m_clock->KillTimer(kTimerBubbleShow);
        else if (m_prompt.m_state == CPromptMessage::Shown)
            m_clock->KillTimer(kTimerBubbleHide);
        m_prompt.Hide();
    } else {
        // Over anything but a photo, and over empty space with index -1, the text is empty.
        SetHint(client, under, GetPhotoInfoText(under));
    }

    // The cursor is chosen before dragStep changes the picture, so it answers to the state the
    // user saw when moving.
    const int cursor = moveCursor(flags, p, down);
    if ((mode != TM_SELECT && m_pressed) || IsTrackingMode(mode))
        dragStep(flags, p);
    return cursor;
}

// The checks run from strongest to weakest: the zoom tool, adding to the selection, the point
// placing tools, and only then what lies under the pointer. CURSOR_UNCHANGED asks for no new
// cursor.
int CanvasController::moveCursor(int flags, QPointF p, bool down)
{
    (void)flags;
    const int mode = m_toolMode;
    if (mode == TM_ZOOM_WINDOW)
        return CURSOR_ZOOM;
    if (Env().m_addToSelection)
        return CURSOR_ADD_SELECTION;
    if (mode == TM_TEXT_PATH || mode == TM_SPLINE_INPUT || mode == TM_WINDOW_SELECT || mode == TM_INSERT_NODE ||
        mode == TM_POLYLINE_INPUT || isClipMode(mode))
        return CURSOR_CROSS;
    const int k = CursorKindAt(p);
    switch (k) {
    // Most of these cursors are for hovering. With the button down the case breaks off and the
    // choice by drag mode near the end applies; the diagonal and node cursors are returned in both
    // states.
    case CK_SIZE_WE:
        if (!down)
            return CURSOR_SIZE_WE;
        break;
    case CK_SIZE_NS:
        if (!down)
            return CURSOR_SIZE_NS;
        break;
    case CK_ROTATE:
        if (!down)
            return CURSOR_ROTATE;
        break;
    case CK_SIZE_DIAGONAL:
        return CURSOR_SIZE_DIAGONAL;
    case CK_GRAB:
        if (m_editState == 0 && !down)
            return CURSOR_GRAB;
        break;
    case CK_NODE:
        // While glyphs are edited, hovering over a node also repaints the selection, as long as a
        // valid element lies below the pointer.
        if (m_glyphEditing && !down && IsValidElement(ElementAtPoint(-1, p)))
            RepaintWithSelection(0);
        return CURSOR_NODE;
    case CK_TEXT:
        if (!down)
            return CURSOR_IBEAM;
        break;
    default:
        break;
    }
    if (!m_glyphEditing && k == CK_MOVE && !down)
        return CURSOR_MOVE;
    if (down) {
        // These drags keep the cursor they started with. Any other move with the button down that
        // got this far shows the cross.
        const bool keeps = mode == TM_MOVE || mode == TM_MOVE_IN_CROP || mode == TM_ADJUST_HANDLE ||
                           mode == TM_TEXT_PRESS || mode == TM_GLYPH_NODE;
        return keeps ? CURSOR_UNCHANGED : CURSOR_CROSS;
    }
    return CURSOR_UNCHANGED;
}

void CanvasController::dragStep(int flags, QPointF p)
{
    switch (m_toolMode) {
    case TM_MOVE:
        moveStep(flags, p);
        break;
    case TM_SIZE_SIDE1:
    case TM_SIZE_SIDE2:
    case TM_SIZE_SIDE3:
    case TM_SIZE_SIDE4:
        sideStep(p);
        break;
    case TM_ROTATE:
        // An element sitting in a slot does not turn. For a free one just the preview turns:
        // rotationAt gives radians, the preview takes degrees, and m_rotation stays as it is until
        // the release.
        if (const CRendImage* e = GetSelectedElement(); e && GetElementSlot(m_selected) < 0) {
            previewFrame(*e, QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight), 1.0,
                         rotationAt(p) * 180.0 / kPi, p, true);
        }
        break;
    case TM_MOVE_IN_CROP:
        cropStep(p);
        break;
    case TM_INSERT_TEXT:
    case TM_INSERT_SHAPE:
    case TM_INSERT_CARTOON:
        insertionStep(flags, p);
        break;
    case TM_DRAG_HGUIDE:
    case TM_DRAG_VGUIDE:
    case TM_DRAG_GUIDES:
        guideStep(p);
        break;
    case TM_WINDOW_SELECT:
    case TM_ZOOM_WINDOW:
        bandStep(p);
        break;
    case TM_ADJUST_HANDLE:
        adjustStep(p);
        break;
    case TM_SIZE_CORNER1:
    case TM_SIZE_CORNER2:
    case TM_SIZE_CORNER3:
    case TM_SIZE_CORNER4:
        cornerStep(p);
        break;
    case TM_TEXT_PRESS:
    case TM_GLYPH_NODE:
    case TM_GLYPH_MOVE:
        OnTextDrag(flags, p);
        break;
    default:
        // Balloon modes are tested first; what remains are the tracking modes, which arrive here
        // with or without the button held.
        if (IsBalloonMode(m_toolMode) && m_toolMode != TM_BALLOON_HANDLE)
            DragBalloonStep(p);
        else if (IsTrackingMode(m_toolMode))
            curveTrack(flags, p);
        break;
    }
}

// ------------------------------------------------------------------ release

void CanvasController::OnLButtonUp(int flags, QPoint client)
{
    // Cleared before any return below, so that no later move goes on dragging, even when the
    // release has nothing else to do.
    m_pressed = 0;
    const QPointF p = ClientToPage(client);
    const int mode = m_toolMode;
    // Without a selected element only the two band modes go on, since they work on a rectangle and
    // not on an element.
    if (mode != TM_WINDOW_SELECT && mode != TM_ZOOM_WINDOW && !GetSelectedElement())
        return;
    // Curve input goes on across releases.
    if (mode == TM_TEXT_PATH || mode == TM_SPLINE_INPUT || mode == TM_POLYLINE_INPUT || isClipMode(mode))
        return;
    releaseStep(flags, p);
}

void CanvasController::releaseStep(int flags, QPointF p)
{
    // A click that did not move changes nothing: no undo step, no change.
    const QPointF d = p - m_pressPoint;
    // Both axes must stay under 0.1 page units. From (10, 10) to (10.05, 10.05) is a click;
    // (10.05, 10.2) is a drag.
    const bool unmoved = std::fabs(d.x()) < 0.1 && std::fabs(d.y()) < 0.1;
    switch (m_toolMode) {
    case TM_MOVE:
        moveRelease(flags, p);
        break;
    case TM_SIZE_SIDE1:
    case TM_SIZE_SIDE2:
    case TM_SIZE_SIDE3:
    case TM_SIZE_SIDE4:
        if (!unmoved)
            sideRelease(p, gridSnap());
        break;
    case TM_SIZE_CORNER1:
    case TM_SIZE_CORNER2:
    case TM_SIZE_CORNER3:
    case TM_SIZE_CORNER4:
        // A refused corner drag keeps its mode until the next press.
        if (!unmoved && !cornerRelease(p))
            return;
        break;
    case TM_ROTATE:
        // The angle is taken first, then the undo step, then the change, so that the step holds
        // the old rotation. With the small addition 44.99999999 degrees becomes 45, while 44.7
        // still becomes 44.
        if (CRendImage* e = GetSelectedElement(); e && !unmoved && GetElementSlot(m_selected) < 0) {
            const double t = rotationAt(p);
            PushUndo(true);
            e->m_reRender = 1;
            // Rounding noise of the turn must not cost a whole degree.
            e->m_rotation = std::trunc(t * 180.0 / kPi + 1e-7);
        }
        break;
    case TM_MOVE_IN_CROP:
        // The press has already made a drag picture, so a mere click has to drop it here.
        if (unmoved)
            m_dragPicture = QImage();
        else
            cropRelease(p);
        break;
    case TM_ADJUST_HANDLE:
        adjustRelease(p);
        break;
    case TM_WINDOW_SELECT:
        windowSelectRelease(p);
        break;
    case TM_ZOOM_WINDOW:
        zoomWindowRelease(p);
        break;
    case TM_INSERT_TEXT:
    case TM_INSERT_SHAPE:
    case TM_INSERT_CARTOON:
        insertionRelease(flags, p);
        break;
    case TM_TEXT_PRESS:
    case TM_GLYPH_NODE:
    case TM_GLYPH_MOVE:
        OnTextRelease(flags, p);
        break;
    default:
        if (IsBalloonMode(m_toolMode) && m_toolMode != TM_BALLOON_HANDLE)
            EndBalloonDrag();
        break;
    }
    commonReleaseEnd();
}

// Shared end of a release: back to selecting, with the running frame marked invalid so that
// SelectionPaintArgs reads the element's own frame again. The full render follows the resets and
// puts the selection, left out at the press, back into the page bitmap.
void CanvasController::commonReleaseEnd()
{
    m_toolMode = TM_SELECT;
    // Any editing state falls back to 1, so state 2 does not outlast the release.
    if (m_editState != 0)
        m_editState = 1;
    m_dragDropMark = false;
    m_dragFrame.valid = false;
    RenderPage(1, 1, 1, 1);
    if (m_host)
        m_host->ShowHint(QString());
}

// ------------------------------------------------------------------ double click

void CanvasController::OnLButtonDblClk(int flags, QPoint client)
{
    const QPointF p = ClientToPage(client);
    m_glyphEditing = 0;
    CEnvParam& env = Env();
    switch (m_toolMode) {
    // A double click ends curve input rather than selecting. The text path needs its selected
    // element for that; without one the click is treated as an ordinary double click.
    case TM_TEXT_PATH:
        if (GetSelectedElement()) {
            finishCurve(false);
            return;
        }
        break;
    case TM_SPLINE_INPUT:
    case TM_POLYLINE_INPUT:
        finishCurve(false);
        return;
    case TM_CLIP_SHAPE1:
    case TM_CLIP_SHAPE2:
    case TM_CLIP_SHAPE3:
    case TM_CLIP_SHAPE4:
        // A clip curve with fewer than two points cannot be finished; the click is ignored and the
        // input goes on.
        if (env.m_curvePoints.size() < 2)
            return;
        // State 4 needs Ctrl held and a last point marked 1; anything else closes with state 1.
        // The test for an empty list comes before back(), which must not be called on one.
        env.m_curveState =
            (flags & MK_CONTROL) && !env.m_curvePointMarks.empty() && env.m_curvePointMarks.back() == 1 ? 4 : 1;
        OnFinishCurve();
        return;
    default:
        break;
    }

    // Nothing under the pointer gives -1, which clears the selection; the checks below then all
    // see a null element.
    m_selected = ElementAtPoint(-1, p);
    SelectElement(m_selected, 0);
    const CRendImage* e = GetSelectedElement();
    if (e && e->m_kind == kElementArtFont)
        OnTextDoubleClick(p);
    else if (e && isTypedKind(e->m_kind))
        OnContentPress(flags, p);
    // Balloons and calendars were served by OnContentPress just above, so they skip the queued
    // edit.
    if (e && isTypedKind(e->m_kind))
        return;
    // Message 1132: the canvas edits the selected element once this click
    // has been handled.
    QMetaObject::invokeMethod(
        this, [this] { EditElement(GetSelectedElement(), 0); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ wheel

bool CanvasController::OnMouseWheel(int flags, int delta, QPoint client)
{
    if (delta == 0)
        return true;
    const QPointF p = ClientToPage(client);
    // With exactly the left button in the flags the wheel acts on the selected element wherever
    // the pointer is. Otherwise the pointer has to be over it for its crop to change.
    const int i = flags == MK_LBUTTON ? m_selected : ElementAtPoint(-1, p);
    const double s = delta > 0 ? 1 : -1;
    CRendImage* E = GetSelectedElement();
    if (E && i == m_selected && (E->m_kind == kElementPhoto || E->m_kind == kElementPhoto2)) {
        const double cw = E->m_cropWidth, ch = E->m_cropHeight;
        const double fw = E->m_photoWidth, fh = E->m_photoHeight;
        // Each turn changes the crop by a tenth, whatever the size of delta. Wheel up on a crop of
        // 200 x 100 gives 220 x 110, and its origin moves by -10 and -5 to keep the centre.
        const double r = s * cw / 10, t = s * ch / 10;
        const QRectF crop(E->m_cropX - r / 2, E->m_cropY - t / 2, cw + r, ch + t);
        // A step outside the limits is dropped whole, not shortened. For a photo 600 wide the crop
        // must stay wider than 100 and at most 600.
        if (crop.x() >= 0 && crop.y() >= 0 && crop.width() <= fw && crop.height() <= fh && crop.width() > fw / 6 &&
            crop.height() > fh / 6) {
            // The shown part changes about its centre; the render scales it
            // to the frame.
            E->m_cropX = E->m_fitX = float(crop.x());
            E->m_cropY = E->m_fitY = float(crop.y());
            E->m_cropWidth = E->m_fitWidth = float(crop.width());
            E->m_cropHeight = E->m_fitHeight = float(crop.height());
            E->m_reRender = 1;
            if (m_window)
                m_window->SetWaitCursor(true);
            RenderPage(1, 1, 1, 1);
            if (m_window)
                m_window->SetWaitCursor(false);
        }
        // Also returned when the step was refused, so that a photo at its limit does not make the
        // page scroll instead.
        return true;
    }
    // At zoom index 1 PaintCanvas ignores the scroll position, so there is nothing to scroll.
    if (m_zoomIndex == 1)
        return true;
    const float f = ZoomFactor();
    // The step grows with the zoom: at a factor of 1.5, wheel up gives -30 and the view moves
    // toward the top.
    const int n = static_cast<int>(-20 * s * f);
    m_lastScrollBar = 1;
    const int before = m_scrollPos.y();
    ScrollTo(1, before + n);
    if (m_window)
        m_window->ScrollStateChanged();
    return true;
}

// ------------------------------------------------------------------ editing by kind

void CanvasController::EditElement(CRendImage* element, int keepFrame)
{
    // Null is an ordinary case: the queued call of a double click asks for the selected element
    // when it runs, and there may be none.
    if (!element)
        return;
    switch (element->m_kind) {
    case kElementShape:
    case kElementPictureGroup:
    case kElementCombinedShape:
        return;
    case kElementArtFont:
        BeginTextEditing(element, QPoint(0, 0));
        return;
    case kElementBalloon:
    case kElementCalendar:
        // Nothing is edited yet; the mode makes pressBeforeCapture hand the next press to
        // OnContentPress.
        m_toolMode = TM_EDIT_CONTENT;
        return;
    default:
        break;
    }
    // The remaining kinds go to the photo dialog. Without a dialog, or when it returns false, the
    // element stays untouched.
    PhotoEditResult result;
    if (m_photoDialog && m_photoDialog(*element, result))
        ApplyPhotoEdit(*element, result, keepFrame);
}

void CanvasController::ApplyPhotoEdit(CRendImage& e, const PhotoEditResult& result, int keepFrame)
{
    QRectF R(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
    R = R.normalized();
    // The frame shrinks to the proportions of the new crop inside the old frame, so the picture is
    // not stretched.
    const QRectF B = FitRectFKeepAspect(float(R.x()), float(R.y()), float(R.width()), float(R.height()),
                                        float(result.crop.width()), float(result.crop.height()));
    // Checked before the undo step, so a refused edit leaves no trace. Written with the negation,
    // the test turns down a size that is not a number as well.
    if (!(B.width() > 6) || !(B.height() > 6))
        return;
    PushUndo(true);
    // Both signs are read before the frame is overwritten. A mirrored frame starts at its right
    // edge: a fitted x of 10 and width of 80 are stored as x = 90 and width = -80.
    const bool mirroredX = e.m_frameWidth < 0, mirroredY = e.m_frameHeight < 0;
    e.m_frameX = float(mirroredX ? B.x() + B.width() : B.x());
    e.m_frameWidth = float(mirroredX ? -B.width() : B.width());
    e.m_frameY = float(mirroredY ? B.y() + B.height() : B.y());
    e.m_frameHeight = float(mirroredY ? -B.height() : B.height());
    e.m_reRender = 1;
    e.m_cropX = e.m_fitX = float(result.crop.x());
    e.m_cropY = e.m_fitY = float(result.crop.y());
    e.m_cropWidth = e.m_fitWidth = float(result.crop.width());
    e.m_cropHeight = e.m_fitHeight = float(result.crop.height());
    e.m_transparency = result.transparency;
    if (!result.newPicture.empty()) {
        // A picture turned by a quarter has its sides exchanged, so the page extents and the pixel
        // counts swap together; otherwise the resolution in GetPhotoInfoText would mix the two
        // axes.
        if (result.quarterTurned) {
            std::swap(e.m_photoWidth, e.m_photoHeight);
            std::swap(e.m_pixelWidth, e.m_pixelHeight);
        }
        e.m_name = result.newPicture;
        e.m_storageKind = kImageFromStorage;
        e.m_flipState = 0;
        e.m_quarterTurns = 0;
    }
    // The slot is looked up by index, but the element arrives as a reference, so its place is
    // found by address. An element that is not in the list counts as having no slot.
    const auto own = std::find_if(m_elements.begin(), m_elements.end(), [&e](const auto& x) { return x.get() == &e; });
    const int slot = own == m_elements.end() ? -1 : GetElementSlot(static_cast<int>(own - m_elements.begin()));
    // In a slot the slot decides: its angles and rectangle replace the frame fitted above.
    if (slot >= 0) {
        const CModelArea& m = *m_slots[slot];
        const QRectF r = slotRectOnPage(m);
        CopyElementAngles(e, m);
        e.FitImageRect(0, float(r.x()), float(r.y()), float(r.width()), float(r.height()));
        e.m_frameX = float(r.x());
        e.m_frameY = float(r.y());
        e.m_frameWidth = float(r.width());
        e.m_frameHeight = float(r.height());
    }
    // Runs last, so the frame from before the edit wins over both the fitted one and the slot's.
    if (keepFrame) {
        e.FitImageRect(0, float(R.x()), float(R.y()), float(R.width()), float(R.height()));
        e.m_frameX = float(R.x());
        e.m_frameY = float(R.y());
        e.m_frameWidth = float(R.width());
        e.m_frameHeight = float(R.height());
    }
    RenderPage(1, 1, 1, 1);
}

QString CanvasController::GetPhotoInfoText(int index)
{
    // The index from ElementAtPoint may be passed on unchecked: -1, an index past the end and an
    // empty entry all give an empty text.
    if (index < 0 || index >= static_cast<int>(m_elements.size()) || !m_elements[index])
        return {};
    const CRendImage& e = *m_elements[index];
    if (e.m_kind != kElementPhoto)
        return {};
    float s = mmPerUnit();
    // The scale divides below, so zero, a negative value or one that is not a number is replaced
    // by 1.
    if (!(s > 0))
        s = 1.0f;
    // A mirrored frame has a negative extent; its size is the same.
    const double wmm = std::fabs(e.m_frameWidth * s), hmm = std::fabs(e.m_frameHeight * s);
    // Pixels per page unit of the whole picture, as dots per inch of print.
    const double rx = e.m_photoWidth != 0 ? double(e.m_pixelWidth) / e.m_photoWidth * 25.4 / s : 0;
    // For example 3000 pixels over 1000 page units at 0.254 mm each are 3 pixels per unit, times
    // 25.4 / 0.254, so 300 dpi. A zero extent counts as 0 dpi.
    const double ry = e.m_photoHeight != 0 ? double(e.m_pixelHeight) / e.m_photoHeight * 25.4 / s : 0;
    // The weaker axis decides, since it is the one that shows in print.
    const double r = std::min(rx, ry);
    // A photo copied into the album is named by the file it came from,
    // never by its stream.
    const bool copied = e.m_storageKind == kImageFromStorage && !e.m_auxText.empty();
    const QString name = platform::FromGbk(copied ? e.m_auxText : e.m_name);
    // Without a backslash lastIndexOf gives -1, so the cut starts at 0 and the whole name stays.
    QString text = QStringLiteral("照片文件：%1\r\n").arg(name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1));
    text += QStringLiteral("照片尺寸：%1X%2cm\r\n").arg(wmm / 10, 4, 'f', 1).arg(hmm / 10, 4, 'f', 1);
    text += QStringLiteral("照片分辨率：%1dpi\r\n").arg(static_cast<int>(std::trunc(r)));
    // The uncut value is compared: 149.9 is shown as 149 and warned about. The bubble's colour is
    // set here as a side effect, so the text should be fetched for the photo about to be shown.
    if (r < 150) {
        text += QStringLiteral("照片分辨率过低，\r\n可能导致画册模糊!");
        m_prompt.m_fillColor = MakeColorRef(246, 142, 85);
    } else {
        m_prompt.m_fillColor = MakeColorRef(252, 255, 170);
    }
    return text;
}
