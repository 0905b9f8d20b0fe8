/*
 * Free functions for float rectangles, points, angles and device units, with no shared state, so
 * they can be called in any order. Rotation works in polar form: an angle function gives the
 * direction from the centre, the turn is added, and sine and cosine lead back to a point.
 * GetRotatedRectBounds chains the centre, four such rotations and the bounds search in boundsOf,
 * which the other bounds functions also end in.
 */
#include "geometry/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kThreeHalfPi = 3 * kPi / 2;
constexpr double kTiny = 1e-10;
constexpr float kMinBoundsSize = 6.0f;

// Needs at least one point, since points[0] is read before the loop. The least size grows a box to
// the right and down only: the single point (10, 20) gives (10, 20, 6, 6).
QRectF boundsOf(const QPointF* points, int count)
{
    float minX = float(points[0].x()), maxX = minX;
    float minY = float(points[0].y()), maxY = minY;
    for (int i = 1; i < count; ++i) {
        const float x = float(points[i].x()), y = float(points[i].y());
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return QRectF(minX, minY, std::max(maxX - minX, kMinBoundsSize), std::max(maxY - minY, kMinBoundsSize));
}
} // namespace

void NormalizeRectF(QRectF& rect)
{
    float x = float(rect.x()), y = float(rect.y()), w = float(rect.width()), h = float(rect.height());
    // The origin has to move while the width is still negative: x 10 with width -4 becomes x 6
    // with width 4.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    rect = QRectF(x, y, w, h);
}

double GetVectorAngle(float x1, float y1, float x2, float y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // A vertical vector is settled first because the quotient below would divide by zero. Two
    // equal points also land here and give 3π/2, as dy is not above 0.
    if (std::fabs(dx) < kTiny)
        return dy > 0 ? kHalfPi : kThreeHalfPi;
    double a;
    if (dx > kTiny)
        a = std::atan(dy / dx);
    else
        a = kPi - std::atan(dy / double(x1 - x2));
    // The arc tangent is negative for a vector to the right with falling y, so one turn is added:
    // (1, -1) gives -π/4 and then 7π/4.
    if (a < kTiny)
        a += kTwoPi;
    return a;
}

// Only the quotient and its arc tangent are rounded to float; the subtraction from π and the added
// turn stay in double. Results can differ from GetVectorAngle in the last digits, so the two are
// not interchangeable where exact coordinates matter.
double GetVectorAngleF(float x1, float y1, float x2, float y2)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (std::fabs(dx) < kTiny)
        return dy > 0 ? kHalfPi : kThreeHalfPi;
    double a;
    if (dx > kTiny) {
        const float q = float(dy / dx);
        a = float(std::atan(double(q)));
    } else {
        const float q = float(dy / double(x1 - x2));
        a = kPi - float(std::atan(double(q)));
    }
    if (a < kTiny)
        a += kTwoPi;
    return a;
}

QPointF RotatePointAbout(float cx, float cy, double angle, QPointF point)
{
    const float px = float(point.x()), py = float(point.y());
    const float r = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
    // A point on the centre has no direction to turn, so it comes back as it is.
    if (r < kTiny)
        return QPointF(px, py);
    const double a = GetVectorAngleF(cx, cy, px, py) + angle;
    return QPointF(float(cx + r * std::cos(a)), float(cy + r * std::sin(a)));
}

QPointF RotatePointAboutTruncated(float cx, float cy, float px, float py, double angle)
{
    const float r = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
    if (r < 0.00001f)
        return QPointF(px, py);
    const double a = GetVectorAngle(cx, cy, px, py) + angle;
    // Rounding noise of the float radius must not cost a whole unit: an
    // offset that is a whole number but for the noise stays that number.
    const double noise = 1e-5 * std::max(1.0, double(r));
    // The tolerance grows with the radius. At radius 100 it is 0.001, so an offset of 49.9995
    // becomes 50 while 49.99 is cut to 49. Only the offset is made whole; a fraction in the centre
    // survives.
    const auto whole = [noise](double v) {
        const double nearest = std::round(v);
        return std::fabs(v - nearest) < noise ? nearest : std::trunc(v);
    };
    return QPointF(float(cx + whole(r * std::cos(a))), float(cy + whole(r * std::sin(a))));
}

QPointF GetRectCenter(float x, float y, float width, float height)
{
    return QPointF(x + width / 2, y + height / 2);
}

float GetPointDistance(float x1, float y1, float x2, float y2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

QRectF GetQuadBounds(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4)
{
    const QPointF points[4] = {p1, p2, p3, p4};
    return boundsOf(points, 4);
}

QRectF GetPointsBounds(const QPointF* points, int count)
{
    // No points: an empty spot of the least size rather than a read past them.
    if (!points || count <= 0)
        return QRectF(0, 0, kMinBoundsSize, kMinBoundsSize);
    return boundsOf(points, count);
}

QRectF GetPointsBounds(const std::vector<QPointF>& points)
{
    return GetPointsBounds(points.data(), int(points.size()));
}

QRectF GetRotatedRectBounds(float x, float y, float width, float height, double angle)
{
    const QPointF c = GetRectCenter(x, y, width, height);
    const float cx = float(c.x()), cy = float(c.y());
    // The corners may come in any order, as only their extremes count. A 10 x 10 square turned by
    // 45 degrees gives bounds about 14.14 wide and high.
    return GetQuadBounds(RotatePointAbout(cx, cy, angle, QPointF(x, y)),
                         RotatePointAbout(cx, cy, angle, QPointF(x, y + height)),
                         RotatePointAbout(cx, cy, angle, QPointF(x + width, y + height)),
                         RotatePointAbout(cx, cy, angle, QPointF(x + width, y)));
}

QPointF PickResizeAnchor(float insetX, float insetY, const IntRect& visible, float x, float y, float width,
                         float height)
{
    auto inside = [&](float px, float py) {
        // Truncated like the integer point test of a window rectangle.
        const double tx = std::trunc(double(px)), ty = std::trunc(double(py));
        // Truncation goes toward zero, so with a left edge of 0 a point at -0.5 still counts as
        // inside, while -1 does not.
        return tx >= visible.left && tx < visible.right && ty >= visible.top && ty < visible.bottom;
    };
    const QPointF centre = GetRectCenter(x, y, width, height);
    if (inside(float(centre.x()), float(centre.y())))
        return centre;
    // Corners are tried top left, top right, bottom left, bottom right, and the first hit wins.
    // The test is on the corner itself; the inset is applied afterwards.
    if (inside(x, y))
        return QPointF(x + insetX, y + insetY);
    if (inside(x + width, y))
        return QPointF(x + width - insetX, y + insetY);
    if (inside(x, y + height))
        return QPointF(x + insetX, y + height - insetY);
    if (inside(x + width, y + height))
        return QPointF(x + width - insetX, y + height - insetY);
    return centre;
}

int TruncateToDevice(double v)
{
    // The negated comparison also catches NaN, which gives 0. The range is checked before the cast
    // because converting a double that int cannot hold is undefined.
    if (!(v > -1e9))
        return v != v ? 0 : -1000000000;
    return v < 1e9 ? int(v) : 1000000000;
}
