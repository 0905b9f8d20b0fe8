/*
 * Checks the cubic curve that CBSpline fits through its nodes, from the control points to the
 * flattened points and segment lengths behind the length, position and normal queries.
 * Constructing with four or more nodes fills these caches at once, while reading a record leaves
 * the lengths invalid until GetPathLength runs. Node edits take a frame onto which the design box
 * is mapped, change the nodes, rebuild the curve and return the new bounds. An edit that is
 * refused hands the given frame back instead.
 */
#include "OutlineTestUtil.h"

#include "geometry/CBSpline.h"

using namespace outline_test;

namespace {
const std::vector<QPointF> kFour{{0, 0}, {100, 50}, {200, 0}, {300, 80}};
// Without its last entry this is kFour, so the delete test can predict both the bounds and the
// number of control points that remain.
const std::vector<QPointF> kFive{{0, 0}, {100, 50}, {200, 0}, {300, 80}, {150, 200}};

// The flattened curve passes each node at a span boundary.
bool passesThrough(const CBSpline& s, QPointF p)
{
    for (const QPointF& f : s.m_flattened) {
        // Only stored points are compared, not the segments between them, so a node in the middle
        // of a segment would not count as passed.
        if (std::hypot(f.x() - p.x(), f.y() - p.y()) < 1e-3)
            return true;
    }
    return false;
}
} // namespace

TEST(CBSpline, ThreeNodesMakeNoCurve)
{
    CBSpline s({{0, 0}, {10, 10}, {20, 0}}, CBSpline::kOpen);
    EXPECT_TRUE(s.m_controlPoints.empty());
    EXPECT_EQ(s.GetPathLength(), 0.0f);
    // GetPathLength has just run, but with no curve there is nothing to measure and the flag stays
    // 0.
    EXPECT_EQ(s.m_lengthsValid, 0);
    EXPECT_TRUE(PathOf(s).isEmpty());
    EXPECT_EQ(s.m_jointAdjust, 0);
}

TEST(CBSpline, ControlPointsAndCurveThroughEveryNode)
{
    // With n nodes, counting the repeated first one when closed, there are n + 4 control points
    // and n + 1 spans of 15 steps, plus the starting point. Four open nodes give 8 controls, 5
    // spans and 5 * 15 + 1 = 76 points; closing them makes n = 5, hence 9 controls and 6 * 15 + 1
    // = 91 points.
    struct Case {
        std::vector<QPointF> nodes;
        int closed;
        size_t controls, flattened;
    } cases[] = {
        {kFour, CBSpline::kOpen, 8, 76},
        {kFour, CBSpline::kClosed, 9, 91},
        {kFive, CBSpline::kOpen, 9, 91},
        {kFive, CBSpline::kClosed, 10, 106},
    };
    for (const Case& c : cases) {
        CBSpline s(c.nodes, c.closed);
        ASSERT_EQ(s.m_controlPoints.size(), c.controls);
        EXPECT_EQ(s.m_flattened.size(), c.flattened);
        EXPECT_EQ(s.m_lengths.size(), c.flattened - 1);
        EXPECT_EQ(s.m_lengthsValid, 1);
        // The ends are tripled and the inner control points solve c[k-1] + 4 c[k] + c[k+1] = 6 L[k].
        std::vector<QPointF> l = c.nodes;
        // A closed curve is solved as an open one whose list ends with the first node again, so
        // the expected values need the same extra entry.
        if (c.closed == CBSpline::kClosed)
            l.push_back(l.front());
        const auto& q = s.m_controlPoints;
        EXPECT_EQ(q[0], l.front());
        EXPECT_EQ(q[2], l.front());
        EXPECT_EQ(q.back(), l.back());
        // Because the first end is tripled, node k belongs to control point k + 2. The two end
        // nodes are left out, since the tripling already fixes them.
        for (size_t k = 1; k + 1 < l.size(); ++k)
            ExpectNear(q[k + 1] + 4 * q[k + 2] + q[k + 3], 6 * l[k], 1e-3);
        for (const QPointF& node : c.nodes)
            EXPECT_TRUE(passesThrough(s, node)) << node.x() << "," << node.y();
        ExpectNear(s.m_flattened.front(), c.nodes.front());
        ExpectNear(s.m_flattened.back(), c.closed == CBSpline::kClosed ? c.nodes.front() : c.nodes.back());
    }
}

TEST(CBSpline, PointAtNormalsFollowTheSide)
{
    CBSpline s({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, CBSpline::kOpen);
    QPointF normal;
    // No GetPathLength call is needed first, because the constructor has already measured the
    // curve.
    ExpectNear(s.PointAt(150, normal), {150, 0});
    ExpectNear(normal, {0, 1});
    s.m_side = 2;
    CBSpline down({{0, 0}, {0, 100}, {0, 200}, {0, 300}}, CBSpline::kOpen);
    down.m_side = 2;
    ExpectNear(down.PointAt(100, normal), {0, 100});
    // Running down with side 2 gives (1, 0); side 1 gives the opposite, as the clone shows below.
    ExpectNear(normal, {1, 0});
    auto clone = down.Clone();
    // Clone does not carry the side over: the source has 2 and the copy starts at 1.
    EXPECT_EQ(clone->m_side, 1);
    clone->GetPathLength();
    clone->PointAt(100, normal);
    ExpectNear(normal, {-1, 0});
}

TEST(CBSpline, HandlesAreTheNodes)
{
    CBSpline s(kFour, CBSpline::kOpen);
    s.m_designBox = kBox300;
    std::vector<QPointF> h, f, t;
    ASSERT_EQ(s.GetAdjustHandles(h, f, t, QRectF(0, 0, 600, 300)), 1);
    ASSERT_EQ(h.size(), 4u);
    // The frame is twice as wide as the design box and equally high, so node (300, 80) maps to
    // (600, 80).
    ExpectNear(h[3], {600, 80});
    s.m_handleEnabled = 0;
    std::vector<QPointF> h2, f2, t2;
    EXPECT_EQ(s.GetAdjustHandles(h2, f2, t2, kBox300), 0);
}

TEST(CBSpline, DragPreviewEqualsCommitOpenAndClosed)
{
    for (int closed : {CBSpline::kOpen, CBSpline::kClosed}) {
        CBSpline s(kFour, closed);
        s.m_designBox = kBox300;
        const QRectF target(10, 20, 600, 300);
        PathBuilder preview;
        // The preview has to be drawn before ApplyAdjust, which changes the nodes that both paths
        // start from.
        s.AddAdjustedPath(preview, target, {400, 200}, {}, 1);
        s.ApplyAdjust(target, {400, 200}, {}, 1);
        // The mouse is mapped back from the target into the design box: (400 - 10) / 600 * 300 =
        // 195 and (200 - 20) / 300 * 300 = 180.
        ExpectNear(s.m_nodes[1], {195, 180});
        const auto committed = PathPoints(PathOf(s, target));
        const auto previewed = PathPoints(preview.Path());
        ASSERT_EQ(committed.size(), previewed.size());
        for (size_t i = 0; i < committed.size(); ++i)
            ExpectNear(previewed[i], committed[i], 1e-2);
        if (closed == CBSpline::kClosed)
            ExpectNear(previewed.back(), previewed.front(), 1e-2);
        PathBuilder none;
        // Four nodes have indexes 0 to 3, so index 4 adds nothing to the path.
        s.AddAdjustedPath(none, target, {0, 0}, {}, 4);
        EXPECT_TRUE(none.IsEmpty());
    }
}

TEST(CBSpline, DeleteKeepsFourNodesAndRefitsTheBox)
{
    CBSpline four(kFour, CBSpline::kOpen);
    four.m_designBox = kBox300;
    // Four nodes are the fewest that make a curve, so the deletion is refused and the frame comes
    // back.
    EXPECT_EQ(four.DeleteNode(1, kBox300, QRectF()), kBox300);
    EXPECT_EQ(four.m_nodes.size(), 4u);

    CBSpline five(kFive, CBSpline::kOpen);
    five.m_designBox = kBox300;
    // Dropping (150, 200) leaves kFour, whose nodes span 0 to 300 in x and 0 to 80 in y.
    const QRectF bounds = five.DeleteNode(4, kBox300, QRectF());
    EXPECT_EQ(five.m_nodes.size(), 4u);
    EXPECT_EQ(bounds, QRectF(0, 0, 300, 80));
    EXPECT_EQ(five.m_designBox, bounds);
    EXPECT_EQ(five.m_controlPoints.size(), 8u);
    EXPECT_EQ(five.DeleteNode(9, kBox300, QRectF()), kBox300);
}

TEST(CBSpline, MoveNodeFlipsTheSideWhenOneAxisIsMirrored)
{
    // A negative width or height means a mirrored frame. One mirrored axis reverses the turning
    // sense and flips the side to 2; two mirrored axes cancel out and leave 1.
    struct Case {
        QRectF target;
        int side;
    } cases[] = {
        {{300, 0, -300, 300}, 2},
        {{300, 300, -300, -300}, 1},
        {{0, 0, 300, 300}, 1},
    };
    for (const Case& c : cases) {
        CBSpline s(kFour, CBSpline::kOpen);
        s.m_designBox = kBox300;
        const QRectF bounds = s.MoveNode(0, nullptr, c.target, {-50, -40}, QRectF());
        EXPECT_EQ(s.m_side, c.side);
        // The nodes now hold their mapped positions, so the design box must equal the returned
        // bounds for the next mapping to be the identity.
        EXPECT_EQ(s.m_designBox, bounds);
        ExpectNear(s.m_nodes[0], {-50, -40});
        EXPECT_TRUE(passesThrough(s, {-50, -40}));
    }
    CBSpline s(kFour, CBSpline::kOpen);
    s.m_designBox = kBox300;
    // The extra rectangle is united with the node bounds (0, 0, 300, 80): x runs from -100 to 300
    // and y from -100 to 80, hence 400 by 180.
    const QRectF withExtra = s.MoveNode(0, nullptr, kBox300, {0, 0}, QRectF(-100, -100, 10, 10));
    EXPECT_EQ(withExtra, QRectF(-100, -100, 400, 180));
    EXPECT_EQ(s.MoveNode(7, nullptr, kBox300, {0, 0}, QRectF()), kBox300);
}

TEST(CBSpline, InsertAndTransform)
{
    CBSpline s(kFour, CBSpline::kOpen);
    s.m_designBox = kBox300;
    // The new node goes in after the given index, so index 3 of four nodes appends it.
    s.InsertNode(3, nullptr, {400, 400}, kBox300, QRectF());
    ASSERT_EQ(s.m_nodes.size(), 5u);
    ExpectNear(s.m_nodes.back(), {400, 400});
    s.InsertNode(0, nullptr, {50, -10}, s.m_designBox, QRectF());
    ExpectNear(s.m_nodes[1], {50, -10});
    EXPECT_EQ(s.InsertNode(5, nullptr, {0, 0}, kBox300, QRectF()), kBox300);

    CBSpline t(kFour, CBSpline::kOpen);
    t.m_designBox = kBox300;
    QTransform shift = QTransform::fromTranslate(10, 5);
    const QRectF frame(0, 0, 150, 150);
    const QRectF bounds = t.ApplyTransform(&shift, frame);
    // Unlike MoveNode, ApplyTransform stores the frame as the design box and returns the node
    // bounds separately.
    EXPECT_EQ(t.m_designBox, frame);
    // The frame halves (100, 50) to (50, 25), then the shift adds (10, 5).
    ExpectNear(t.m_nodes[1], {60, 30});
    EXPECT_EQ(bounds, QRectF(10, 5, 150, 40));
}

TEST(CBSpline, RecordKeepsTheStoredControlPoints)
{
    CBSpline s(kFive, CBSpline::kClosed);
    s.m_designBox = kBox300;
    s.m_side = 2;
    s.m_controlPoints[4] = QPointF(7, 7); // stored as it stands, not rebuilt on reading
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { s.WriteRecord(ar); });
    // After the 64 base bytes come a 4-byte value, the node count, five nodes of two floats, the
    // control point count and ten control points.
    EXPECT_EQ(bytes.size(), 64 + 4 + 4 + 5 * 8 + 4 + 10 * 8);
    CBSpline back;
    Reading(bytes, [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    EXPECT_EQ(back.m_nodes, s.m_nodes);
    EXPECT_EQ(back.m_controlPoints, s.m_controlPoints);
    EXPECT_EQ(back.m_closed, CBSpline::kClosed);
    // Lengths and flattened points are not stored; the GetPathLength call below rebuilds them from
    // the control points as read.
    EXPECT_EQ(back.m_lengthsValid, 0);
    EXPECT_GT(back.GetPathLength(), 0.0f);
    EXPECT_EQ(back.m_flattened.size(), 106u);

    // Schema 1 keeps the constructor's joint-adjust flag 0.
    QByteArray old = bytes.left(44) + bytes.mid(64);
    CBSpline oldBack;
    Reading(old, [&](platform::ArchiveReader& ar) { oldBack.ReadRecord(ar, 1); });
    EXPECT_EQ(oldBack.m_jointAdjust, 0);
    EXPECT_EQ(oldBack.m_nodes, s.m_nodes);
}

TEST(CBSpline, HugeOrNegativeCountsAreRefused)
{
    CBSpline s;
    for (int32_t count : {-1, 0x7fffffff}) {
        // Keeps the bytes before the node count, so that the count under test is the next value
        // read.
        QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { s.WriteRecord(ar); }).left(64 + 4);
        bytes += QByteArray(reinterpret_cast<const char*>(&count), 4);
        CBSpline back;
        Reading(bytes, [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
        EXPECT_TRUE(back.m_nodes.empty());
        EXPECT_TRUE(PathOf(back).isEmpty());
    }
}

// A node move on a turned element bakes the matrix into every node.
TEST(CBSpline, MoveNodeTurnsAllNodesByTheMatrix)
{
    CBSpline s(kFour, CBSpline::kOpen);
    s.m_designBox = kBox300;
    const QTransform shift = QTransform::fromTranslate(10, 20);
    // The drop point is given before the matrix applies: (300, 100) plus the shift (10, 20) ends
    // at (310, 120).
    const QRectF bounds = s.MoveNode(3, &shift, kBox300, {300, 100}, QRectF());
    ASSERT_EQ(s.m_nodes.size(), 4u);
    ExpectNear(s.m_nodes[0], {10, 20});
    ExpectNear(s.m_nodes[1], {110, 70});
    ExpectNear(s.m_nodes[3], {310, 120});
    EXPECT_EQ(bounds, QRectF(10, 20, 300, 100));
    EXPECT_EQ(s.m_designBox, bounds);
    ExpectNear(s.m_flattened.back(), {310, 120});
}

// On a level step the normal follows the run: down when running right, up when running left.
TEST(CBSpline, LevelStepNormalFollowsTheRun)
{
    // Both sides expect the same normal, so on a level step the side has no say.
    for (int side : {1, 2}) {
        CBSpline left({{300, 0}, {200, 0}, {100, 0}, {0, 0}}, CBSpline::kOpen);
        left.m_side = side;
        left.GetPathLength();
        QPointF normal;
        ExpectNear(left.PointAt(150, normal), {150, 0});
        ExpectNear(normal, {0, -1});
    }
}
