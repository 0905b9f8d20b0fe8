// Comic element editing: the handles it draws, the hit test of its parts,
// the geometry update of a handle drag, the outline adjust-handle drag and
// the choice of the balloon whose text is edited.
#include "elements/composite/CCartoonImage.h"

#include "geometry/CFontElement.h"
#include "geometry/GeometryHelpers.h"
#include "elements/text/CArtfont.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Shows and moves the handles of a comic element's balloons. DrawOutline paints them, HitTestParts
// finds the one under a page point and stores its balloon, index and travel limits in the element,
// and the drag methods later read that state together with the entered points. Balloon geometry is
// kept in local units relative to the element's frame, while entered points are in page units, so
// the code converts between the two and respects mirrored axes. After a drag,
// UpdateBalloonGeometry refits the element's frame around its balloons and shifts their local
// coordinates to match.
constexpr float kHandleBox = 14;
constexpr QRgb kYellowHandle = 0xFFFFFF00;
constexpr QRgb kGreenHandle = 0xFF00FF00;
constexpr QRgb kHandleEdge = 0xFFC8C800;

// Drag codes of the canvas (its tool modes), by the handle they move.
enum DragCode : int {
    // The order matters: UpdateBalloonGeometry tests the whole run as a range and treats codes
    // from kDragBody on as needing a selected balloon.
    kDragSideX0 = 35,
    kDragSideX1 = 36,
    kDragSideY0 = 37,
    kDragSideY1 = 38,
    kDragCornerX0Y0 = 39,
    kDragCornerX1Y0 = 40,
    kDragCornerX0Y1 = 41,
    kDragCornerX1Y1 = 42,
    kDragBody = 43,
    kDragTip = 44,
};

// The picture drawn on a balloon's handle (halfway between its first tip
// and its frame centre): a speech-bubble mark on a yellow square.
const QImage& balloonHandlePicture()
{
    // Painted once on first use; later calls return the same image.
    static const QImage picture = [] {
        QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor::fromRgba(kHandleEdge), 1));
        g.setBrush(QColor::fromRgba(kYellowHandle));
        g.drawRect(QRectF(0.5, 0.5, kHandleBox - 1, kHandleBox - 1));
        g.setBrush(Qt::white);
        g.setPen(QPen(Qt::black, 1));
        g.drawEllipse(QRectF(2.5, 2.5, 9, 6.5));
        g.drawLine(QPointF(5, 8.5), QPointF(4, 11.5));
        return image;
    }();
    return picture;
}

void drawDiamond(QPainter& g, QPointF p, float sx, float sy, QRgb fill)
{
    // The point is the diamond's tip, not its centre: the shape extends 8 units from it along y,
    // upward when the element is mirrored vertically.
    const QPolygonF diamond({p, QPointF(p.x() - 4 * sx, p.y() + 4 * sy), QPointF(p.x(), p.y() + 8 * sy),
                             QPointF(p.x() + 4 * sx, p.y() + 4 * sy)});
    g.setBrush(QColor::fromRgba(fill));
    g.setPen(QPen(QColor::fromRgba(kHandleEdge), 1));
    g.drawPolygon(diamond);
}

// A new width or height is taken only above the minimum balloon size.
void takeSize(float& origin, float& size, float newOrigin, float newSize)
{
    // Origin and size are taken or refused together, so the opposite side stays put when a drag
    // goes too far. Dragging one side past the other gives a negative size and is refused as well.
    if (newSize > CCartoonImage::kMinBalloonSize) {
        origin = newOrigin;
        size = newSize;
    }
}

void dragLowSide(float& origin, float& size, float d)
{
    // Keeps the far edge fixed: origin 10 and size 100 dragged to 30 give origin 30 and size 80,
    // still ending at 110.
    takeSize(origin, size, d, origin + size - d);
}

void dragHighSide(float& origin, float& size, float d)
{
    takeSize(origin, size, origin, d - origin);
}

QPointF firstEnteredPoint(const CCartoonImage& e)
{
    if (e.m_enteredPoints.empty())
        throw std::invalid_argument("no drag point");
    return e.m_enteredPoints.front();
}

} // namespace

void CCartoonImage::DrawOutline(QPainter& g, float x, float y, float w, float h, int withHandles)
{
    if (!withHandles || m_balloons.empty() || m_balloons.front()->m_tips.empty())
        return;
    // A frame of zero width or height gives an infinite or undefined factor, and nothing is drawn
    // then.
    const double kx = double(w) / m_frameWidth, ky = double(h) / m_frameHeight;
    if (!std::isfinite(kx) || !std::isfinite(ky))
        return;
    // Maps the page so that the element's frame falls on the target rectangle: with the frame at
    // 100, 200 wide, and a target at 0, 400 wide, page x 150 lands on 2 * 150 - 200 = 100.
    QTransform toTarget(kx, 0, 0, ky, x - kx * m_frameX, y - ky * m_frameY);
    if (m_matrix)
        toTarget = *m_matrix * toTarget;
    // Just the positions go through the mapping, so handles keep their size whatever the target's
    // scale.
    const auto mapped = [&](QPointF local) { return toTarget.map(LocalToPage(local)); };
    const float sx = SignX(), sy = SignY();

    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < m_balloons.size(); ++i) {
        const CCartoonElement& b = *m_balloons[i];
        if (b.m_outline) {
            std::vector<QPointF> handles, from, to;
            if (b.m_outline->GetAdjustHandles(handles, from, to, b.Frame()))
                for (const QPointF& p : handles)
                    drawDiamond(g, mapped(p), sx, sy, kGreenHandle);
        }
        if (b.m_tips.empty())
            continue;
        const QPointF c = b.FrameCentre();
        QPointF p1, p2;
        // The lead's base runs at a right angle to the line from the centre to the first tip; one
        // of its two ends carries the width handle.
        LeadBasePoints(c, b.m_leadWidth, LeadAngle(c, b.m_tips.front()) + kHalfPi, p1, p2);
        drawDiamond(g, mapped(p2), sx, sy, kYellowHandle);
        const QPointF mid = mapped((b.m_tips.front() + c) / 2);
        g.drawImage(QPointF(mid.x() - kHandleBox / 2, mid.y() - kHandleBox / 2), balloonHandlePicture());
        // A chained balloon's first tip belongs to the chain, not to the user.
        for (size_t k = i == 0 ? 0 : 1; k < b.m_tips.size(); ++k)
            drawDiamond(g, mapped(b.m_tips[k]), sx, sy, kYellowHandle);
    }
    g.restore();
}

// Returns the kind of part hit, and the first balloon in list order with a hit wins. The active
// balloon is stored even where text editing turns the result into no hit.
int CCartoonImage::HitTestParts(float px, float py)
{
    const QPointF local = PageToLocal(QPointF(px, py));
    for (size_t i = 0; i < m_balloons.size(); ++i) {
        const CCartoonElement& b = *m_balloons[i];
        if (!b.m_tips.empty() && m_editState != kEditText) {
            const QPointF mid = LocalToPage((b.m_tips.front() + b.FrameCentre()) / 2);
            const float half = kHandleBox / 2;
            // Tested in page units, because this handle is a square of fixed size around its
            // midpoint.
            if (px >= mid.x() - half && px < mid.x() + half && py >= mid.y() - half && py < mid.y() + half) {
                m_activeOutline = int(i);
                return kHitBalloonHandle;
            }
        }
        std::array<QPointF, 3> handle;
        const int code = HitTestBalloon(b, handle, i == 0, float(local.x()), float(local.y()));
        if (code == kBalloonHitNone)
            continue;
        m_activeOutline = int(i);
        if (code == kHitLeadWidth)
            return m_editState == kEditText ? kBalloonHitNone : kHitLeadWidth;
        // Tip and adjust codes carry the handle's index on top of their base value, so kHitTip + 2
        // means tip 2. The tip range is tested first because its codes would also pass the adjust
        // test.
        if (code >= kHitTip) {
            m_activeHandle = code - kHitTip;
            return kHitTip;
        }
        if (code >= kHitAdjust) {
            m_activeHandle = code - kHitAdjust;
            // Stored in page units, since DragLeadTip compares them with the entered point.
            m_handleStart = LocalToPage(handle[0]);
            m_dragFrom = LocalToPage(handle[1]);
            m_dragTo = LocalToPage(handle[2]);
            return m_editState == kEditText ? kBalloonHitNone : kHitAdjust;
        }
        return code;
    }
    return kBalloonHitNone;
}

// Moves the outline adjust handle that HitTestParts stored: the entered point is held within the
// handle's travel and handed to the outline, which applies it.
void CCartoonImage::DragLeadTip()
{
    CCartoonElement* b = SelectedBalloonOrNull();
    if (!b || !b->m_outline || m_enteredPoints.empty())
        return;
    const float sx = SignX(), sy = SignY();
    QPointF t = m_enteredPoints.front();
    const auto clampAxis = [](double& v, double a, double from, double to, float sign) {
        // An axis without travel keeps the handle's starting coordinate.
        if (std::fabs(to - from) < 1e-10) {
            v = a;
            return;
        }
        // The sign reverses the comparison on a mirrored axis: with travel from 50 to 10 and sign
        // -1, a point at 5 is held at 10 and one at 60 at 50.
        if (sign * (v - from) < 0)
            v = from;
        else if (sign * (v - to) > 0)
            v = to;
    };
    double tx = t.x(), ty = t.y();
    clampAxis(tx, m_handleStart.x(), m_dragFrom.x(), m_dragTo.x(), sx);
    clampAxis(ty, m_handleStart.y(), m_dragFrom.y(), m_dragTo.y(), sy);
    t = QPointF(tx, ty);
    // The balloon's box in page units, with negative sizes on mirrored axes.
    const QRectF target(m_frameX + sx * b->m_x, m_frameY + sy * b->m_y, sx * b->m_width, sy * b->m_height);
    b->m_outline->ApplyAdjust(target, t, m_handleStart, m_activeHandle);
    m_reRender = 1;
}

CArtfont* GetEditedBalloonText(CCartoonImage& e)
{
    return e.IsEditingBalloonText() ? e.EditedBalloonText() : nullptr;
}

// Takes a point in local units. A hit also switches the element to text editing, so this is more
// than a query; a miss returns -1 and leaves the state alone.
int BalloonAtPoint(CCartoonImage& e, float u, float v)
{
    for (size_t i = 0; i < e.m_balloons.size(); ++i) {
        const CCartoonElement& b = *e.m_balloons[i];
        if (u >= b.m_x && u < b.m_x + b.m_width && v >= b.m_y && v < b.m_y + b.m_height) {
            e.m_editState = CCartoonImage::kEditText;
            return int(i);
        }
    }
    return -1;
}

// Applies a drag to the selected balloon, then refits the element. Codes outside the drag range
// skip the first part and just refit.
void UpdateBalloonGeometry(CCartoonImage& e, int code)
{
    if (e.m_balloons.empty())
        return;
    if (code >= kDragSideX0 && code <= kDragTip) {
        const QPointF d = e.PageToLocal(firstEnteredPoint(e));
        const float du = float(d.x()), dv = float(d.y());
        CCartoonElement* b = e.SelectedBalloonOrNull();
        if (!b && code >= kDragBody)
            throw std::invalid_argument("no selected balloon");
        if (b) {
            const bool lowX = code == kDragSideX0 || code == kDragCornerX0Y0 || code == kDragCornerX0Y1;
            const bool highX = code == kDragSideX1 || code == kDragCornerX1Y0 || code == kDragCornerX1Y1;
            const bool lowY = code == kDragSideY0 || code == kDragCornerX0Y0 || code == kDragCornerX1Y0;
            const bool highY = code == kDragSideY1 || code == kDragCornerX0Y1 || code == kDragCornerX1Y1;
            if (lowX)
                dragLowSide(b->m_x, b->m_width, du);
            if (highX)
                dragHighSide(b->m_x, b->m_width, du);
            if (lowY)
                dragLowSide(b->m_y, b->m_height, dv);
            if (highY)
                dragHighSide(b->m_y, b->m_height, dv);
            if (code == kDragBody) {
                if (e.m_enteredPoints.size() < 2)
                    throw std::invalid_argument("no previous drag point");
                const QPointF step = e.m_enteredPoints[0] - e.m_enteredPoints[1];
                // A body drag adds the step between two entered points, with its sign turned for
                // mirrored axes. The tips are not moved, so the lead stretches.
                b->m_x += e.SignX() * float(step.x());
                b->m_y += e.SignY() * float(step.y());
            }
            if (code == kDragTip)
                b->SetTip(e.m_activeHandle, du, dv);
        }
    }

    // The element's box fits all balloons again; their local geometry moves
    // so that the union starts at (0, 0) and nothing moves on the page.
    QRectF u = GetBalloonBounds(*e.m_balloons.front());
    for (const auto& b : e.m_balloons) {
        const QRectF r = GetBalloonBounds(*b);
        // Built from the edges because QRectF's own union ignores null rectangles.
        u.setCoords(std::min(u.left(), r.left()), std::min(u.top(), r.top()), std::max(u.right(), r.right()),
                    std::max(u.bottom(), r.bottom()));
    }
    const float sx = e.SignX(), sy = e.SignY();
    // Page position of the union: with sx = -1, a frame at 300 and u from -10, 220 wide, x is 310
    // and w is -220, covering 90 to 310.
    const float x = e.m_frameX + sx * float(u.x()), y = e.m_frameY + sy * float(u.y());
    const float w = sx * float(u.width()), h = sy * float(u.height());
    e.m_cropX = x;
    e.m_cropY = y;
    e.m_cropWidth = float(u.width());
    e.m_cropHeight = float(u.height());
    e.m_legacyScale = 1.0f;
    // Has to be read before the frame changes, because the turn is about the old centre.
    const QPointF c = e.FrameCentre();
    // An unturned element takes the box as it is, free of the turn's float noise.
    const QRectF turned = e.m_rotation == 0 ? QRectF(x, y, w, h).normalized()
                                            : e.RotateRectAboutPoint(x, y, w, h, float(c.x()), float(c.y()));
    // The box keeps its mirroring: a mirrored axis starts at the far edge.
    e.m_frameX = float(sx < 0 ? turned.right() : turned.x());
    e.m_frameY = float(sy < 0 ? turned.bottom() : turned.y());
    e.m_frameWidth = sx * float(turned.width());
    e.m_frameHeight = sy * float(turned.height());
    for (auto& b : e.m_balloons) {
        // Undoes the frame's shift: in the example above a balloon at local 0 moves to 10, and 310
        // - 10 is still page x 300.
        b->m_x -= float(u.x());
        b->m_y -= float(u.y());
        for (QPointF& t : b->m_tips)
            t -= u.topLeft();
    }
}
