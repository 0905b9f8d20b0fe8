#pragma once

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <vector>

// An integer rectangle given by its edges; the right and bottom edges are
// outside it.
struct IntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    [[nodiscard]] bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const IntRect&) const = default;
};

// The program's π, with the digits its stored geometry was computed with.
inline constexpr double kPi = 3.14159265359;
inline constexpr double kHalfPi = kPi / 2;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kDegToRad = kPi / 180.0;

// Geometry of page elements. Coordinates are page units held as floats (the
// Qt types carry them); angles are radians unless a name says otherwise.
// Results are computed in single precision where stored geometry is float.

// A coordinate truncated toward zero to a whole device unit; damaged
// geometry (not finite, or beyond the device's range) is held at the ends.
int TruncateToDevice(double v);

// Width and height made positive; a negative size moves the origin first.
void NormalizeRectF(QRectF& rect);

// Angle of the vector from (x1, y1) to (x2, y2) in (1e-10, 2π + 1e-10]:
// a vector along +x gives 2π, not 0.
double GetVectorAngle(float x1, float y1, float x2, float y2);
// The same with the quotient and its arc tangent rounded to float.
double GetVectorAngleF(float x1, float y1, float x2, float y2);

// The point rotated by angle about the centre.
QPointF RotatePointAbout(float cx, float cy, double angle, QPointF point);
// The same with the offsets from the centre truncated to whole units (an
// offset within float noise of a whole number is that number).
QPointF RotatePointAboutTruncated(float cx, float cy, float px, float py, double angle);

QPointF GetRectCenter(float x, float y, float width, float height);
float GetPointDistance(float x1, float y1, float x2, float y2);

// Bounds of points; width and height at least 6.
QRectF GetQuadBounds(const QPointF& p1, const QPointF& p2, const QPointF& p3, const QPointF& p4);
QRectF GetPointsBounds(const QPointF* points, int count);
QRectF GetPointsBounds(const std::vector<QPointF>& points);
// Bounds of the rectangle rotated by angle about its centre.
QRectF GetRotatedRectBounds(float x, float y, float width, float height, double angle);

// The point that stays fixed when a photo is resized to a print size: its
// centre when visible, else the first visible corner moved inward by the
// inset, else the centre.
QPointF PickResizeAnchor(float insetX, float insetY, const IntRect& visible, float x, float y, float width,
                         float height);
