/*
 * Computes the polygons, rectangles and angle of one page-turn frame from the fold distance d,
 * without drawing. Advance moves d on by a tick; Frame turns it into a triangle while the fold
 * line meets the side edge, a quadrilateral once it reaches the top edge, and a full half at d =
 * H. The backward branch mirrors the forward one with the halves swapped.
 */
#include "app/PageFold.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265359;

// QRect::right() is x + width - 1, one short of the exclusive edge needed here.
int rightOf(const QRect& r)
{
    return r.x() + r.width();
}

int bottomOf(const QRect& r)
{
    return r.y() + r.height();
}

} // namespace

namespace PageFold {

int Advance(int d, int speed, int H)
{
    return std::min(H, d + 2 * speed);
}

FoldFrame Frame(int d, int H, int h, QRect L, QRect R, bool forward)
{
    FoldFrame f;
    const bool whole = d >= H;
    f.theta = 45.0 * d / std::max(H, 1) + 45.0;
    const double t = std::tan(f.theta * kPi / 180.0);
    // The angle runs from 45 to 90 degrees, where the tangent has no usable value, so X is then
    // set to h. With H 400, h 300 and d 100, theta is 56.25 and X 149, a triangle; at d 200, theta
    // is 67.5 and X 482, past the top, so k becomes 124.
    f.X = whole ? h : int(std::trunc(t * d));
    const bool quad = f.X >= h && !whole;
    if (quad)
        f.k = int(std::trunc(h / t));
    const double dd = d, hh = h, HH = H, k = f.k, X = f.X;
    if (forward) {
        f.foldPoint = QPointF(rightOf(R) - d, bottomOf(R));
        f.rotation = 180.0 - 2.0 * f.theta;
        if (whole)
            f.flap = QPolygonF({{0, 0}, {-HH, 0}, {-HH, -hh}, {0, -hh}});
        else if (!quad)
            f.flap = QPolygonF({{-dd, 0}, {-dd, -X}, {0, 0}});
        else
            f.flap = QPolygonF({{0, 0}, {-dd, 0}, {-dd, -hh}, {-k, -hh}});
        f.flapSource = QRect(0, 0, H, h);
        // Starting at -d lines up the picture's left edge with the flap's, so a growing flap
        // uncovers more of the same page.
        f.flapTarget = QRectF(-dd, -hh, L.width(), L.height());
        const double rr = rightOf(R), rb = bottomOf(R), rt = R.y();
        if (whole)
            f.revealed = QPolygonF(QRectF(R));
        else if (!quad)
            f.revealed = QPolygonF({{rr - dd, rb}, {rr, rb - X}, {rr, rb}});
        else
            f.revealed = QPolygonF({{rr - dd, rb}, {rr - dd + k, rt}, {rr, rt}, {rr, rb}});
        f.revealedSource = QRect(H, 0, H, h);
        f.revealedTarget = R;
    } else {
        f.foldPoint = QPointF(L.x() + d, bottomOf(L));
        f.rotation = 2.0 * f.theta - 180.0;
        if (whole)
            f.flap = QPolygonF({{0, 0}, {HH, 0}, {HH, -hh}, {0, -hh}});
        else if (!quad)
            f.flap = QPolygonF({{0, 0}, {dd, 0}, {dd, -X}});
        else
            f.flap = QPolygonF({{0, 0}, {dd, 0}, {dd, -hh}, {k, -hh}});
        f.flapSource = QRect(H, 0, H, h);
        f.flapTarget = QRectF(dd - HH, -hh, R.width(), R.height());
        const double ll = L.x(), lb = bottomOf(L), lt = L.y();
        if (whole)
            f.revealed = QPolygonF(QRectF(L));
        else if (!quad)
            f.revealed = QPolygonF({{ll, lb}, {ll + dd, lb}, {ll, lb - X}});
        else
            f.revealed = QPolygonF({{ll, lb}, {ll + dd, lb}, {ll + dd - k, lt}, {ll, lt}});
        f.revealedSource = QRect(0, 0, H, h);
        f.revealedTarget = L;
    }
    return f;
}

} // namespace PageFold
