/*
 * Pins the numeric results of the free geometry functions: the angle from one point to another,
 * turning a point about a centre with or without dropping fractions, bounding boxes, and the point
 * that stays fixed during a resize. Results that are constants or whole numbers are compared
 * exactly, while those that pass through trigonometry or float rounding get a tolerance. Tables of
 * cases carry a trace, so a failure names its row.
 */
#include "geometry/GeometryHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265359;

// The angle grows from the positive x axis toward positive y and lies in (0, 2 pi]: a point
// straight along positive x gives 2 pi, not 0. Two equal points have no direction and give the
// value of the negative y axis, 3 pi / 2.
TEST(GeometryHelpers, VectorAngleAtTheAxesAndDiagonals)
{
    struct Case {
        float x2, y2;
        double want;
    };
    const Case cases[] = {
        {0, 5, 1.570796326795},       {0, -5, 4.7123889803850005}, {5, 0, 6.28318530718},
        {-5, 0, kPi},                 {5, -5, 7 * kPi / 4},        {5, 5, kPi / 4},
        {-5, 5, 3 * kPi / 4},         {-5, -5, 5 * kPi / 4},       {0, 0, 4.7123889803850005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x2 << ',' << c.y2);
        EXPECT_NEAR(GetVectorAngle(0, 0, c.x2, c.y2), c.want, 1e-9);
        EXPECT_NEAR(GetVectorAngleF(0, 0, c.x2, c.y2), c.want, 1e-6);
    }
    // Exact constants on the axes.
    EXPECT_EQ(GetVectorAngle(1, 1, 1, 9), 1.570796326795);
    EXPECT_EQ(GetVectorAngle(1, 1, 1, -9), 4.7123889803850005);
    EXPECT_EQ(GetVectorAngle(1, 1, 9, 1), 6.28318530718);
    EXPECT_EQ(GetVectorAngle(1, 1, -9, 1), 3.14159265359);
}

// The ratio 1/3 is rounded to float before the arctangent and the result is rounded again, so the
// two versions of the function differ in the low digits.
TEST(GeometryHelpers, VectorAngleFRoundsToFloat)
{
    const double angle = GetVectorAngleF(0, 0, 3, 1);
    EXPECT_EQ(angle, double(float(std::atan(double(float(1.0 / 3.0))))));
    EXPECT_NE(angle, GetVectorAngle(0, 0, 3, 1));
}

TEST(GeometryHelpers, RotatePointAbout)
{
    const QPointF same = RotatePointAbout(4, 5, 1.0, QPointF(4, 5));
    EXPECT_EQ(same, QPointF(4, 5));
    const QPointF p = RotatePointAbout(0, 0, kPi / 2, QPointF(10, 0));
    EXPECT_NEAR(p.x(), 0.0, 1e-5);
    EXPECT_NEAR(p.y(), 10.0, 1e-5);
    const QPointF q = RotatePointAbout(10, 10, kPi, QPointF(15, 10));
    EXPECT_NEAR(q.x(), 5.0, 1e-5);
    EXPECT_NEAR(q.y(), 10.0, 1e-5);
}

TEST(GeometryHelpers, RotatePointAboutTruncatedDropsFractions)
{
    // 10 rotated by 30 degrees: offsets 8.66 and 5 -> 8 and 5.
    const QPointF p = RotatePointAboutTruncated(0, 0, 10, 0, kPi / 6);
    EXPECT_EQ(p.x(), 8.0);
    // An offset computed a hair below 5 would truncate to 4, so near-whole offsets must survive
    // the rounding noise.
    EXPECT_EQ(p.y(), 5.0) << "whole-number offsets are not truncated down";
    // Truncation is toward zero on the negative side too.
    const QPointF n = RotatePointAboutTruncated(0, 0, 10, 0, kPi + kPi / 6);
    EXPECT_EQ(n.x(), -8.0);
    EXPECT_EQ(RotatePointAboutTruncated(2, 3, 2, 3, 1.0), QPointF(2, 3));
    // Corners of an unturned square stay where they are despite the noise of
    // the float radius and the angle.
    for (const QPointF& corner : {QPointF(10, 10), QPointF(50, 10), QPointF(10, 50), QPointF(50, 50)})
        EXPECT_EQ(RotatePointAboutTruncated(30, 30, float(corner.x()), float(corner.y()), 0), corner);
    EXPECT_EQ(RotatePointAboutTruncated(0, 0, 3000, 4000, 0), QPointF(3000, 4000));

    // Offsets of 7.07 in each quadrant: whole units toward zero, added to the centre.
    struct Case {
        double angle;
        QPointF want;
    };
    const Case cases[] = {
        {kPi / 4, QPointF(107, 207)},
        {3 * kPi / 4, QPointF(93, 207)},
        {5 * kPi / 4, QPointF(93, 193)},
        {7 * kPi / 4, QPointF(107, 193)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // Only the offset is truncated: 100 - 7.07 gives 93, while truncating the sum 92.93 would
        // give 92.
        EXPECT_EQ(RotatePointAboutTruncated(100, 200, 110, 200, c.angle), c.want);
    }
}

TEST(GeometryHelpers, Bounds)
{
    // Width and height are raised to at least 6 while the top-left corner stays put, so a single
    // point, a nearly flat pair and an empty list still give a box with area.
    EXPECT_EQ(GetPointsBounds({QPointF(3, 4)}), QRectF(3, 4, 6, 6));
    EXPECT_EQ(GetPointsBounds({QPointF(0, 0), QPointF(100, 2)}), QRectF(0, 0, 100, 6));
    EXPECT_EQ(GetPointsBounds({QPointF(5, 9), QPointF(-5, -1), QPointF(0, 20)}), QRectF(-5, -1, 10, 21));
    EXPECT_EQ(GetPointsBounds(std::vector<QPointF>{}), QRectF(0, 0, 6, 6));
    EXPECT_EQ(GetQuadBounds(QPointF(1, 1), QPointF(1, 30), QPointF(40, 30), QPointF(40, 1)), QRectF(1, 1, 39, 29));
    // The turn is about the rectangle's centre (50, 25): 100 by 50 becomes 50 by 100, its left
    // edge at 50 - 25 and its top at 25 - 50.
    const QRectF r = GetRotatedRectBounds(0, 0, 100, 50, kPi / 2);
    EXPECT_NEAR(r.x(), 25, 1e-4);
    EXPECT_NEAR(r.y(), -25, 1e-4);
    EXPECT_NEAR(r.width(), 50, 1e-4);
    EXPECT_NEAR(r.height(), 100, 1e-4);
}

TEST(GeometryHelpers, SmallHelpers)
{
    QRectF r(10, 20, -4, -6);
    NormalizeRectF(r);
    EXPECT_EQ(r, QRectF(6, 14, 4, 6));
    QRectF s(1, 2, 3, 4);
    NormalizeRectF(s);
    EXPECT_EQ(s, QRectF(1, 2, 3, 4));
    EXPECT_EQ(GetRectCenter(10, 20, 4, -6), QPointF(12, 17));
    EXPECT_EQ(GetPointDistance(0, 0, 3, 4), 5.0f);
}

// The centre is taken if it lies in the view, otherwise a visible corner moved inward by the inset
// (3, 2), and the plain centre again if nothing is visible.
TEST(GeometryHelpers, PickResizeAnchor)
{
    const IntRect view{0, 0, 100, 100};
    struct Case {
        float x, y, w, h;
        QPointF want;
    };
    const Case cases[] = {
        {10, 10, 20, 20, QPointF(20, 20)},     // centre visible
        {90, 90, 100, 100, QPointF(93, 92)},   // only the top-left corner, moved in by the inset
        {-90, 50, 100, 200, QPointF(7, 52)},   // top-right
        {50, -150, 100, 200, QPointF(53, 48)}, // bottom-left
        {-150, -150, 200, 200, QPointF(47, 48)}, // bottom-right
        {200, 200, 10, 10, QPointF(205, 205)}, // nothing visible: the centre
        {99.5f, 0, 10, 10, QPointF(102.5, 2)}, // the corner's x truncates to 99: inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ',' << c.y);
        EXPECT_EQ(PickResizeAnchor(3, 2, view, c.x, c.y, c.w, c.h), c.want);
    }
    // The right and bottom edges are outside.
    EXPECT_EQ(PickResizeAnchor(1, 1, view, 100, 100, 0, 0), QPointF(100, 100));
}

} // namespace
