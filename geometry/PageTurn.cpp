/*
 * Works out and paints the frames of a turning page. Advance yields the next progress, At turns
 * that into clip polygons, picture rectangles and a rotation, and Draw paints them from one
 * picture of the whole spread. At depends on its arguments alone, so a frame can be built for any
 * progress without the ones before it. The two directions are mirror images of each other.
 */
#include "geometry/PageTurn.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The rectangle's four corners, its right and bottom edges included.
QPolygon corners(int x, int y, int w, int h)
{
    QPolygon p;
    p << QPoint(x, y) << QPoint(x + w, y) << QPoint(x + w, y + h) << QPoint(x, y + h);
    return p;
}

} // namespace

int PageTurnFrame::Advance(int progress, int speed, int halfWidth)
{
    // A speed below 1 still moves one pixel, so the turn always ends. The cap makes the final step
    // land exactly on the half width, which At takes as the last frame.
    return std::min(progress + std::max(speed, 1), halfWidth);
}

PageTurnFrame PageTurnFrame::At(int direction, int e, int d, int h, int left, int top)
{
    PageTurnFrame f;
    // d must not be negative, as std::clamp needs its bounds in order.
    e = std::clamp(e, 0, d);
    f.progress = e;
    f.last = e >= d;
    // With d = 100 and e = 50 the fold stands at 67.5 degrees. A width of 0 goes straight to 90
    // and avoids the division.
    f.foldAngle = d > 0 ? 45.0 + 45.0 * e / d : 90.0;
    const double t = std::tan(f.foldAngle * M_PI / 180.0);
    f.foldHeight = f.last ? h : int(std::trunc(t * e));
    // Where the fold meets the top edge, from the pivot.
    const int o = f.last ? 0 : int(std::trunc(h / t));
    const int L = left, T = top, R = left + 2 * d, B = top + h;
    // While the fold meets the outer edge below the top, the pieces are triangles. With d = 100, h
    // = 300 and e = 80 the fold height would be 505, so the fold crosses the top edge instead, o =
    // 47 from the pivot, and the pieces have four corners.
    const bool triangle = !f.last && f.foldHeight < h;
    const QRect leftHalf(L, T, d, h), rightHalf(L + d, T, d, h);
    if (direction == 1) {
        f.pivot = QPoint(L + e, B);
        f.revealedTarget = leftHalf;
        f.revealedSource = QRect(0, 0, d, h);
        if (f.last)
            f.revealed = corners(L, T, d, h);
        else if (triangle)
            f.revealed << QPoint(L, B) << QPoint(L + e, B) << QPoint(L, B - f.foldHeight);
        else
            f.revealed << QPoint(L, B) << QPoint(L + e, B) << QPoint(L + e - o, T) << QPoint(L, T);
        if (f.last)
            f.flap = corners(0, -h, d, h);
        else if (triangle)
            f.flap << QPoint(0, 0) << QPoint(e, 0) << QPoint(e, -f.foldHeight);
        else
            f.flap << QPoint(0, 0) << QPoint(e, 0) << QPoint(e, -h) << QPoint(o, -h);
        // The leaf is mirrored at the fold, hence twice its angle: 67.5 degrees gives -45, and the
        // last frame gives 0, so the leaf lies upright.
        f.rotation = 2 * f.foldAngle - 180;
        f.flapSource = QRect(d, 0, d, h);
        f.flapTarget = QRect(e - d, -h, d, h);
    } else {
        f.pivot = QPoint(R - e, B);
        f.revealedTarget = rightHalf;
        f.revealedSource = QRect(d, 0, d, h);
        if (f.last)
            f.revealed = corners(L + d, T, d, h);
        else if (triangle)
            f.revealed << QPoint(R - e, B) << QPoint(R, B - f.foldHeight) << QPoint(R, B);
        else
            f.revealed << QPoint(R - e, B) << QPoint(R - e + o, T) << QPoint(R, T) << QPoint(R, B);
        if (f.last)
            f.flap = corners(-d, -h, d, h);
        else if (triangle)
            f.flap << QPoint(-e, 0) << QPoint(-e, -f.foldHeight) << QPoint(0, 0);
        else
            f.flap << QPoint(0, 0) << QPoint(-e, 0) << QPoint(-e, -h) << QPoint(-o, -h);
        f.rotation = 180 - 2 * f.foldAngle;
        f.flapSource = QRect(0, 0, d, h);
        f.flapTarget = QRect(-e, -h, d, h);
    }
    return f;
}

void PageTurnFrame::Draw(QPainter& g, const QImage& source) const
{
    g.save();
    QPainterPath uncovered;
    uncovered.addPolygon(revealed);
    // Intersecting keeps the clip the caller has set; replacing it could paint outside the spread.
    g.setClipPath(uncovered, Qt::IntersectClip);
    g.drawImage(revealedTarget, source, revealedSource);
    g.restore();
    g.save();
    // The move comes before the turn so that the leaf turns about the pivot, the origin of the
    // flap's coordinates. It is drawn second to lie over the uncovered part.
    g.translate(pivot);
    g.rotate(rotation);
    QPainterPath leaf;
    leaf.addPolygon(flap);
    g.setClipPath(leaf, Qt::IntersectClip);
    g.drawImage(flapTarget, source, flapSource);
    g.restore();
}
