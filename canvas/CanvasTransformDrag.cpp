// CanvasController: the selection tool's press and its drags: move (into a
// template slot, over another photo, grid snapping), side and corner
// resizing, rotation, moving a photo inside its crop, the adjust handle, the
// guide lines, window selection and the zoom window; the two flips and the
// layer helpers the drops use.
#include "canvas/CanvasController.h"

#include "canvas/CanvasClock.h"
#include "canvas/CanvasHost.h"
#include "canvas/ElementAngles.h"
#include "imaging/BitmapEffects.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "document/PageLayers.h"
#include "geometry/CFontElement.h"
#include "geometry/GeometryHelpers.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The least width or height a side or corner drag leaves, measured in either direction. It keeps
// the frame from collapsing to nothing.
constexpr double kMinExtent = 6;
constexpr double kTwoPiDigits = 6.28318530718;

[[nodiscard]] bool isPicture(const CRendImage& e)
{
    return e.m_kind == kElementPhoto || e.m_kind == kElementPhoto2 || e.m_kind == kElementPictureGroup;
}

// Narrower than isPicture: a picture group can fill a slot or replace a photo, but the steps that
// refit the crop and copy outline, styles, mask and frame are for photos.
[[nodiscard]] bool isPhoto(const CRendImage& e)
{
    return e.m_kind == kElementPhoto || e.m_kind == kElementPhoto2;
}

// Flips mirror the frame of the kinds drawn by their own class; photos flip
// their picture.
[[nodiscard]] bool mirrorsFrame(const CRendImage& e)
{
    return HasOwnElementClass(e.m_kind);
}

double signOf(double v)
{
    // Zero counts as negative, so an extent of exactly 0 is pushed to -6 by the minimum-extent
    // rules rather than staying 0.
    return v > 0 ? 1 : -1;
}

// The point comes in by value, so the caller's page coordinates are not changed by turning it
// back.
QPointF unturned(const CRendImage& e, QPointF p)
{
    e.UnrotatePoint(p);
    return p;
}

QRectF frameOf(const CRendImage& e)
{
    // Width and height may be negative: a flip or a drag past the opposite side mirrors the frame
    // that way.
    return QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
}

void setFrame(CRendImage& e, const QRectF& r)
{
    e.m_frameX = float(r.x());
    e.m_frameY = float(r.y());
    e.m_frameWidth = float(r.width());
    e.m_frameHeight = float(r.height());
}

// The rectangle spanned by two points.
QRectF band(QPointF a, QPointF b)
{
    // Drags in any direction give a positive size: (30, 10) and (10, 40) give origin (10, 10),
    // width 20 and height 30.
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::fabs(a.x() - b.x()), std::fabs(a.y() - b.y()));
}

// The element's frame and mask pictures and its fade over a photo picture.
void decorate(CRendImage& e, QImage& picture, int fadeFrom)
{
    const CEnvParam& env = Env();
    platform::NamedStorage* storage = CurrentWorkingStorage();
    // The frame picture is drawn before the mask is applied, so the mask cuts the frame as well;
    // the fade comes last and covers the combined picture.
    const QImage framePicture =
        e.m_frame.m_name.empty() ? QImage() : LoadResImageBitmap(e.m_frame, storage, env.m_programFolder);
    if (!framePicture.isNull())
        DrawBitmapOnto(&picture, &framePicture);
    const QImage maskPicture =
        e.m_mask.m_name.empty() ? QImage() : LoadResImageBitmap(e.m_mask, storage, env.m_programFolder);
    if (!maskPicture.isNull())
        MaskBitmapByLuminance(&picture, &maskPicture);
    // Callers pass 1 as the threshold, so a transparency of 0 skips the fade.
    if (e.m_transparency >= fadeFrom)
        FadeAndShiftBitmap(&picture, 0.0f, e.m_transparency);
}

// The active flag of a slot of an active template.
[[nodiscard]] bool slotIsActive(const CModelArea& slot)
{
    return slot.m_reserved2 != 0;
}

} // namespace

// ------------------------------------------------------------------ layer helpers

void CanvasController::PlaceFrameAboutCentre(CRendImage& e, const QRectF& f, QPointF oldCentre)
{
    // Resizing moves the frame's centre, while the element was shown turned about the old one. The
    // new rectangle is therefore turned about oldCentre, which callers must read before they
    // change the frame.
    const QRectF r = e.RotateRectAboutPoint(float(f.x()), float(f.y()), float(f.width()), float(f.height()),
                                            float(oldCentre.x()), float(oldCentre.y()));
    // A mirrored frame gets its negative extent back. With a rectangle from 10 that is 40 wide and
    // a negative f.width(), the origin becomes 50 and the width -40, which covers the same area.
    e.m_frameX = float(f.width() < 0 ? r.x() + r.width() : r.x());
    e.m_frameWidth = float(f.width() < 0 ? -r.width() : r.width());
    e.m_frameY = float(f.height() < 0 ? r.y() + r.height() : r.y());
    e.m_frameHeight = float(f.height() < 0 ? -r.height() : r.height());
}

int CanvasController::GetElementSlot(int index) const
{
    // Index -1 stands for the selected element. The result is -1 for a slot that is out of range,
    // null or disabled, even though m_templateSlot may still hold its number. The resize methods
    // use this to refuse elements held by a live slot.
    if (index == -1)
        index = m_selected;
    if (!IsValidElement(index))
        return -1;
    const int s = m_elements[index]->m_templateSlot;
    if (s < 0 || s >= static_cast<int>(m_slots.size()) || !m_slots[s] || m_slots[s]->m_disabled)
        return -1;
    return s;
}

int CanvasController::IndexInZOrder(int index) const
{
    // Unlike GetElementSlot, this does not read -1 as the selected element.
    const auto it = std::find(m_zOrder.begin(), m_zOrder.end(), uint32_t(index));
    return it == m_zOrder.end() ? -1 : static_cast<int>(it - m_zOrder.begin());
}

void CanvasController::InsertByLayer(int index)
{
    InsertElementByLayer(m_elements, m_zOrder, m_slots, index);
}

void CanvasController::SendBehindBackground(int withUndo)
{
    // Callers that have already pushed an undo step pass withUndo 0, so that one drag does not
    // take two steps to undo.
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    if (withUndo)
        PushUndo(true);
    e->m_backgroundOverlay = 1;
    e->m_reRender = 1;
    // The front of m_zOrder is the bottom of the drawing order. An element not listed there keeps
    // the overlay flag but gets no place.
    const int at = IndexInZOrder(m_selected);
    if (at < 0)
        return;
    m_zOrder.erase(m_zOrder.begin() + at);
    m_zOrder.insert(m_zOrder.begin(), uint32_t(m_selected));
}

// ------------------------------------------------------------------ selection press

bool CanvasController::selectionPress(int flags, QPoint client, QPointF p)
{
    // Returns true when the press is used up by the ruler corner, a guide line or an empty spot.
    // It returns false when an element was hit, with m_selected and the multiple selection already
    // updated.
    CEnvParam& env = Env();
    const IntRect& page = m_albumParam.m_spreadRect;
    // This is the area left of and above the page, in client coordinates, where pressing switches
    // the grid.
    if (env.m_useRuler && client.x() >= 0 && client.x() < page.left && client.y() >= 0 && client.y() < page.top) {
        env.ToggleGrid();
        RepaintWithSelection(0);
        return true;
    }
    if (env.m_useGrid) {
        // Dividing by the zoom keeps the catch distance constant on screen: 8 page units at zoom
        // 0.5, 2 at zoom 2.
        const double t = 4.0 / ZoomFactor();
        const bool v = std::fabs(m_guideV - p.x()) < t, h = std::fabs(m_guideH - p.y()) < t;
        if (v || h) {
            m_toolMode = v && h ? TM_DRAG_GUIDES : v ? TM_DRAG_VGUIDE : TM_DRAG_HGUIDE;
            return true;
        }
    }
    const int i = ElementAtPoint(-1, p);
    // Must be set before SelectElement(-1, 0) below. That method reads -1 as the selected element,
    // so a stale m_selected would be selected again instead of the list being emptied.
    m_selected = i;
    if (i == -1) {
        m_toolMode = TM_WINDOW_SELECT;
        if (SelectElement(-1, 0))
            RepaintWithSelection(0);
        m_editState = 0;
        m_glyphEditing = 0;
        env.m_addToSelection = 0;
        m_dragFrame = DragFrame{};
        return true;
    }
    bool changed = false;
    if (!(flags & (MK_SHIFT | MK_CONTROL)) && !env.m_addToSelection) {
        m_toolMode = DragOperationAt(p);
        // A press on a member of the multiple selection moves all of it.
        if (!(m_toolMode == TM_MOVE && IsInMultiSelection(i)))
            changed = SelectElement(i, 0) != 0;
    } else if (m_multiSelection.size() == 1 && m_multiSelection[0] == uint32_t(i)) {
        // A press that would toggle off the only member leaves it selected and just ends the
        // adding mode.
        env.m_addToSelection = 0;
    } else {
        changed = SelectElement(i, 1) != 0;
        // If the press took the element out of the list, the first remaining member becomes the
        // selected one, or -1 when none is left.
        m_selected = IsInMultiSelection(i) ? i : !m_multiSelection.empty() ? int(m_multiSelection[0]) : -1;
    }
    if (changed)
        notifySelectionChanged();
    return false;
}

// ------------------------------------------------------------------ previews

void CanvasController::previewFrame(const CRendImage& e, QRectF frame, double scale, double angle, QPointF p,
                                    bool rotation)
{
    (void)e;
    SetDragFrame(float(frame.x()), float(frame.y()), float(frame.width()), float(frame.height()), scale, angle,
                 static_cast<int>(p.x()), static_cast<int>(p.y()), rotation ? 1 : 0);
    // The mark is cleared for each preview, so a caller that wants it must set it after this call,
    // as moveStep does.
    m_dragDropMark = false;
    RepaintWithSelection(0);
}

void CanvasController::bandStep(QPointF p)
{
    // Starting from a fresh frame drops the scale, angle and values left by an earlier drag.
    m_dragFrame = DragFrame{};
    m_dragFrame.rect = band(m_pressPoint, p);
    m_dragFrame.valid = true;
    RepaintWithSelection(0);
}

void CanvasController::makeDragPicture()
{
    // Prepares the zoomed picture that cropStep cuts from and adjustStep draws, so that neither
    // has to create it from the source on each move.
    CRendImage* e = GetSelectedElement();
    if (!e || !isPhoto(*e))
        return;
    const float f = ZoomFactor();
    QImage picture =
        CRendImage::CreateSourceBitmap(*e, nullptr, 0, int(e->m_photoWidth * f), int(e->m_photoHeight * f));
    // A crop move needs the whole photo, because other parts of it come into view; cropStep
    // decorates each cut-out itself.
    if (picture.isNull() || m_toolMode == TM_MOVE_IN_CROP) {
        m_dragPicture = picture;
        return;
    }
    // The adjust handle reshapes the shown part only.
    QRect shown(int(e->m_fitX * f), int(e->m_fitY * f), int(e->m_fitWidth * f), int(e->m_fitHeight * f));
    // QImage::copy fills whatever lies outside the image with blank pixels, so the rectangle is
    // trimmed to the picture first.
    if (shown.x() + shown.width() > picture.width())
        shown.setWidth(picture.width() - shown.x());
    if (shown.y() + shown.height() > picture.height())
        shown.setHeight(picture.height() - shown.y());
    m_dragPicture = picture.copy(shown);
    decorate(*e, m_dragPicture, 1);
}

// ------------------------------------------------------------------ move

void CanvasController::moveStep(int flags, QPointF p)
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    const QPointF d = p - m_pressPoint;
    // A picture's centre must stay on the page. A step beyond it is ignored, leaving the last
    // preview, and moveRelease refuses the drop by the same test.
    if (isPicture(*e) && !inPageRect(e->FrameCentre() + d))
        return;
    const QPointF way = unturned(*e, p) - unturned(*e, m_pressPoint);
    const QRectF frame = frameOf(*e).translated(way);
    m_dropOnElement = (flags & MK_CONTROL) ? 1 : 0;
    const int slot = SlotAtPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
    const int other = ElementAtPoint(m_selected, p);
    // Shows whether a release here could place the picture: it must be the only one selected and
    // be over a slot, or over another element with Ctrl held.
    const bool mark =
        (slot != -1 || (other != -1 && (flags & MK_CONTROL))) && isPicture(*e) && m_multiSelection.size() == 1;
    previewFrame(*e, frame, 1.0, e->m_rotation, p, false);
    // Set after previewFrame, which clears it.
    m_dragDropMark = mark;
    m_dragClient = PageToClient(p);
}

void CanvasController::moveRelease(int flags, QPointF p)
{
    CRendImage* e = GetSelectedElement();
    const QPointF d = p - m_pressPoint;
    // Less than 0.1 page units on both axes is taken as a click, and returns before an undo step
    // is pushed.
    if (std::fabs(d.x()) < 0.1 && std::fabs(d.y()) < 0.1) {
        // A click: a multiple selection shrinks to the pressed element.
        SelectElement(m_selected, 0);
        return;
    }
    if (isPicture(*e) && !inPageRect(e->FrameCentre() + d))
        return;
    PushUndo(true);
    const bool ctrl = (flags & MK_CONTROL) != 0;
    const int slot = SlotAtPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
    const int other = ElementAtPoint(m_selected, p);
    m_dropOnElement = ctrl ? 1 : 0;
    const bool single = m_multiSelection.size() == 1;
    int side = 2;
    QPointF moved;
    if (slot != -1 && isPicture(*e) && single) {
        // Dropped on the slot it already fills, the element keeps its frame, since the drag moved
        // only the preview.
        if (e->m_templateSlot == slot)
            return;
        dropIntoSlot(*e, slot, p, side, moved);
    } else if (other != -1 && ctrl && isPicture(*e) && single && IsValidElement(other) &&
               isPicture(*m_elements[other]) && m_elements[other]->m_kind != kElementPhoto2) {
        // Replacing takes Ctrl, a single selected picture and a valid photo or picture group
        // beneath; an element of kind kElementPhoto2 is not replaced.
        replacePhoto(*e, other, side, moved);
    } else {
        const int oldSlot = e->m_templateSlot;
        if (oldSlot >= 0) {
            // A free move breaks the link to the slot. The element is then sorted into the layer
            // order again, unless its old slot exists and is active.
            e->m_templateSlot = -1;
            const bool active =
                oldSlot < static_cast<int>(m_slots.size()) && m_slots[oldSlot] && slotIsActive(*m_slots[oldSlot]);
            if (!active)
                InsertByLayer(m_selected);
        }
        const GridSnap snap = gridSnap();
        const float x0 = e->m_frameX, y0 = e->m_frameY;
        if (snap.on) {
            const double step = snap.step;
            auto snapEdge = [step](double delta, double origin, double extent, double offset) {
                // Moving forward puts the far edge on the nearer line ahead,
                // moving back the near edge on the line behind.
                if (delta > 0.0001) {
                    // With step 10, offset 0, origin 12 and extent 20, a move of 5 puts the far
                    // edge at 37, nearer to 40, so the origin becomes 20. A move of 1 puts it at
                    // 33, which goes back to 30, giving origin 10.
                    const double v = origin + extent + delta - offset;
                    const double n = std::trunc(v / step);
                    const double edge =
                        (n + 1) * step - v - step / 2 < 0.0001 ? (n + 1) * step + offset : n * step + offset;
                    return edge - extent;
                }
                // A delta of 0 also comes here, so a purely horizontal drag still snaps the other
                // axis. With step 10 and offset 0, an origin of 32 moved by -5 is at 27 and goes
                // to 20. Below zero the nearer line is taken: -7 goes to -10 and -3 to 0.
                const double v = origin + delta - offset;
                const double n = std::trunc(v / step);
                return v - (n - 1) * step - step / 2 < 0.0001 ? (n - 1) * step + offset : n * step + offset;
            };
            e->m_frameX = float(snapEdge(d.x(), e->m_frameX, e->m_frameWidth, snap.offsetX));
            e->m_frameY = float(snapEdge(d.y(), e->m_frameY, e->m_frameHeight, snap.offsetY));
        } else {
            e->m_frameX = float(e->m_frameX + d.x());
            e->m_frameY = float(e->m_frameY + d.y());
        }
        // The distance really moved, after snapping, is passed on so that the other selected
        // elements keep their spacing. A pointer move of 5 that snapped to 8 moves them by 8.
        moved = QPointF(e->m_frameX - x0, e->m_frameY - y0);
        side = pageSideOf(p);
    }
    // Slot drops and replacements need a single selection, so further elements are moved only
    // after a free move; they lose their slot links too.
    for (uint32_t entry : m_multiSelection) {
        const int index = static_cast<int>(entry);
        if (!IsValidElement(index))
            continue;
        CRendImage& m = *m_elements[index];
        m.m_reRender = 1;
        m.m_reserved[1] = side;
        if (index == m_selected)
            continue;
        m.m_templateSlot = -1;
        m.m_frameX = float(m.m_frameX + moved.x());
        m.m_frameY = float(m.m_frameY + moved.y());
    }
}

// Gives the element the slot's angles, frame and layer. The element must be the selected one,
// because SendBehindBackground and InsertByLayer are called for m_selected. On return side holds
// the page side and moved the shift of the centre.
void CanvasController::dropIntoSlot(CRendImage& e, int slotIndex, QPointF p, int& side, QPointF& moved)
{
    CModelArea& slot = *m_slots[slotIndex];
    // Read before the frame changes, as the shift is worked out from it at the end.
    const QPointF c0 = e.FrameCentre();
    const QRectF R = slotRectOnPage(slot);
    CopyElementAngles(e, slot);
    e.m_templateSlot = slotIndex;
    side = pageSideOf(p);
    if (isPhoto(e)) {
        e.FitImageRect(1, float(R.x()), float(R.y()), float(R.width()), float(R.height()));
        // The scale is the slot's width over the width of the shown photo part: 300 over 1200
        // gives 0.25. A width of 0 keeps the old scale, avoiding a division by zero.
        if (e.m_fitWidth != 0)
            e.m_legacyScale = float(R.width() / e.m_fitWidth);
        // Outline, styles, mask and frame are taken over only where the slot has them; otherwise
        // the photo keeps its own.
        if (!slot.m_outline.empty()) {
            CloneOutlineInto(slot.m_outline, e);
            e.m_clipCombineMode = slot.m_clipCombineMode;
        }
        if (!slot.m_styles.empty())
            CloneStylesInto(slot.m_styles, e);
        if (!slot.m_mask.m_name.empty()) {
            e.ClearMask();
            CopyResImage(slot.m_mask, e.m_mask);
        }
        if (!slot.m_frame.m_name.empty()) {
            e.ClearFrame();
            CopyResImage(slot.m_frame, e.m_frame);
        }
    }
    setFrame(e, R);
    e.m_backgroundOverlay = slot.m_backgroundOverlay;
    if (e.m_backgroundOverlay)
        SendBehindBackground(0);
    // A slot holds one picture.
    for (int i = 0; i < static_cast<int>(m_elements.size()); ++i) {
        // Earlier occupants are disabled rather than erased, because m_zOrder and m_multiSelection
        // hold indices into m_elements that erasing would shift.
        CRendImage* other = m_elements[i].get();
        if (i != m_selected && other && other->m_templateSlot == slotIndex &&
            (other->m_kind == kElementPhoto || other->m_kind == kElementPictureGroup))
            other->m_disabled = 1;
    }
    InsertByLayer(m_selected);
    // An active slot is used up once filled. GetElementSlot then gives -1 for its element, which
    // lets the resize drags work on it.
    if (slotIsActive(slot))
        slot.m_disabled = 1;
    moved = e.FrameCentre() - c0;
}

void CanvasController::PlaceDroppedElement(std::unique_ptr<CRendImage> element, QPointF p, bool photoRules)
{
    // The reference is taken before ownership moves on. Moving the unique_ptr does not move the
    // element itself, so e stays usable as long as the page keeps it.
    CRendImage& e = *element;
    const int slot = photoRules ? SlotAtPoint(static_cast<int>(p.x()), static_cast<int>(p.y())) : -1;
    e.m_templateSlot = -1;
    // The slot and the element beneath are looked up before the new element joins the page, so
    // that it can't be found under itself.
    const int under = photoRules ? ElementAtPoint(-2, p) : -1;
    const int index = AppendElementOnTop(std::move(element));
    // Set before the drop is worked out, because dropIntoSlot and replacePhoto both act on
    // m_selected.
    m_selected = index;
    int side = pageSideOf(p);
    QPointF moved;
    if (slot != -1) {
        dropIntoSlot(e, slot, p, side, moved);
    } else if (under != -1 && m_dropOnElement && IsValidElement(under) &&
               (m_elements[size_t(under)]->m_kind == kElementPhoto ||
                m_elements[size_t(under)]->m_kind == kElementPictureGroup)) {
        replacePhoto(e, under, side, moved);
    }
    e.m_reserved[1] = side;
    e.m_reRender = 1;
    SelectElement(index, 0);
    showSelectionSize();
    RenderPage(1, 1, 1, 1);
    if (photoRules)
        PostPageContentChanged(0);
}

// Puts e in the place of the other element, taking over its angles, transparency, slot, frame and
// drawing position, and disables that element. As in dropIntoSlot, e must be the selected element.
void CanvasController::replacePhoto(CRendImage& e, int otherIndex, int& side, QPointF& moved)
{
    CRendImage& o = *m_elements[otherIndex];
    const QPointF c0 = e.FrameCentre();
    CopyElementAngles(e, o);
    e.m_transparency = o.m_transparency;
    e.m_templateSlot = o.m_templateSlot;
    side = ElementPageSide(o);
    if (isPhoto(e)) {
        e.FitImageRect(1, o.m_frameX, o.m_frameY, o.m_frameWidth, o.m_frameHeight);
        if (e.m_fitWidth != 0)
            e.m_legacyScale = o.m_frameWidth / e.m_fitWidth;
        // Unlike a slot drop, this copies outline, styles, mask and frame without testing whether
        // they are empty.
        CloneOutlineInto(o.m_outline, e);
        e.m_clipCombineMode = o.m_clipCombineMode;
        CloneStylesInto(o.m_styles, e);
        CopyResImage(o.m_mask, e.m_mask);
        CopyResImage(o.m_frame, e.m_frame);
    }
    setFrame(e, frameOf(o));
    e.m_backgroundOverlay = o.m_backgroundOverlay;
    if (e.m_backgroundOverlay)
        SendBehindBackground(0);
    // The element leaves the order before the target is looked up, since removing it can shift the
    // target. With order 4, 7, 9, replacing 9 by 4 first gives 7, 9, then 7, 4, 9.
    m_zOrder.erase(std::remove(m_zOrder.begin(), m_zOrder.end(), uint32_t(m_selected)), m_zOrder.end());
    const int target = IndexInZOrder(otherIndex);
    if (target < 0)
        m_zOrder.push_back(uint32_t(m_selected));
    else
        m_zOrder.insert(m_zOrder.begin() + target, uint32_t(m_selected));
    o.m_disabled = 1;
    moved = e.FrameCentre() - c0;
}

int CanvasController::gridStepUnits() const
{
    // Returns 0 when there is no album or when a size is unusable; gridSnap then stays off.
    const CAlbumData* a = album();
    if (!a)
        return 0;
    const IntRect& s = m_albumParam.m_spreadRect;
    const double mm = m_albumParam.m_spreadHeight, dpi = a->m_resolutionY;
    if (!(mm > 0) || !(dpi > 0))
        return 0;
    // The step divided by the resolution is a length in inches, 25.4 makes it millimetres, and the
    // page height turns it into page units. A step of 50 at 100 dpi on a page 254 mm and 2000
    // units high gives 100.
    return static_cast<int>(std::trunc((s.bottom - s.top) * double(Env().m_gridStep) * 25.4 / mm / dpi));
}

CanvasController::GridSnap CanvasController::gridSnap() const
{
    GridSnap g;
    const CRendImage* e = GetSelectedElement();
    if (!Env().m_useGrid || !e)
        return g;
    g.step = gridStepUnits();
    // This test also guards the remainders below, where a step of 0 would divide by zero.
    if (g.step <= 0)
        return g;
    // Shifts the grid so that its lines run through the guides: a guide at 37 with step 10 gives
    // offset 7 and lines at 7, 17, 27 and so on.
    g.offsetX = static_cast<int>(m_guideV) % g.step;
    g.offsetY = static_cast<int>(m_guideH) % g.step;
    const int angle = static_cast<int>(std::trunc(e->m_rotation));
    // Snapping works only at quarter turns. The angle is cut to whole degrees, so 90.7 still
    // counts as 90, while -90 does not match.
    g.on = angle == 0 || angle == 90 || angle == 180 || angle == 270;
    return g;
}

// ------------------------------------------------------------------ side and corner drags

namespace {

// The frame after the moving side of a side drag went to P (the element's
// turned frame), held at least 6 units from the kept side.
QRectF sideFrame(const CRendImage& e, int mode, QPointF P)
{
    // The opposite side stays put and the size is signed. With a left side at 100 and width 50,
    // dragging it to 148 leaves 2, so it is held at 144 with width 6. Dragging it to 153 gives 156
    // and width -6, a mirrored frame.
    double x = e.m_frameX, y = e.m_frameY, w = e.m_frameWidth, h = e.m_frameHeight;
    switch (mode) {
    case TM_SIZE_SIDE1: {
        double to = P.x();
        if (std::fabs(x + w - to) < kMinExtent)
            to = x + w - kMinExtent * signOf(x + w - to);
        return QRectF(to, y, x + w - to, h);
    }
    case TM_SIZE_SIDE2: {
        double to = P.x();
        if (std::fabs(to - x) < kMinExtent)
            to = x + kMinExtent * signOf(to - x);
        return QRectF(x, y, to - x, h);
    }
    case TM_SIZE_SIDE3: {
        double to = P.y();
        if (std::fabs(y + h - to) < kMinExtent)
            to = y + h - kMinExtent * signOf(y + h - to);
        return QRectF(x, to, w, y + h - to);
    }
    default: {
        double to = P.y();
        if (std::fabs(to - y) < kMinExtent)
            to = y + kMinExtent * signOf(to - y);
        return QRectF(x, y, w, to - y);
    }
    }
}

double ratio(double to, double from)
{
    // A zero starting size gives scale 1 instead of a division by zero.
    return from != 0 ? to / from : 1.0;
}

} // namespace

void CanvasController::sideStep(QPointF p)
{
    CRendImage* e = GetSelectedElement();
    if (!e || GetElementSlot(m_selected) >= 0)
        return;
    // The pointer is turned back into the element's unturned frame, so a side follows the pointer
    // along the element's own axes even when it is rotated.
    const QRectF f = sideFrame(*e, m_toolMode, unturned(*e, p));
    const bool horizontal = m_toolMode == TM_SIZE_SIDE1 || m_toolMode == TM_SIZE_SIDE2;
    const double kx = horizontal ? ratio(f.width(), e->m_frameWidth) : 1.0;
    const double ky = horizontal ? 1.0 : ratio(f.height(), e->m_frameHeight);
    previewFrame(*e, f, kx, e->m_rotation, p, false);
    // previewFrame has set both scales to kx, so the vertical one is corrected afterwards.
    m_dragFrame.scaleY = ky;
    showSize(float(f.width()), float(f.height()));
}

void CanvasController::sideRelease(QPointF p, const GridSnap& snap)
{
    CRendImage* e = GetSelectedElement();
    if (!e || GetElementSlot(m_selected) >= 0)
        return;
    QPointF P = unturned(*e, p);
    const bool horizontal = m_toolMode == TM_SIZE_SIDE1 || m_toolMode == TM_SIZE_SIDE2;
    if (snap.on) {
        const double offset = horizontal ? snap.offsetX : snap.offsetY;
        const double v = (horizontal ? P.x() : P.y()) - offset;
        const double n = std::trunc(v / snap.step);
        // Takes the dragged side to the nearest line. With step 10 and offset 7, a pointer at 34
        // gives v 27 and n 2; the 7 left over exceeds half a step, so the side goes to 37.
        const double to =
            v - n * snap.step - snap.step / 2.0 > 0.0001 ? (n + 1) * snap.step + offset : n * snap.step + offset;
        (horizontal ? P.rx() : P.ry()) = to;
    }
    const QRectF f = sideFrame(*e, m_toolMode, P);
    // The old centre must be read before PlaceFrameAboutCentre overwrites the frame.
    const QPointF c = e->FrameCentre();
    PushUndo(true);
    e->m_reRender = 1;
    PlaceFrameAboutCentre(*e, f, c);
}

// Works out the frame for both cornerStep and cornerRelease, so that the result matches the
// preview. Returns false when nothing is selected or a slot holds the element; a true result
// therefore guarantees a selected element to the callers.
bool CanvasController::cornerFrame(QPointF p, QRectF& frame, double& kx, double& ky)
{
    const CRendImage* e = GetSelectedElement();
    if (!e || GetElementSlot(m_selected) >= 0)
        return false;
    const QPointF P = unturned(*e, p);
    const double x = e->m_frameX, y = e->m_frameY, w = e->m_frameWidth, h = e->m_frameHeight;
    const int mode = m_toolMode;
    // The kept corner and the signed extents from it to the pointer.
    const bool dragsLeft = mode == TM_SIZE_CORNER1 || mode == TM_SIZE_CORNER3;
    // By these two flags, corner 1 is top left, 2 top right, 3 bottom left and 4 bottom right, all
    // in the unturned frame.
    const bool dragsTop = mode == TM_SIZE_CORNER1 || mode == TM_SIZE_CORNER2;
    const double keptX = dragsLeft ? x + w : x, keptY = dragsTop ? y + h : y;
    double w2 = dragsLeft ? x + w - P.x() : P.x() - x;
    double h2 = dragsTop ? y + h - P.y() : P.y() - y;
    const auto* shape = dynamic_cast<const CShapeImage*>(e);
    // On an unfilled shape, corners 1 and 4 may go closer than the minimum extent, so a line can
    // become exactly horizontal or vertical.
    const bool lineEnd =
        (mode == TM_SIZE_CORNER1 || mode == TM_SIZE_CORNER4) && e->m_kind == kElementShape && shape && !shape->m_filled;
    if (!lineEnd) {
        if (std::fabs(w2) < kMinExtent)
            w2 = kMinExtent * signOf(w2);
        if (std::fabs(h2) < kMinExtent)
            h2 = kMinExtent * signOf(h2);
    }
    const int kind = e->m_kind;
    if (kind == kElementArtFont || kind == kElementShape || kind == kElementBalloon || kind == kElementCombinedShape) {
        kx = ratio(w2, w);
        ky = ratio(h2, h);
    } else {
        // Other kinds keep their proportions and follow the larger change: a 100 by 50 frame
        // dragged to 150 by 60 has ratios 1.5 and 1.2 and becomes 150 by 75. A negative ratio
        // mirrors both directions.
        const double a = ratio(w2, w), b = ratio(h2, h);
        const double k = std::fabs(b) > std::fabs(a) ? b : a;
        w2 = w * k;
        h2 = h * k;
        kx = ky = k;
    }
    // Measured from the kept corner, so that corner stays in place even after the proportions
    // changed the extents.
    frame = QRectF(dragsLeft ? keptX - w2 : keptX, dragsTop ? keptY - h2 : keptY, w2, h2);
    return true;
}

void CanvasController::cornerStep(QPointF p)
{
    QRectF f;
    double kx = 1, ky = 1;
    if (!cornerFrame(p, f, kx, ky))
        return;
    const CRendImage& e = *GetSelectedElement();
    previewFrame(e, f, kx, e.m_rotation, p, false);
    m_dragFrame.scaleY = ky;
    showSize(float(f.width()), float(f.height()));
}

bool CanvasController::cornerRelease(QPointF p)
{
    QRectF f;
    double kx = 1, ky = 1;
    if (!cornerFrame(p, f, kx, ky))
        return false;
    CRendImage& e = *GetSelectedElement();
    const QPointF c = e.FrameCentre();
    PushUndo(true);
    e.m_reRender = 1;
    PlaceFrameAboutCentre(e, f, c);
    return true;
}

// ------------------------------------------------------------------ rotation

double CanvasController::rotationAt(QPointF p) const
{
    // Needs a selected element; it is used without a test. The result is the new rotation in
    // radians, not degrees.
    const CRendImage* e = GetSelectedElement();
    const QPointF c = e->FrameCentre();
    const double a1 = GetVectorAngleF(float(c.x()), float(c.y()), float(p.x()), float(p.y()));
    const double a0 = GetVectorAngleF(float(c.x()), float(c.y()), float(m_pressPoint.x()), float(m_pressPoint.y()));
    // Adds the turn since the press to the rotation at the start. A press at 10 degrees, a pointer
    // at 40 and a rotation of 350 make 380, which reduces to 20. The truncation keeps the sign, so
    // a negative result gets a full turn added.
    double t = a1 - a0 + e->m_rotation * kPi / 180.0;
    t -= kTwoPi * std::trunc(t / kTwoPi);
    if (t < 0)
        t += kTwoPiDigits;
    return t;
}

// ------------------------------------------------------------------ crop move

QPointF CanvasController::cropShift(QPointF p) const
{
    const CRendImage& e = *GetSelectedElement();
    // Press minus pointer, because the crop moves against the drag: pulling the photo right
    // uncovers what lies to its left. With a crop at 20, a pull of 30 to the right gives -30 and
    // is held at -20, the photo's edge.
    QPointF d = unturned(e, m_pressPoint) - unturned(e, p);
    const double cx = e.m_cropX, cy = e.m_cropY, cw = e.m_cropWidth, ch = e.m_cropHeight;
    if (cx + d.x() < 0)
        d.setX(-cx);
    else if (cx + d.x() + cw > e.m_photoWidth)
        d.setX(e.m_photoWidth - cw - cx);
    if (cy + d.y() < 0)
        d.setY(-cy);
    else if (cy + d.y() + ch > e.m_photoHeight)
        d.setY(e.m_photoHeight - ch - cy);
    return d;
}

void CanvasController::cropStep(QPointF p)
{
    CRendImage* e = GetSelectedElement();
    if (!e || !isPhoto(*e) || m_dragPicture.isNull())
        return;
    const QPointF d = cropShift(p);
    const float f = ZoomFactor();
    // The cut-out keeps its size and only its origin shifts, as the crop move does not touch the
    // element's frame.
    QImage shown = m_dragPicture.copy(QRect(int((e->m_fitX + d.x()) * f), int((e->m_fitY + d.y()) * f),
                                            int(e->m_fitWidth * f), int(e->m_fitHeight * f)));
    decorate(*e, shown, 1);
    // The shown part stands in for the element's picture until the release
    // renders it again.
    e->m_cachedPicture = shown;
    // The rendered area is set to the frame, so that it matches the picture just put in the cache.
    e->m_renderX = e->m_frameX;
    e->m_renderY = e->m_frameY;
    e->m_renderWidth = e->m_frameWidth;
    e->m_renderHeight = e->m_frameHeight;
    previewFrame(*e, frameOf(*e), e->m_legacyScale, e->m_rotation, p, false);
}

void CanvasController::cropRelease(QPointF p)
{
    CRendImage* e = GetSelectedElement();
    // Needs a selected element. Other kinds than photos have no crop to move, so only the drag
    // picture is dropped.
    if (!isPhoto(*e)) {
        m_dragPicture = QImage();
        return;
    }
    const QPointF d = cropShift(p);
    PushUndo(true);
    e->m_reRender = 1;
    // Crop and shown part move by the same amount and so keep their position relative to each
    // other. cropShift must run before these lines, as it measures from the old crop.
    e->m_cropX = float(e->m_cropX + d.x());
    e->m_cropY = float(e->m_cropY + d.y());
    e->m_fitX = float(e->m_fitX + d.x());
    e->m_fitY = float(e->m_fitY + d.y());
    m_dragPicture = QImage();
}

// ------------------------------------------------------------------ adjust handle

void CanvasController::adjustStep(QPointF p)
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    // ApplyHandleDrag takes no arguments; the pointer and the press point, both in the unturned
    // frame, are set for it here.
    e->m_enteredPoints = {unturned(*e, p), unturned(*e, m_pressPoint)};
    e->ApplyHandleDrag();
    const bool artFont = e->m_kind == kElementArtFont;
    if (artFont)
        e->m_reRender = 1;
    bool pictured = false;
    if (isPhoto(*e) && !m_dragPicture.isNull()) {
        const float f = ZoomFactor();
        const double w = e->m_fitWidth * f, h = e->m_fitHeight * f;
        // The absolute values allow for a mirrored part, and the extra unit leaves room for the
        // smoothed edge.
        QImage picture = CRendImage::NewElementPicture(std::fabs(w) + 1, std::fabs(h) + 1);
        if (!picture.isNull()) {
            QPainter g(&picture);
            g.setRenderHint(QPainter::Antialiasing);
            const QRectF box(0, 0, w, h);
            QPainterPath clip = e->OutlinePath(0, 0, float(w), float(h));
            clip.closeSubpath();
            // The photo is clipped to the changed outline, so the preview shows the new shape
            // without rendering the element again.
            CRendImage::ClipWithCombineMode(g, clip, e->m_clipCombineMode, box);
            g.drawImage(box, m_dragPicture);
            g.end();
            e->m_cachedPicture = picture;
            e->m_renderX = e->m_frameX;
            e->m_renderY = e->m_frameY;
            e->m_renderWidth = e->m_frameWidth;
            e->m_renderHeight = e->m_frameHeight;
            pictured = true;
        }
    }
    // Shadow and 3-D effect are left out while the outline follows the pointer.
    CFontstyle* style = !artFont && !e->m_styles.empty() ? e->m_styles[0].get() : nullptr;
    const int shadow = style ? style->m_shadowOn : 0;
    if (style)
        style->m_shadowOn = 0;
    // Saved here and restored at the end of the method. The render or preview in between must see
    // the cleared values, so no return may be added before the restoring lines.
    const double ax = e->m_angleX, ay = e->m_angleY, az = e->m_angleZ, a4 = e->m_angle4;
    e->m_angleX = e->m_angleY = e->m_angleZ = e->m_angle4 = 0;
    // Without a ready picture, a styled element has to be rendered with the page, and an art font
    // always is; the drag frame is then dropped. The rest get the lighter preview.
    if (artFont || (!pictured && !e->m_styles.empty())) {
        e->m_reRender = 1;
        m_dragFrame.valid = false;
        RenderPage(0, 1, 1, 0);
    } else {
        previewFrame(*e, frameOf(*e), 1.0, e->m_rotation, p, false);
    }
    if (style)
        style->m_shadowOn = shadow;
    e->m_angleX = ax;
    e->m_angleY = ay;
    e->m_angleZ = az;
    e->m_angle4 = a4;
}

void CanvasController::adjustRelease(QPointF p)
{
    CRendImage* e = GetSelectedElement();
    // Stores the final points and marks the element without rendering the page; the timer is set
    // for what follows.
    e->m_enteredPoints = {unturned(*e, p), unturned(*e, m_pressPoint)};
    e->m_reRender = 1;
    m_clock->SetTimer(kTimerCaret, 100);
    m_dragPicture = QImage();
}

// ------------------------------------------------------------------ guides, bands

void CanvasController::guideStep(QPointF p)
{
    const IntRect& s = m_albumParam.m_spreadRect;
    const int W = s.right - s.left, H = s.bottom - s.top;
    // Guides move only while the pointer is on the page, measured from its corner. Outside it they
    // stay at the last accepted place, and dragging both at once needs both coordinates in range.
    const bool xOk = p.x() >= 0 && static_cast<int>(p.x()) < W;
    const bool yOk = p.y() >= 0 && static_cast<int>(p.y()) < H;
    bool changed = false;
    if (m_toolMode == TM_DRAG_HGUIDE && yOk) {
        m_guideH = float(p.y());
        changed = true;
    } else if (m_toolMode == TM_DRAG_VGUIDE && xOk) {
        m_guideV = float(p.x());
        changed = true;
    } else if (m_toolMode == TM_DRAG_GUIDES && xOk && yOk) {
        m_guideH = float(p.y());
        m_guideV = float(p.x());
        changed = true;
    }
    if (!changed)
        return;
    m_dragFrame.valid = false;
    RepaintWithSelection(0);
}

void CanvasController::windowSelectRelease(QPointF p)
{
    const QRectF R = band(m_pressPoint, p);
    for (int i = 0; i < static_cast<int>(m_elements.size()); ++i) {
        if (!IsValidElement(i))
            continue;
        CRendImage& e = *m_elements[i];
        // The bounds of the turned frame count, and they must lie wholly inside the window; an
        // element that is only touched is not selected.
        const QRectF B =
            GetRotatedRectBounds(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight, e.m_rotation * kPi / 180.0);
        if (!(R.x() <= B.x() && B.x() + B.width() <= R.x() + R.width() && R.y() <= B.y() &&
              B.y() + B.height() <= R.y() + R.height()))
            continue;
        // An empty text caught by the window is deleted, not selected.
        if (const auto* text = dynamic_cast<const CArtfont*>(&e)) {
            // A text of nothing but blanks, tabs and line breaks counts as empty. A title box cell
            // is spared even then.
            const auto last = text->m_text.find_last_not_of(" \t\r\n");
            if (last == std::string::npos && text->m_cellKind != CArtfont::kTitleBoxCell) {
                e.m_disabled = 1;
                continue;
            }
        }
        // Toggling adds the element, as the press on an empty spot has cleared the list before.
        // The last one caught, which has the highest index, ends up as the selected element.
        SelectElement(i, 1);
        m_selected = i;
    }
}

void CanvasController::zoomWindowRelease(QPointF p)
{
    const QRectF R = band(m_pressPoint, p);
    const float mm = m_albumParam.GetMmPerPixel();
    // The view centre is kept in millimetres, so the middle of the window is converted from page
    // units.
    m_viewCentre = QPointF((R.x() + R.width() / 2) * mm, (R.y() + R.height() / 2) * mm);
    const IntRect& s = m_albumParam.m_spreadRect;
    // A window without width or height asks for the largest zoom.
    const double zx = R.width() > 0 ? (s.right - s.left) / R.width() : 5.0;
    const double zy = R.height() > 0 ? (s.bottom - s.top) / R.height() : 5.0;
    // The smaller ratio lets the whole window fit. On a 1000 by 800 page, a window of 250 by 400
    // gives 4 and 2, so the zoom is 2; it is never more than 5.
    SetCustomZoomFactor(float(std::min({zx, zy, 5.0})));
    if (m_host)
        m_host->OnViewCommand(35149);
}

// ------------------------------------------------------------------ flips

void CanvasController::FlipHorizontal()
{
    flip(true);
}

void CanvasController::FlipVertical()
{
    flip(false);
}

void CanvasController::flip(bool horizontal)
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    e->m_reRender = 1;
    if (mirrorsFrame(*e)) {
        // Mirroring moves the origin to the far edge and negates the extent: 100 with width 50
        // becomes 150 with width -50. The same area stays covered, and a second flip restores the
        // frame.
        float& origin = horizontal ? e->m_frameX : e->m_frameY;
        float& extent = horizontal ? e->m_frameWidth : e->m_frameHeight;
        origin += extent;
        extent = -extent;
    } else {
        // Bit 0 of the flip code flips the picture horizontally, bit 1 vertically.
        e->m_flipState ^= horizontal ? 1 : 2;
        e->m_recentreRequest = 1;
    }
    RenderPage(1, 1, 1, 1);
}

QRectF CanvasController::slotRectOnPage(const CModelArea& slot) const
{
    const IntRect& s = m_albumParam.m_spreadRect;
    // Slots are scaled by the page height alone, so the result is in the same units as element
    // frames.
    return slot.ScaleRect(float(s.bottom - s.top));
}
