/*
 * Tests the two elements built from points, the polyline and the curve, through their drawing,
 * length table, handles, dragging, copying and storage. Points live in a design box and are scaled
 * to a target rectangle when drawn, so a drag in target units is converted back before it changes
 * a point. Dragging has two paths, a preview that leaves the element alone and a commit that
 * changes it, and both must draw the same shape. Lengths are cached behind m_lengthsValid, which
 * is 0 after a polyline's commit and after a curve is read back.
 */
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"

#include "geometry/CFontBezier.h"
#include "geometry/CFontPolyline.h"

using namespace outline_test;

namespace {
std::unique_ptr<CFontPolyline> makePolyline(std::vector<QPointF> points, int side = 1)
{
    auto p = std::make_unique<CFontPolyline>(points);
    // With the design box equal to the usual target, design and target coordinates are the same
    // numbers.
    p->m_designBox = kBox300;
    p->m_side = side;
    return p;
}
} // namespace

TEST(CFontPolyline, OnePointDrawsNothingAndHasNoLength)
{
    auto p = makePolyline({{10, 10}});
    EXPECT_TRUE(PathOf(*p).isEmpty());
    // A single point has no segment, yet the zero length counts as computed.
    EXPECT_EQ(p->GetPathLength(), 0.0f);
    EXPECT_EQ(p->m_lengthsValid, 1);
}

TEST(CFontPolyline, PointAtBothEndsAndNormalsBySide)
{
    struct Case {
        std::vector<QPointF> points;
        int side;
        float distance;
        QPointF point, normal;
    } cases[] = {
        {{{0, 100}, {300, 100}}, 1, 0, {0, 100}, {0, -1}},
        {{{0, 100}, {300, 100}}, 2, 0, {0, 100}, {0, 1}},
        {{{0, 100}, {300, 100}}, 1, 300, {300, 100}, {0, -1}},
        {{{0, 0}, {100, 0}, {100, 100}}, 1, 150, {100, 50}, {1, 0}}, // vertical: side makes no difference
        {{{0, 0}, {100, 0}, {100, 100}}, 2, 150, {100, 50}, {1, 0}},
        {{{0, 0}, {100, 0}, {100, 100}}, 1, 200, {100, 100}, {1, 0}},
        {{{0, 0}, {100, 100}}, 1, 0, {0, 0}, {0.7071, -0.7071}}, // side 1 points to smaller y
        {{{0, 0}, {100, 100}}, 2, 0, {0, 0}, {-0.7071, 0.7071}},
        {{{0, 0}, {100, 0}}, 1, 150, {150, 0}, {0, -1}}, // beyond the end: along the last segment
    };
    for (const Case& c : cases) {
        auto p = makePolyline(c.points, c.side);
        // Called for the segment lengths it caches, not for its result; it comes before PointAt,
        // which works by distance along the path.
        p->GetPathLength();
        QPointF normal;
        ExpectNear(p->PointAt(c.distance, normal), c.point);
        ExpectNear(normal, c.normal);
    }
}

TEST(CFontPolyline, HandleOfAMirroredElementIsOffsetAndRaised)
{
    CFontPolyline p({{0, 300}, {150, 0}, {300, 300}, {0, 300}});
    p.m_designBox = kBox300;
    p.m_anchor = 1;
    p.m_handleOffset = QPointF(10, -15);
    p.m_dragFrom = QPointF(0, 0);
    p.m_dragTo = QPointF(300, 0);
    std::vector<QPointF> h, from, to;
    ASSERT_EQ(p.GetAdjustHandles(h, from, to, QRectF(0, 0, 300, 300)), 1);
    // The handle is the anchor point (150, 0) plus the offset (10, -15).
    ExpectNear(h[0], {160, -15});
    std::vector<QPointF> h2, from2, to2;
    ASSERT_EQ(p.GetAdjustHandles(h2, from2, to2, QRectF(0, 300, 300, -300)), 1);
    // The flipped height puts design y 0 at 300 and turns the offset to +15; the handle alone then
    // goes up by 6, the ends of the drag range do not.
    ExpectNear(h2[0], {160, 300 + 15 - 6});
    ExpectNear(from2[0], {10, 315});
    ExpectNear(to2[0], {310, 315});
    // Mirrored in x: the offset's x turns round, and nothing is subtracted.
    std::vector<QPointF> h3, from3, to3;
    ASSERT_EQ(p.GetAdjustHandles(h3, from3, to3, QRectF(300, 0, -300, 300)), 1);
    ExpectNear(h3[0], {140, -15});
    ExpectNear(from3[0], {290, -15});
    ExpectNear(to3[0], {-10, -15});

    // Four points make 3 the last valid anchor, so 4 gives no handle and leaves the lists empty.
    p.m_anchor = 4;
    std::vector<QPointF> none, n1, n2;
    EXPECT_EQ(p.GetAdjustHandles(none, n1, n2, kBox300), 0);
    EXPECT_TRUE(none.empty());
}

TEST(CFontPolyline, WeightsMoveOnlyTheirPointsAndPreviewMatchesCommit)
{
    CFontPolyline p({{0, 300}, {150, 0}, {300, 300}, {0, 300}}, {{0, 0}, {1, 0}, {0, 0}, {0, 0}});
    p.m_designBox = kBox300;
    const QRectF target(0, 0, 600, 300);
    PathBuilder preview;
    // The preview comes first: after the commit the same drag would be added to points that had
    // already moved.
    p.AddAdjustedPath(preview, target, {320, 35}, {300, 0}, 0);
    p.ApplyAdjust(target, {320, 35}, {300, 0}, 0);
    // The weight (1, 0) passes on the x part of the drag (20, 35) and drops the y part.
    ExpectNear(p.m_points[1], {160, 0}); // 20 target units = 10 design units
    ExpectNear(p.m_points[0], {0, 300});
    ExpectNear(p.m_points[2], {300, 300});
    EXPECT_EQ(p.m_lengthsValid, 0);
    EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(p, target)));
}

TEST(CFontPolyline, NewFigureOnlyForArtFonts)
{
    for (int owner : {10, 11}) {
        PathBuilder b;
        // An open figure must exist, or both owners would begin with a move and give the same
        // count.
        b.AddLine({-10, -10}, {-5, -5});
        auto p = makePolyline({{0, 0}, {10, 0}, {10, 10}});
        p->m_ownerKind = owner;
        p->AddToPath(b, kBox300);
        EXPECT_EQ(MoveCount(b.Path()), owner == 10 ? 2 : 1) << owner;
    }
}

TEST(CFontPolyline, CloneAndRecordKeepEverything)
{
    CFontPolyline p({{1, 2}, {3, 4}, {5, 6}}, {{0, 1}, {1, 0}});
    p.m_designBox = kBox300;
    p.m_anchor = 1;
    p.m_side = 2;
    p.m_handleOffset = QPointF(10, -15);
    p.m_ownerKind = 11;
    std::vector<std::unique_ptr<CFontElement>> copies;
    copies.push_back(p.Clone());
    copies.push_back(RoundTrip(p));
    for (const auto& copy : copies) {
        auto* q = dynamic_cast<CFontPolyline*>(copy.get());
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->m_points, p.m_points);
        // Two weights were given for three points; the missing one is filled with (0, 0).
        EXPECT_EQ(q->m_weights, (std::vector<QPointF>{{0, 1}, {1, 0}, {0, 0}}));
        EXPECT_EQ(q->m_side, 2);
        EXPECT_EQ(q->m_anchor, 1);
        EXPECT_EQ(q->m_ownerKind, 11);
        EXPECT_EQ(q->m_handleOffset, QPointF(10, -15));
        EXPECT_EQ(q->m_designBox, kBox300);
    }
}

TEST(CFontBezier, PathPointsFromDefiningPoints)
{
    CFontBezier b({{0, 300}, {150, 0}, {300, 300}}, {});
    // The control point is chosen so that the curve passes through the middle defining point: y is
    // 2 * 0 - (300 + 300) / 2 = -300.
    EXPECT_EQ(b.m_pathPoints, (std::vector<QPointF>{{0, 300}, {150, -300}, {300, 300}}));
    b.m_designBox = kBox300;
    b.GetPathLength();
    QPointF normal;
    ExpectNear(b.PointAt(b.GetPathLength() / 2, normal), {150, 0}, 0.5);
    // A segment has 50 steps, so sample 25 is its middle.
    EXPECT_EQ(b.m_flattened[25], QPointF(150, 0));
}

TEST(CFontBezier, FlatteningCounts)
{
    struct Case {
        int pathPoints;
        size_t lengths;
    } cases[] = {{0, 0}, {1, 0}, {3, 50}, {4, 50}, {5, 100}};
    // Neighbouring segments share an end point, so the first needs three path points and the next
    // two more: 4 points still make one segment, 5 make two.
    for (const Case& c : cases) {
        CFontBezier b;
        for (int i = 0; i < c.pathPoints; ++i)
            b.m_pathPoints.push_back(QPointF(i * 50, (i % 2) * 80));
        b.RecalcLengths();
        EXPECT_EQ(b.m_lengths.size(), c.lengths) << c.pathPoints;
        EXPECT_EQ(b.m_flattened.size(), c.lengths ? c.lengths + 1 : (c.pathPoints ? 0u : 0u)) << c.pathPoints;
        EXPECT_EQ(b.m_lengthsValid, c.pathPoints > 0 ? 1 : 0);
    }
}

TEST(CFontBezier, TwoSegmentsPointAtHalfLiesOnTheCurve)
{
    CFontBezier b({{0, 0}, {50, 50}, {100, 0}, {150, -50}, {200, 0}}, {});
    b.m_designBox = kBox300;
    const float total = b.GetPathLength();
    EXPECT_EQ(b.m_lengths.size(), 100u);
    EXPECT_EQ(b.m_flattened.size(), 101u);
    QPointF normal;
    // The two halves are mirror images through (100, 0), so half the length falls on the shared
    // point.
    const QPointF mid = b.PointAt(total / 2, normal);
    ExpectNear(mid, {100, 0}, 0.5);
    // The curve passes through every defining point at the middle of its segment.
    ExpectNear(b.m_flattened[25], {50, 50});
    ExpectNear(b.m_flattened[75], {150, -50});
    EXPECT_NEAR(std::hypot(normal.x(), normal.y()), 1.0, 1e-6);
}

TEST(CFontBezier, DrawsTheExactCubicOfEachSegment)
{
    CFontBezier b({{0, 300}, {150, 0}, {300, 300}, {400, 400}}, {});
    b.m_designBox = kBox300;
    const QPainterPath path = PathOf(b);
    ASSERT_EQ(path.elementCount(), 4); // one segment; the fourth path point is ignored
    // The quadratic control point (150, -300) becomes two cubic ones, each two thirds of the way
    // to it from an end: 300 - 2 / 3 * 600 = -100.
    ExpectNear(path.elementAt(1), {100, -100});
    ExpectNear(path.elementAt(2), {200, -100});
    ExpectNear(path.pointAtPercent(0.5), {150, 0});
}

TEST(CFontBezier, NodeModeHandlesAndDragPreviewEqualsCommit)
{
    CFontBezier b({{0, 300}, {150, 0}, {300, 300}}, {});
    b.m_designBox = kBox300;
    // 0 selects node mode, in which each defining point is its own handle and the index picks the
    // point to move.
    b.m_jointAdjust = 0;
    b.m_dragTo = QPointF(300, 300);
    const QRectF target(100, 100, 150, 150);
    std::vector<QPointF> h, from, to;
    ASSERT_EQ(b.GetAdjustHandles(h, from, to, target), 1);
    ASSERT_EQ(h.size(), 3u);
    ExpectNear(h[1], {175, 100});
    ExpectNear(to[2], {250, 250});

    PathBuilder preview;
    b.AddAdjustedPath(preview, target, {200, 150}, h[1], 1);
    b.ApplyAdjust(target, {200, 150}, h[1], 1);
    // The move of (25, 50) target units doubles to (50, 100), as 300 design units span 150, and
    // (150, 0) becomes (200, 100).
    ExpectNear(b.m_definingPoints[1], {200, 100});
    ExpectNear(preview.Path().pointAtPercent(0.5), {200, 150});
    const auto committed = PathPoints(PathOf(b, target));
    const auto previewed = PathPoints(preview.Path());
    ASSERT_EQ(committed.size(), previewed.size());
    for (size_t i = 0; i < committed.size(); ++i)
        ExpectNear(previewed[i], committed[i]);

    CFontBezier empty;
    empty.m_jointAdjust = 0;
    std::vector<QPointF> e1, e2, e3;
    // In node mode the result is 1 even with no handles, so the list's size is what tells how many
    // there are.
    EXPECT_EQ(empty.GetAdjustHandles(e1, e2, e3, target), 1);
    EXPECT_TRUE(e1.empty());
}

TEST(CFontBezier, JointModeMovesByWeights)
{
    CFontBezier b({{0, 300}, {150, 0}, {300, 300}}, {{0, 0}, {0, 1}, {0, 0}});
    b.m_designBox = kBox300;
    b.m_anchor = 1;
    b.ApplyAdjust(kBox300, {150, 40}, {150, 0}, 0);
    ExpectNear(b.m_definingPoints[1], {150, 40});
    // The path point is rebuilt from the moved defining point: 2 * 40 - 300 = -220.
    ExpectNear(b.m_pathPoints[1], {150, -220});
    ExpectNear(b.m_definingPoints[0], {0, 300});
}

TEST(CFontBezier, RecordRoundTrip)
{
    CFontBezier b({{0, 300}, {150, 0}, {300, 300}}, {{0, 0}, {1, 1}, {0, 0}});
    b.m_designBox = kBox300;
    b.m_ownerKind = 15;
    auto back = RoundTrip(b);
    auto* q = dynamic_cast<CFontBezier*>(back.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->m_pathPoints, b.m_pathPoints);
    EXPECT_EQ(q->m_definingPoints, b.m_definingPoints);
    EXPECT_EQ(q->m_weights, b.m_weights);
    EXPECT_EQ(q->m_ownerKind, 15);
    EXPECT_EQ(q->m_lengthsValid, 0);
    // The length is not taken from the record; it is computed on this call, and the curve must be
    // longer than its 300 unit chord.
    EXPECT_GT(q->GetPathLength(), 300.0f);

    b.m_side = 2;
    b.m_anchor = 1;
    b.m_handleOffset = QPointF(3, 4);
    b.m_handleEnabled = 0;
    auto copy = b.Clone();
    auto* c = dynamic_cast<CFontBezier*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_side, 2);
    EXPECT_EQ(c->m_anchor, 1);
    EXPECT_EQ(c->m_handleOffset, QPointF(3, 4));
    EXPECT_EQ(c->m_handleEnabled, 0);
    EXPECT_EQ(c->m_ownerKind, 15);
    EXPECT_EQ(c->m_definingPoints, b.m_definingPoints);
    EXPECT_EQ(c->m_weights, b.m_weights);
}

// Art fonts and comic balloons start a new figure for the curve; other owners continue the open one.
TEST(CFontBezier, NewFigureForArtFontsAndBalloons)
{
    for (int owner : {10, 11, 15}) {
        PathBuilder b;
        b.AddLine({-10, -10}, {-5, -5});
        CFontBezier curve({{0, 300}, {150, 0}, {300, 300}}, {});
        curve.m_designBox = kBox300;
        curve.m_ownerKind = owner;
        curve.AddToPath(b, kBox300);
        EXPECT_EQ(MoveCount(b.Path()), owner == 11 ? 1 : 2) << owner;
    }
}

// The normal is (-dy, dx) / L whatever the side: on a curve running down to
// the right it points down to the left.
TEST(CFontBezier, NormalIgnoresTheSide)
{
    for (int side : {1, 2}) {
        CFontBezier b({{0, 0}, {50, 50}, {100, 100}}, {});
        b.m_side = side;
        const float total = b.GetPathLength();
        EXPECT_NEAR(total, 100 * std::sqrt(2.0), 1e-3);
        QPointF normal;
        ExpectNear(b.PointAt(total / 2, normal), {50, 50});
        ExpectNear(normal, {-std::sqrt(0.5), std::sqrt(0.5)});
    }
    // A polyline with side 1 gives (0, -1) on such a level line; the curve gives (0, 1).
    CFontBezier flat({{0, 0}, {50, 0}, {100, 0}}, {});
    flat.m_side = 2;
    flat.GetPathLength();
    QPointF normal;
    flat.PointAt(10, normal);
    ExpectNear(normal, {0, 1});
}
