// CanvasController: what lies under a point of the canvas: client and page
// points, the part of an element, the topmost element, the template slot,
// the cursor and the drag a press starts.
#include "canvas/CanvasController.h"

#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "elements/composite/CCartoonImage.h"
#include "geometry/GeometryHelpers.h"
#include "elements/text/CArtfont.h"

#include <QPolygon>

#include <cmath>

namespace {

// The box is half open: the left and top edges count, the right and bottom ones do not. A zero or
// negative width or height matches nothing, and the body test below relies on that for very small
// frames.
[[nodiscard]] bool inBox(QPointF p, double bx, double by, double bw, double bh)
{
    return bx <= p.x() && p.x() < bx + bw && by <= p.y() && p.y() < by + bh;
}

[[nodiscard]] bool near(double a, double b, double t)
{
    return std::fabs(a - b) < t;
}

// The line of a thin shape from (x, y) to (x1, y1) passes near q: between
// its ends and through the square of half side 4 around q.
[[nodiscard]] bool onThinLine(float x, float y, float x1, float y1, QPointF q)
{
    // A and B are the two ends' distances from q along one diagonal, C and D along the other.
    // Opposite signs on either diagonal put q between the ends, whatever the line's direction. For
    // (0,0) to (100,0) and q (50,2), A is -52 and B is 48, so q is between.
    const double qx = q.x(), qy = q.y();
    const double A = (x - qx) + (y - qy), B = (x1 - qx) + (y1 - qy);
    const double C = (qx - x) - (qy - y), D = (qx - x1) - (qy - y1);
    const bool between = A * B < -1e-7 || C * D < -1e-8;
    bool onLine;
    if (std::fabs(x - x1) > 1e-7) {
        // Each e is how far a corner of the square lies above or below the line. Opposite corners
        // with opposite signs mean the line cuts that diagonal: in the same example e1 is 6 and e2
        // is -2, a hit.
        const double k = (y - y1) / double(x - x1);
        const double e1 = (qy + 4 - y) - k * (qx + 4 - x), e2 = (qy - 4 - y) - k * (qx - 4 - x);
        const double e3 = (qy - 4 - y) - k * (qx + 4 - x), e4 = (qy + 4 - y) - k * (qx - 4 - x);
        onLine = e1 * e2 < -1e-7 || e3 * e4 < -1e-7;
    } else {
        // A vertical line has no slope, so only the distance in x counts; the product is negative
        // when it is under 4.
        onLine = (qx + 4 - x) * (qx - 4 - x) < -1e-7;
    }
    return between && onLine;
}

} // namespace

QPointF CanvasController::ClientToPage(QPoint client) const
{
    // The scroll position counts only from zoom index 2 up. PageToClient must keep the same rule,
    // or the two stop being inverses.
    const QPoint s = m_zoomIndex >= 2 ? m_scrollPos : QPoint(0, 0);
    const float f = ZoomFactor();
    const IntRect& page = m_albumParam.m_spreadRect;
    // With zoom factor 2, page.left 10 and scroll 30, client x 100 becomes (100 + 30 - 10) / 2 =
    // 60.
    return QPointF((client.x() + s.x() - page.left) / double(f), (client.y() + s.y() - page.top) / double(f));
}

QPoint CanvasController::PageToClient(QPointF p) const
{
    const QPoint s = m_zoomIndex >= 2 ? m_scrollPos : QPoint(0, 0);
    const float f = ZoomFactor();
    const IntRect& page = m_albumParam.m_spreadRect;
    // The cast cuts the fraction off towards zero, so a trip from page to client and back can
    // shift a point by less than one client pixel.
    return QPoint(static_cast<int>(f * p.x() + page.left - s.x()), static_cast<int>(f * p.y() + page.top - s.y()));
}

// Returns the first part that matches, so the order of the tests is their priority: small handles
// come before the body they overlap. The frame may have a negative width or height, and the X0,
// X1, Y0 and Y1 codes name the frame's own ends, not left and right on the screen.
int CanvasController::HitTestElement(CRendImage& e, float f, bool selected, bool node, float cx, float cy, float x,
                                     float y, float w, float h, double angle, QPointF p)
{
    // Dividing by the zoom factor keeps the tolerances at 3 and 4 screen pixels: at factor 2 they
    // are 1.5 and 2 page units.
    const double l = 3.0 / f, t = 4.0 / f;
    QPointF q = p;
    e.UnrotatePoint(q);
    const QPointF q2 = RotatePointAbout(cx, cy, -angle * kPi / 180.0, p);
    const float x1 = x + w, y1 = y + h;

    // A zero height has no sign to divide out, so it has no rotate handle. The handle sits 20
    // screen pixels outside the edge at y: with h -50, y 100 and f 1 its centre is at 120, beyond
    // the frame's lower edge.
    if (h != 0.0f) {
        const double s = h / std::fabs(h);
        if (inBox(q, x + w / 2 - l, y - s * 20 / f - l, 2 * l, 2 * l))
            return HIT_ROTATE_HANDLE;
    }
    // The balloon parts of a comic element, unless a balloon drag runs.
    if (e.m_kind == kElementBalloon && !IsBalloonMode(m_toolMode)) {
        if (auto* comic = dynamic_cast<CCartoonImage*>(&e)) {
            const int part = comic->HitTestParts(float(q.x()), float(q.y()));
            if (part != -1)
                return part;
        }
    }
    if (m_toolMode != TM_ADJUST_HANDLE && e.HitTestHandle(float(q.x()), float(q.y())))
        return HIT_ADJUST_HANDLE;
    if (m_glyphEditing && selected && e.m_kind == kElementArtFont) {
        if (auto* art = dynamic_cast<CArtfont*>(&e)) {
            const int glyph = art->HitTestGlyphNodes(node, m_pressed == 0, float(q.x()), float(q.y()));
            if (glyph == 1)
                return HIT_GLYPH_NODE;
            if (glyph == 2)
                return HIT_GLYPH_BODY;
        }
    }

    // R is the frame with positive extents. x, y, x1 and y1 stay as they were, because the corner
    // codes depend on which end is which.
    QRectF R(x, y, w, h);
    NormalizeRectF(R);
    // A thin shape is tested as a line with two ends. The inset body box at the end could not
    // catch it: a height of 4 at zoom 1 leaves 4 - 6 = -2, which matches nothing.
    if (e.m_kind == kElementShape && (R.width() < 12 || R.height() < 12)) {
        if (near(x, q2.x(), t) && near(y, q2.y(), t))
            return HIT_CORNER_X0Y0;
        if (near(x1, q2.x(), t) && near(y1, q2.y(), t))
            return HIT_CORNER_X1Y1;
        return onThinLine(x, y, x1, y1, q2) ? HIT_BODY : HIT_NONE;
    }
    if (near(x, q2.x(), t) && near(y, q2.y(), t))
        return HIT_CORNER_X0Y0;
    if (near(x1, q2.x(), t) && near(y1, q2.y(), t))
        return HIT_CORNER_X1Y1;
    if (near(x, q2.x(), t) && near(y1, q2.y(), t))
        return HIT_CORNER_X0Y1;
    if (near(x1, q2.x(), t) && near(y, q2.y(), t))
        return HIT_CORNER_X1Y0;

    const double rx = R.x(), ry = R.y(), rw = R.width(), rh = R.height();
    const double mx = rx + rw / 2, my = ry + rh / 2;
    auto handle = [&](double px, double py) { return inBox(q, px - l, py - l, 2 * l, 2 * l); };
    // R has lost the sign, so w brings it back: with x 100 and w -40 the left edge at 60 is the
    // frame's x1, and the hit is HIT_SIDE_X1.
    if (handle(rx, my))
        return w > 0 ? HIT_SIDE_X0 : HIT_SIDE_X1;
    if (handle(rx + rw, my))
        return w > 0 ? HIT_SIDE_X1 : HIT_SIDE_X0;
    if (handle(mx, ry + rh))
        return h > 0 ? HIT_SIDE_Y1 : HIT_SIDE_Y0;
    if (handle(mx, ry))
        return h > 0 ? HIT_SIDE_Y0 : HIT_SIDE_Y1;

    if (e.m_kind == kElementPhoto && near(mx, p.x(), t) && near(my, p.y(), t))
        return HIT_CROP_CENTRE;

    // The border strip reaches 4 screen pixels inwards while the body begins 3 in, so the two
    // overlap. Testing the border first gives it that pixel.
    if (e.m_kind == kElementArtFont || e.m_kind == kElementCalendar) {
        const bool acrossY = ry < q2.y() && q2.y() < ry + rh;
        const bool acrossX = rx < q2.x() && q2.x() < rx + rw;
        if ((near(rx, q2.x(), t) && acrossY) || (near(rx + rw, q2.x(), t) && acrossY) ||
            (near(ry, q2.y(), t) && acrossX) || (near(ry + rh, q2.y(), t) && acrossX))
            return HIT_TEXT_BORDER;
    }
    return inBox(q2, rx + l, ry + l, rw - 2 * l, rh - 2 * l) ? HIT_BODY : HIT_NONE;
}

// The index must name an existing element, since it is dereferenced unchecked; the callers here
// test for that first.
int CanvasController::HitTestAt(int index, QPointF p, bool node)
{
    CRendImage& e = *m_elements[index];
    const QPointF c = e.FrameCentre();
    return HitTestElement(e, ZoomFactor(), index == m_selected, node, float(c.x()), float(c.y()), e.m_frameX,
                          e.m_frameY, e.m_frameWidth, e.m_frameHeight, e.m_rotation, p);
}

int CanvasController::ElementAtPoint(int exclude, QPointF p)
{
    const int n = static_cast<int>(m_elements.size());
    // The z-order runs from bottom to top, so walking it backwards meets the topmost element
    // first. An entry of uint32_t(-1) is empty, and disabled elements stay in the list but cannot
    // be hit.
    for (auto it = m_zOrder.rbegin(); it != m_zOrder.rend(); ++it) {
        const int index = static_cast<int>(*it);
        if (*it == uint32_t(-1) || index >= n || index == exclude)
            continue;
        const CRendImage* e = m_elements[index].get();
        if (!e || e->m_disabled)
            continue;
        if (HitTestAt(index, p, false) != HIT_NONE)
            return index;
    }
    return -1;
}

int CanvasController::SlotAtPoint(int px, int py) const
{
    // Slots are stored in millimetres and divided by millimetres per pixel: at 0.25 a slot at 20
    // mm starts at pixel 80. px and py must be in those same pixels.
    const float s = m_albumParam.GetMmPerPixel();
    int found = -1, best = -1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const CModelArea* slot = m_slots[i].get();
        if (!slot || slot->m_disabled)
            continue;
        const float x = slot->m_x / s, y = slot->m_y / s, w = slot->m_width / s, h = slot->m_height / s;
        const float cx = (slot->m_x + slot->m_width / 2) / s, cy = (slot->m_y + slot->m_height / 2) / s;
        const double a = slot->m_rotation * kPi / 180.0;
        QPolygon polygon;
        // The corners are turned about the slot's centre and the point is left as it is. They are
        // listed in order round the outline; another order would make the polygon cross itself.
        for (const QPointF& corner : {QPointF(x, y), QPointF(x, y + h), QPointF(x + w, y + h), QPointF(x + w, y)}) {
            const QPointF turned = RotatePointAbout(cx, cy, a, corner);
            polygon << QPoint(static_cast<int>(turned.x()), static_cast<int>(turned.y()));
        }
        const int layer = SlotLayer(*slot);
        // Only a strictly higher layer replaces the slot found so far, so among equal layers the
        // first in m_slots wins. A layer below 0 is never taken.
        if (layer > best && polygon.containsPoint(QPoint(px, py), Qt::OddEvenFill)) {
            best = layer;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int CanvasController::CursorKindAt(QPointF p)
{
    const float f = ZoomFactor();
    // The guides are tested before the elements, so a guide crossing an element shows its own
    // cursor.
    if (Env().m_useGrid) {
        const double t = 4.0 / f;
        const bool v = near(m_guideV, p.x(), t), h = near(m_guideH, p.y(), t);
        if (v && h)
            return CK_GRAB;
        if (v)
            return CK_SIZE_WE;
        if (h)
            return CK_SIZE_NS;
    }
    const int n = static_cast<int>(m_elements.size());
    for (auto it = m_zOrder.rbegin(); it != m_zOrder.rend(); ++it) {
        const int index = static_cast<int>(*it);
        if (*it == uint32_t(-1) || index >= n || !m_elements[index] || m_elements[index]->m_disabled)
            continue;
        const int code = HitTestAt(index, p, false);
        // A code without a case here does not end the search; the next element down is asked.
        switch (code) {
        case 1:
        case 2:
        case 101:
        case 102:
            return CK_SIZE_WE;
        case 3:
        case 4:
        case 103:
        case 104:
            return CK_SIZE_NS;
        case 9:
            return CK_ROTATE;
        case 7:
        case 16:
        case 109:
            return CK_GRAB;
        case 8:
        case 15:
        case 99:
        case 100:
        case 110:
        case 1200:
            return CK_NODE;
        case 10:
        case 11:
        case 12:
        case 13:
        case 105:
        case 106:
        case 107:
        case 108:
            return CK_SIZE_DIAGONAL;
        case 14:
            return CK_MOVE;
        case 6: {
            const int kind = m_elements[index]->m_kind;
            // The text cursor appears only over the element now being typed into; other texts show
            // the move cursor.
            const bool typing = (kind == kElementArtFont || kind == kElementBalloon || kind == kElementCalendar) &&
                                index == m_editElement && m_editState == 1;
            return typing ? CK_TEXT : CK_MOVE;
        }
        default:
            break;
        }
    }
    return CK_NONE;
}

int CanvasController::DragOperationAt(QPointF p)
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return -1;
    // Cleared before the hit test, so that no handle number is left over from an earlier press.
    e->m_activeHandle = -1;
    const int code = HitTestAt(m_selected, p, true);
    if (CCartoonImage* comic = SelectedCartoon()) {
        comic->m_editState = CCartoonImage::kEditNone;
        // Codes from kHitLeadWidth up belong to the comic's own parts. Lower ones fall through to
        // the switch and act as on any other element.
        if (code >= kHitLeadWidth)
            return BalloonDragMode(*comic, code);
    }
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
        // The four side modes must follow one another in the order of codes 1 to 4: code 3 gives
        // TM_SIZE_SIDE1 + 2. The corner modes below depend on the same for codes 10 to 13.
        return TM_SIZE_SIDE1 + (code - 1);
    case 6:
    case 14:
        return TM_MOVE;
    case 7:
        return e->m_kind == kElementPhoto ? TM_MOVE_IN_CROP : TM_MOVE;
    case 8:
        return TM_ADJUST_HANDLE;
    case 9:
        return TM_ROTATE;
    case 10:
    case 11:
    case 12:
    case 13:
        return TM_SIZE_CORNER1 + (code - 10);
    case 15:
        return m_glyphEditing ? TM_GLYPH_NODE : -1;
    case 16:
        return m_glyphEditing ? TM_GLYPH_MOVE : -1;
    default:
        return -1;
    }
}
