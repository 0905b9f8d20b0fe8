/*
 * Small, stateless helpers that put rectangles, directions and point sets into a form other
 * geometry code can use without special cases.
 */
#include "elements/outlines/OutlineGeometry.h"

#include <algorithm>
#include <cmath>

namespace outline_geometry {

QRectF NormalizeRectF(const QRectF& r)
{
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // A negative width means x is the right edge: x = 10, w = -4 becomes x = 6, w = 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return QRectF(x, y, w, h);
}

double GetVectorAngle(float x1, float y1, float x2, float y2)
{
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    // Vertical directions are handled apart to avoid dividing by zero. Two equal points also end
    // here and give three quarters of a turn.
    if (std::abs(dx) < 1e-10)
        return dy > 0 ? 1.570796326795 : 4.7123889803850005;
    double a;
    if (dx > 1e-10)
        a = std::atan(dy / dx);
    else
        a = 3.14159265359 - std::atan(dy / (double(x1) - x2));
    // The result lies above 0 and up to a full turn, so a vector pointing along positive x gives 2
    // pi, not 0.
    if (a < 1e-10)
        a += 6.28318530718;
    return a;
}

QRectF GetPointsBounds(const std::vector<QPointF>& points)
{
    if (points.empty())
        return QRectF(0, 0, 6, 6);
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // Each side is at least 6, so a single point or a straight line still has an area.
    return QRectF(minX, minY, std::max(maxX - minX, 6.0), std::max(maxY - minY, 6.0));
}

} // namespace outline_geometry
