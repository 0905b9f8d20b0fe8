/*
 * Checks arc, three-point circle and ellipse outlines by their numbers: where points, normals and
 * handles lie, how a drag changes the shape and what a record keeps. The tests set public fields
 * directly, mainly the design box and the weights, then drive the object and read the fields back.
 * A drag passes the new position before the old one, and AddAdjustedPath has to run before
 * ApplyAdjust, which changes the object both start from. An ellipse also caches lengths and
 * flattened points, and whether that cache is filled decides how it is drawn. A MessageRecorder is
 * created before the first outline, so that messages from constructors are heard too.
 */
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"
#include "geometry/GeometryHelpers.h"

#include "document/CEnvParam.h"
#include "geometry/CFont3pCircle.h"
#include "geometry/CFont3parc.h"
#include "geometry/CFontArc.h"
#include "geometry/CFontEllipse.h"

using namespace outline_test;
using velmora::test::MessageRecorder;

namespace {

// A full ellipse that fills the 300 x 300 box. Weight 3 moves the bottom edge with the drag and
// weight 5 = -1 moves the top edge against it, so a vertical drag changes m_ry by its full length
// and leaves the centre in place.
std::unique_ptr<CFontEllipse> presetEllipse()
{
    auto e = std::make_unique<CFontEllipse>(150, 150, 150, 150, 0, 6.28318530718, 1);
    e->m_designBox = kBox300;
    e->m_anchor = 3;
    e->m_weights = {0, 0, 0, 1, 0, -1};
    e->m_dragFrom = QPointF(150, 150);
    e->m_dragTo = QPointF(150, 300);
    return e;
}
} // namespace

TEST(CFontArc, LengthAndEndsBySide)
{
    // Since y points down, 3pi/2 is the top of the circle, (150, 50). An end below the start means
    // that the arc passes angle 0, so 3pi/2 to pi/2 sweeps +pi. Side 1 measures from the start
    // angle with the normal towards the centre, side 2 from the end angle with the normal away
    // from it.
    struct Case {
        double start, end;
        int side;
        float distance;
        QPointF point, normal;
    } cases[] = {
        {3 * kPi / 2, kPi / 2, 1, 0, {150, 50}, {0, 1}},                      // start point, normal inward
        {3 * kPi / 2, kPi / 2, 2, 0, {150, 250}, {0, 1}},                     // end point, normal outward
        {3 * kPi / 2, kPi / 2, 1, float(100 * kPi / 2), {250, 150}, {-1, 0}}, // through angle 0
        {0, kPi, 2, float(100 * kPi / 2), {150, 250}, {0, 1}},
    };
    for (const Case& c : cases) {
        CFontArc arc(c.side, 150, 150, 100, c.start, c.end);
        arc.m_designBox = kBox300;
        EXPECT_NEAR(arc.GetPathLength(), 100 * kPi, 1e-3);
        QPointF normal;
        ExpectNear(arc.PointAt(c.distance, normal), c.point);
        ExpectNear(normal, c.normal);
    }
}

TEST(CFontArc, DrawnClockwiseAndStretchedByTheTarget)
{
    CFontArc arc(1, 150, 150, 100, 3 * kPi / 2, kPi / 2);
    arc.m_designBox = kBox300;
    // The target is twice as wide as the design box and just as high, so only x doubles: the start
    // (150, 50) lands on (300, 50) and the right-most point (250, 150) on (500, 150).
    const QPainterPath path = PathOf(arc, QRectF(0, 0, 600, 300));
    ExpectNear(path.elementAt(0), {300, 50});
    ExpectNear(path.currentPosition(), {300, 250});
    ExpectNear(path.pointAtPercent(0.5), {500, 150}, 0.5); // through angle 0, stretched in x
}

TEST(CFontArc, HandlesByAnchorAndAdjust)
{
    CFontArc arc(1, 150, 150, 100, 0, kPi);
    arc.m_designBox = kBox300;
    arc.m_weights = {1, 0, 0, 0, 1, 0};
    // Anchor 0 puts the handle on the start of the arc, 1 on its end and 2 on its middle, here
    // angle pi/2 at (150, 250). Other anchors give no handle, and h[0] must not be read then.
    struct Case {
        int anchor;
        int count;
        QPointF handle;
    } cases[] = {{0, 1, {250, 150}}, {1, 1, {50, 150}}, {2, 1, {150, 250}}, {3, 0, {}}, {-1, 0, {}}};
    for (const Case& c : cases) {
        arc.m_anchor = c.anchor;
        std::vector<QPointF> h, f, t;
        EXPECT_EQ(arc.GetAdjustHandles(h, f, t, kBox300), c.count);
        if (c.count)
            ExpectNear(h[0], c.handle);
    }
    arc.m_anchor = 0;
    // Anchor 0 gave a handle above, so the count of 0 can only come from this flag.
    arc.m_handleEnabled = 0;
    std::vector<QPointF> h, f, t;
    EXPECT_EQ(arc.GetAdjustHandles(h, f, t, kBox300), 0);

    // Drag the start handle a quarter turn forward and 50 units outward.
    PathBuilder preview;
    arc.AddAdjustedPath(preview, kBox300, {150, 300}, {250, 150}, 0);
    arc.ApplyAdjust(kBox300, {150, 300}, {250, 150}, 0);
    // Seen from the centre (150, 150), the drag turns from angle 0 to pi/2 and its distance grows
    // from 100 to 150. w0 = 1 gives the whole turn to the start angle, w4 = 1 gives the whole 50
    // to the radius, and w2 = 0 leaves the end at pi.
    EXPECT_NEAR(arc.m_startAngle, kPi / 2, 1e-6);
    EXPECT_NEAR(arc.m_endAngle, kPi, 1e-9);
    EXPECT_NEAR(arc.m_radius, 150, 1e-4);
    // The lengths measured before the drag belong to the old radius and angles, so the adjust has
    // to mark them stale.
    EXPECT_EQ(arc.m_lengthsValid, 0);
    EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(arc)));
}

TEST(CFontArc, AnglesWrapIntoOneTurn)
{
    CFontArc arc(1, 0, 0, 10, 0.1, 6.2);
    arc.m_designBox = kBox300;
    arc.m_weights = {1, 0, 1, 0, 0, 0};
    // From angle 0 (2 pi) to just above pi/2: start and end both move by about -3pi/2.
    arc.ApplyAdjust(kBox300, {0.001, 10}, {10, 0}, 0);
    EXPECT_GE(arc.m_startAngle, 0);
    EXPECT_LE(arc.m_startAngle, kTwoPi);
    // The two kTwoPi terms cancel. The start goes to 0.1 - 3pi/2 = -4.612, which is below 0, and
    // one turn added gives 1.671. The tolerance takes up the 0.0001 by which x = 0.001 misses an
    // exact quarter turn.
    EXPECT_NEAR(arc.m_startAngle, 0.1 + kPi / 2 - kTwoPi + kTwoPi, 1e-3);
}

TEST(CFontArc, RecordRoundTripAndOldSchemaWithoutWeights)
{
    CFontArc arc(2, 150, 150, 100.5, 1.25, 4.5);
    arc.m_designBox = kBox300;
    // Six different values, so that a swapped or shifted weight shows up after the round trip.
    arc.m_weights = {1, 2, 3, 4, 5, 6};
    auto back = RoundTrip(arc);
    auto* a = dynamic_cast<CFontArc*>(back.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_radius, 100.5);
    EXPECT_EQ(a->m_startAngle, 1.25);
    EXPECT_EQ(a->m_endAngle, 4.5);
    EXPECT_EQ(a->m_weights, arc.m_weights);
    EXPECT_EQ(a->m_side, 2);

    // Schema 5: the base has every field, the arc no weights.
    QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { arc.WriteRecord(ar); });
    // 64 bytes of base part, 32 of the arc's own geometry, and the six float weights at the very
    // end. Because the weights come last, cutting 24 bytes off leaves exactly what a schema 5
    // reader expects.
    EXPECT_EQ(bytes.size(), 64 + 8 + 24 + 24);
    bytes.chop(24);
    CFontArc old;
    Reading(bytes, [&](platform::ArchiveReader& ar) {
        old.ReadRecord(ar, 5);
        EXPECT_EQ(ar.Remaining(), 0);
    });
    EXPECT_EQ(old.m_radius, 100.5);
    EXPECT_EQ(old.m_weights, (std::array<float, 6>{}));
}

TEST(CFont3pCircle, CentreAndRadius)
{
    MessageRecorder messages;
    // The right angle lies at (100, 0), so the other two points span a diameter: the centre is its
    // middle (50, 50) and the radius half of sqrt(20000), which is sqrt(5000).
    CFont3pCircle c(1, {0, 0}, {100, 0}, {100, 100}, 0.5);
    EXPECT_EQ(c.m_typeCode, CFontElement::k3pCircle);
    EXPECT_FLOAT_EQ(c.m_cx, 50);
    EXPECT_FLOAT_EQ(c.m_cy, 50);
    EXPECT_NEAR(c.m_radius, std::sqrt(5000.0), 1e-4);
    EXPECT_EQ(c.m_startAngle, 0.5);
    EXPECT_EQ(c.m_endAngle, 0.5 + kTwoPi);
    // b = 0 takes the other formula for y.
    CFont3pCircle d(1, {0, 0}, {100, 0}, {50, 50}, 0);
    EXPECT_FLOAT_EQ(d.m_cx, 50);
    EXPECT_FLOAT_EQ(d.m_cy, 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(CFont3pCircle, CollinearPointsTellOnceAndNeverOnPreviewOrClone)
{
    MessageRecorder messages;
    // Three points on one diagonal have no circle. The constructor then reports it and leaves the
    // circle zeroed, including the start angle that was passed as 1.0; a radius of 0 draws
    // nothing.
    CFont3pCircle c(1, {0, 0}, {50, 50}, {100, 100}, 1.0);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("无法构造三点圆！")});
    EXPECT_EQ(c.m_radius, 0);
    EXPECT_EQ(c.m_cx, 0);
    EXPECT_EQ(c.m_startAngle, 0);
    c.m_designBox = kBox300;
    EXPECT_TRUE(PathOf(c).isEmpty());

    // From here on only the clone and the preview are heard. A preview may run many times during
    // one drag, so a message from it would reach the user again and again.
    messages.Clear();
    auto copy = c.Clone();
    PathBuilder preview;
    c.AddAdjustedPath(preview, kBox300, {10, 10}, {0, 0}, 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_TRUE(preview.IsEmpty());
}

TEST(CFont3pCircle, HandlesMoveTheirPointsByWeights)
{
    MessageRecorder messages;
    CFont3pCircle c(1, {0, 150}, {150, 0}, {300, 150}, 0);
    c.m_designBox = kBox300;
    // The weights are x, y pairs for p1, p2 and p3. Only the y of p2 follows the drag, which takes
    // it from (150, 0) to (150, 50).
    c.m_weights = {0, 0, 0, 1, 0, 0};
    c.m_anchor = 1;
    c.m_handleEnabled = 0; // not consulted by the three-point circle
    std::vector<QPointF> h, f, t;
    ASSERT_EQ(c.GetAdjustHandles(h, f, t, QRectF(0, 0, 600, 600)), 1);
    // The handle sits on p2 = (150, 0), and the 600 x 600 target doubles it to (300, 0).
    ExpectNear(h[0], {300, 0});

    PathBuilder preview;
    c.AddAdjustedPath(preview, kBox300, {150, 50}, {150, 0}, 1);
    c.ApplyAdjust(kBox300, {150, 50}, {150, 0}, 1);
    ExpectNear(c.m_p1, {0, 150});
    ExpectNear(c.m_p2, {150, 50});
    ExpectNear(c.m_p3, {300, 150});
    // The circle through (0, 150), (150, 50), (300, 150): centre (150, 212.5), radius 162.5.
    EXPECT_FLOAT_EQ(c.m_cx, 150);
    EXPECT_FLOAT_EQ(c.m_cy, 212.5f);
    EXPECT_NEAR(c.m_radius, 162.5, 1e-4);
    EXPECT_EQ(c.m_startAngle, 0);
    EXPECT_NEAR(c.m_endAngle, kTwoPi, 1e-12);
    EXPECT_EQ(c.m_lengthsValid, 0);
    EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(c)));

    // A commit into a collinear position tells the user once.
    c.m_weights = {0, 0, 0, 1, 0, 0};
    // This brings p2 to (150, 150), on the level line through p1 and p3. The recorder was not
    // cleared, so the single message also shows that the earlier preview and commit were silent.
    c.ApplyAdjust(kBox300, {150, 150}, {150, 50}, 1);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("无法构造三点圆！")});
}

TEST(CFont3pCircle, StoredAsAnArcWithItsTypeCodeAndClonedFromTheStoredCircle)
{
    MessageRecorder messages;
    CFont3pCircle c(2, {0, 0}, {100, 0}, {100, 100}, 0.5);
    c.m_designBox = kBox300;
    // The record carries the class name of the arc and no three points, so what comes back is a
    // plain CFontArc. Only type code 5 still tells that it was a three-point circle.
    EXPECT_STREQ(c.GetClassInfo().name, "CFontArc");
    auto back = RoundTrip(c);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetClassInfo().name, "CFontArc");
    EXPECT_EQ(back->m_typeCode, 5);
    auto* arc = dynamic_cast<CFontArc*>(back.get());
    EXPECT_FLOAT_EQ(arc->m_cx, 50);
    EXPECT_EQ(arc->m_radius, c.m_radius);

    // A circle that lost its points (the balloon form reads it as this class)
    // keeps its circle in a clone.
    CFont3pCircle pointless;
    pointless.m_typeCode = 5;
    pointless.m_cx = 50;
    pointless.m_cy = 60;
    pointless.m_radius = 40;
    pointless.m_endAngle = kTwoPi;
    pointless.m_side = 2;
    // The clone has to copy the stored centre and radius. Working them out again from points that
    // were never set would lose the circle and report a failure, which the empty message list
    // rules out.
    auto copy = pointless.Clone();
    auto* circle = dynamic_cast<CFont3pCircle*>(copy.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->m_typeCode, 5);
    EXPECT_EQ(circle->m_radius, 40);
    EXPECT_EQ(circle->m_cy, 60);
    EXPECT_EQ(circle->m_side, 2);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(CFont3parc, BehavesAsAnArc)
{
    CFont3parc a;
    EXPECT_EQ(a.m_typeCode, 2);
    EXPECT_STREQ(a.GetClassInfo().name, "CFontArc");
    // The clone comes back with type code 2 and not this 4: it takes the code of its class, while
    // the radius and angles are copied.
    a.m_typeCode = 4;
    a.m_radius = 10;
    a.m_endAngle = kPi;
    auto copy = a.Clone();
    EXPECT_EQ(copy->m_typeCode, 2);
    EXPECT_NEAR(copy->GetPathLength(), 10 * kPi, 1e-4);
}

TEST(CFontEllipse, PresetHandleAndAdjust)
{
    auto e = presetEllipse();
    std::vector<QPointF> h, f, t;
    ASSERT_EQ(e->GetAdjustHandles(h, f, t, kBox300), 1);
    // Anchor 3 puts the handle on the bottom edge, but 10 to the right of the centre. The drag
    // therefore starts at x = 160 and must not change m_rx.
    ExpectNear(h[0], {160, 300});
    PathBuilder preview;
    e->AddAdjustedPath(preview, kBox300, {160, 280}, {160, 300}, 0);
    e->ApplyAdjust(kBox300, {160, 280}, {160, 300}, 0);
    EXPECT_NEAR(e->m_ry, 130, 1e-4);
    EXPECT_NEAR(e->m_rx, 150, 1e-4);
    EXPECT_FLOAT_EQ(e->m_cx, 150);
    EXPECT_FLOAT_EQ(e->m_cy, 150);
    // The adjust made the cached points stale. Without new ones the ellipse would be drawn as a
    // whole curve, and its points could not match the preview, which is built from flattened
    // points.
    e->RecalcLengths();
    EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(*e)));
}

TEST(CFontEllipse, HandleTable)
{
    CFontEllipse e(150, 150, 100, 50, kPi / 2, kPi, 1);
    e.m_designBox = kBox300;
    // By anchor: start angle, end angle, right edge, bottom edge shifted by 10, left edge, top
    // edge. The two angles are taken directly here, so the end angle pi gives (50, 150), and not
    // through pi - a as in the flattened run. Anchors 2 to 5 match the weights of the same index.
    const QPointF expected[] = {{150, 200}, {50, 150}, {250, 150}, {160, 200}, {50, 150}, {150, 100}};
    for (int anchor = 0; anchor < 6; ++anchor) {
        e.m_anchor = anchor;
        std::vector<QPointF> h, f, t;
        ASSERT_EQ(e.GetAdjustHandles(h, f, t, kBox300), 1);
        ExpectNear(h[0], expected[anchor]);
    }
    e.m_anchor = 6;
    std::vector<QPointF> h, f, t;
    EXPECT_EQ(e.GetAdjustHandles(h, f, t, kBox300), 0);
}

TEST(CFontEllipse, FlatteningOfAFullEllipse)
{
    for (int side : {1, 2}) {
        auto e = presetEllipse();
        e->m_side = side;
        const float length = e->GetPathLength();
        // A full turn is cut into 300 steps, which gives 301 running lengths that begin with 0.
        // The points are one more because the first is stored twice. A quarter turn takes 75 steps
        // and so has 76 lengths.
        EXPECT_EQ(e->m_lengths.size(), 301u);
        EXPECT_EQ(e->m_flattened.size(), 302u);
        EXPECT_EQ(e->m_lengths[0], 0.0f);
        EXPECT_NEAR(length, 2 * kPi * 150, 0.5);
        // E(a) runs through pi - a: the start is the left-most point.
        ExpectNear(e->m_flattened.front(), {0, 150}, 1e-3);
        QPointF normal;
        const QPointF p = e->PointAt(length / 4, normal);
        EXPECT_NEAR(std::hypot(p.x() - 150, p.y() - 150), 150, 0.1);
        EXPECT_NEAR(std::hypot(normal.x(), normal.y()), 1, 1e-6);
    }
    CFontEllipse quarter(0, 0, 10, 10, 0, kPi / 2, 1);
    quarter.RecalcLengths();
    EXPECT_EQ(quarter.m_lengths.size(), 76u);
}

TEST(CFontEllipse, FreshlyReadEllipseIsDrawnWholeThenThroughItsPoints)
{
    auto e = presetEllipse();
    auto back = RoundTrip(*e);
    auto* read = dynamic_cast<CFontEllipse*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_weights, e->m_weights);
    // A fifth of the box in x and a tenth in y: the radii of 150 become 30 and 15 around the
    // centre (130, 115), which is the target itself.
    const QRectF target(100, 100, 60, 30);
    const QPainterPath whole = PathOf(*read, target);
    ExpectNear(whole.boundingRect().topLeft(), {100, 100});
    ExpectNear(whole.boundingRect().bottomRight(), {160, 130});
    // Called only to fill the cache; from now on the ellipse is drawn as one move and 300 lines.
    read->GetPathLength();
    const QPainterPath flat = PathOf(*read, target);
    EXPECT_EQ(flat.elementCount(), 301); // the repeated first point adds no line
}

TEST(CFontEllipse, DamagedAnglesDrawAndMeasureSafely)
{
    // At 300 steps a turn, an end angle of 1e30 would ask for more points than any memory holds.
    // Such an ellipse measures 0 and PointAt answers (0, 0), while a radius that is not a number
    // draws nothing.
    CFontEllipse e(0, 0, 10, 10, 0, 1e30, 1);
    e.m_designBox = kBox300;
    EXPECT_EQ(e.GetPathLength(), 0.0f);
    QPointF normal;
    EXPECT_EQ(e.PointAt(5, normal), QPointF(0, 0));
    CFontEllipse nan(0, 0, std::nan(""), 10, 0, 1, 1);
    nan.m_designBox = kBox300;
    EXPECT_TRUE(PathOf(nan).isEmpty());
}

// Both sides start at the left-most point; side 1 runs up from there (the end
// angle backwards), side 2 down. Either way the normal points out of the ellipse.
TEST(CFontEllipse, SideChoosesTheDirectionOfTheRun)
{
    // The angle of one flattening step, about 0.0209. The first step moves 0.03 in x and 3.14 in
    // y, so the point at distance 1 still lies on the first chord, almost straight above or below
    // the start.
    const double t = kTwoPi / 300;
    struct Case {
        int side;
        QPointF second;
    } cases[] = {
        {1, {150 - 150 * std::cos(t), 150 - 150 * std::sin(t)}},
        {2, {150 - 150 * std::cos(t), 150 + 150 * std::sin(t)}},
    };
    for (const Case& c : cases) {
        auto e = presetEllipse();
        e->m_side = c.side;
        e->RecalcLengths();
        ASSERT_EQ(e->m_flattened.size(), 302u);
        ExpectNear(e->m_flattened[0], {0, 150});
        // The start is stored twice, so the first real step ends at index 2.
        ExpectNear(e->m_flattened[1], {0, 150});
        ExpectNear(e->m_flattened[2], c.second);
        ExpectNear(e->m_flattened.back(), {0, 150});
        QPointF normal;
        const QPointF p = e->PointAt(1, normal);
        EXPECT_NEAR(p.x(), 0, 0.02) << c.side;
        EXPECT_NEAR(p.y(), c.side == 1 ? 149 : 151, 0.01) << c.side;
        ExpectNear(normal, {-1, 0}, 0.05);
    }
}

// w2 scales the end angle's change (w1 and w3 are not read by the arc).
TEST(CFontArc, EndAngleFollowsTheThirdWeight)
{
    CFontArc arc(1, 150, 150, 100, 0, kPi);
    arc.m_designBox = kBox300;
    // Weights 1, 3 and 5 are 3, so that an arc which read one of them would miss the expected
    // values by far. Both drag points are 100 from the centre, so the radius would stay the same
    // in any case.
    arc.m_weights = {0, 3, 1, 3, 0, 3};
    arc.ApplyAdjust(kBox300, {50, 150}, {150, 250}, 0); // a quarter turn forward, same radius
    EXPECT_EQ(arc.m_startAngle, 0);
    EXPECT_NEAR(arc.m_endAngle, 3 * kPi / 2, 1e-6);
    EXPECT_EQ(arc.m_radius, 100);
}

// After an adjust the end angle is never below the start angle.
TEST(CFontEllipse, AdjustKeepsTheEndAfterTheStart)
{
    CFontEllipse e(150, 150, 100, 100, 0, kPi / 4, 1);
    e.m_designBox = kBox300;
    e.m_weights = {1, 0, 0, 0, 0, 0};
    PathBuilder preview;
    e.AddAdjustedPath(preview, kBox300, {50, 150}, {150, 250}, 0);
    e.ApplyAdjust(kBox300, {50, 150}, {150, 250}, 0); // the start moves a quarter turn forward, past the end
    // The start goes from 0 to pi/2 and passes the end at pi/4. The end is then taken one turn
    // later, at 9pi/4, which keeps the sweep positive.
    EXPECT_NEAR(e.m_startAngle, kPi / 2, 1e-6);
    EXPECT_NEAR(e.m_endAngle, kPi / 4 + kTwoPi, 1e-6);
    EXPECT_EQ(e.m_lengthsValid, 0);
    e.RecalcLengths();
    EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(e)));
}

// Records older than schema 6 carry no weights; reading one leaves them 0 and reports nothing.
TEST(OutlineRecords, ArcAndEllipseWeightsOnlyInSchemaSix)
{
    MessageRecorder messages;
    CFontArc arc(1, 150, 150, 100, 0, kPi);
    arc.m_weights = {1, 2, 3, 4, 5, 6};
    CFontEllipse ellipse(150, 150, 100, 50, 0, kPi, 1);
    ellipse.m_weights = {1, 2, 3, 4, 5, 6};
    for (CFontElement* o : {static_cast<CFontElement*>(&arc), static_cast<CFontElement*>(&ellipse)}) {
        const QByteArray full = Written([&](platform::ArchiveWriter& ar) { o->WriteRecord(ar); });
        for (int schema = 1; schema <= 5; ++schema) {
            // The base part of that schema, then the own part without its weights.
            QByteArray bytes = full.left(44);
            if (schema >= 4)
                bytes += full.mid(44, 8);
            if (schema >= 2)
                bytes += full.mid(52, 4);
            if (schema >= 3)
                bytes += full.mid(56, 4);
            if (schema >= 5)
                bytes += full.mid(60, 4);
            bytes += full.mid(64, full.size() - 64 - 24);
            // A new object for each schema, so that no weight or base field from the previous read
            // can hide one that was not read.
            auto back = CFontElement::CreateByTypeCode(o->m_typeCode);
            Reading(bytes, [&](platform::ArchiveReader& ar) {
                back->ReadRecord(ar, schema);
                EXPECT_EQ(ar.Remaining(), 0) << schema;
            });
            const auto weights =
                o == &arc ? dynamic_cast<CFontArc&>(*back).m_weights : dynamic_cast<CFontEllipse&>(*back).m_weights;
            EXPECT_EQ(weights, (std::array<float, 6>{})) << schema;
        }
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

// Side 1 runs from the end angle back to the start, side 2 forward.
TEST(CFontEllipse, PartialArcEndsBySide)
{
    struct Case {
        int side;
        QPointF first, last;
    } cases[] = {
        {1, {150, 200}, {0, 150}}, // E(pi / 2) is the lowest point, E(0) the left-most
        {2, {0, 150}, {150, 200}},
    };
    for (const Case& c : cases) {
        CFontEllipse e(150, 150, 150, 50, 0, kPi / 2, c.side);
        e.RecalcLengths();
        // 75 steps for a quarter turn give 76 points, and the repeated first one makes 77.
        ASSERT_EQ(e.m_flattened.size(), 77u);
        ExpectNear(e.m_flattened.front(), c.first);
        ExpectNear(e.m_flattened.back(), c.last);
    }
}

// Without cached points the whole ellipse is centred on the target, each
// radius scaled by its own side of the design box.
TEST(CFontEllipse, WholeEllipseUsesBothRadii)
{
    // The centre (40, 40) and the half turn have no effect on the drawing here. The radii become
    // 150 * 60 / 300 = 30 and 75 * 30 / 300 = 7.5 around the target's centre (130, 115).
    CFontEllipse e(40, 40, 150, 75, 0, kPi, 1);
    e.m_designBox = kBox300;
    const QRectF bounds = PathOf(e, QRectF(100, 100, 60, 30)).boundingRect();
    ExpectNear(bounds.topLeft(), {100, 107.5});
    ExpectNear(bounds.bottomRight(), {160, 122.5});
}

// Previews follow the owner's figure rule as the committed outline does.
TEST(OutlinePreviews, KeepTheOwnersFigureRule)
{
    for (int owner : {10, 11, 15}) {
        SCOPED_TRACE(owner);
        std::vector<std::unique_ptr<CFontElement>> outlines;
        auto e = std::make_unique<CFontEllipse>(150, 150, 150, 150, 0, kTwoPi, 1);
        e->m_weights = {0, 0, 0, 1, 0, -1};
        outlines.push_back(std::move(e));
        outlines.push_back(std::make_unique<CFontArc>(1, 150, 150, 100, 0, kPi));
        for (auto& o : outlines) {
            o->m_designBox = kBox300;
            o->m_ownerKind = owner;
            PathBuilder preview, committed;
            // Both paths need a figure to begin with, or there would be nothing for the outline to
            // join. One move in the result means that it joined this line, two that it started its
            // own figure.
            preview.AddLine({-10, -10}, {-5, -5});
            committed.AddLine({-10, -10}, {-5, -5});
            o->AddAdjustedPath(preview, kBox300, {160, 280}, {160, 300}, 0);
            o->ApplyAdjust(kBox300, {160, 280}, {160, 300}, 0);
            // Must come after ApplyAdjust and before AddToPath: the committed ellipse has to be
            // drawn through its new points, as the preview was.
            o->RecalcLengths();
            o->AddToPath(committed, kBox300);
            // Only an art font's ellipse starts a figure; an arc never joins the one before it.
            const bool joins = o->m_typeCode == CFontElement::kEllipse && owner != 10;
            EXPECT_EQ(MoveCount(committed.Path()), joins ? 1 : 2) << o->m_typeCode;
            EXPECT_EQ(MoveCount(preview.Path()), MoveCount(committed.Path())) << o->m_typeCode;
            EXPECT_EQ(PathPoints(preview.Path()), PathPoints(committed.Path())) << o->m_typeCode;
        }
    }
}

// A point drag keeps the circle's start angle; the constructor of an
// ellipse whose end is before its start takes the end a turn later.
TEST(CFont3pCircle, AdjustKeepsTheStartAngle)
{
    CFont3pCircle c(1, {0, 150}, {150, 0}, {300, 150}, 0.5);
    c.m_designBox = kBox300;
    c.m_weights = {0, 0, 0, 1, 0, 0};
    c.ApplyAdjust(kBox300, {150, 50}, {150, 0}, 1);
    EXPECT_EQ(c.m_startAngle, 0.5);
    EXPECT_EQ(c.m_endAngle, 0.5 + kTwoPi);

    // The end angle 1 lies before the start 4 and becomes 1 + 2pi = 7.28.
    CFontEllipse e(0, 0, 10, 10, 4, 1, 1);
    EXPECT_EQ(e.m_startAngle, 4);
    EXPECT_EQ(e.m_endAngle, 1 + kTwoPi);
}

// A flat ellipse has level steps only: their normal is chosen by the side.
TEST(CFontEllipse, LevelStepNormalBySide)
{
    for (int side : {1, 2}) {
        CFontEllipse flat(150, 150, 100, 0, 0, kPi, side);
        const float length = flat.GetPathLength();
        // With m_ry = 0 the half turn is the level line between x = 50 and x = 250. No step goes
        // up or down, so the direction of the steps alone decides the normal.
        EXPECT_NEAR(length, 200, 0.01);
        QPointF normal;
        flat.PointAt(length / 3, normal);
        ExpectNear(normal, {0, side == 1 ? -1.0 : 1.0});
    }
}

// Anchors 0, 1 and 2 carry the handle on p1, p2 and p3; the drag range is mapped with them.
TEST(CFont3pCircle, HandleTable)
{
    CFont3pCircle c(1, {0, 150}, {150, 0}, {300, 150}, 0);
    c.m_designBox = kBox300;
    c.m_dragFrom = QPointF(0, 0);
    c.m_dragTo = QPointF(300, 150);
    const QRectF target(0, 0, 600, 150);
    // The target doubles x and halves y, so p3 = (300, 150) gives (600, 75). The ends of the drag
    // range pass through the same mapping, whichever anchor is set.
    const QPointF expected[] = {{0, 75}, {300, 0}, {600, 75}};
    for (int anchor = 0; anchor < 3; ++anchor) {
        c.m_anchor = anchor;
        std::vector<QPointF> h, f, t;
        ASSERT_EQ(c.GetAdjustHandles(h, f, t, target), 1);
        ExpectNear(h[0], expected[anchor]);
        ExpectNear(f[0], {0, 0});
        ExpectNear(t[0], {600, 75});
    }
    for (int anchor : {-1, 3}) {
        c.m_anchor = anchor;
        std::vector<QPointF> h, f, t;
        EXPECT_EQ(c.GetAdjustHandles(h, f, t, target), 0);
        EXPECT_TRUE(h.empty());
    }
}

// The balloon form reads the object with the balloon's own schema.
TEST(OutlineRecords, BalloonFormReadsWithTheBalloonSchema)
{
    MessageRecorder messages;
    CFontArc arc(1, 150, 150, 100, 0, kPi);
    arc.m_weights = {1, 2, 3, 4, 5, 6};
    QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { CFontElement::WriteTyped(ar, arc); });
    bytes.chop(24); // a schema-5 record has no weights
    std::unique_ptr<CFontElement> back;
    Reading(bytes, [&](platform::ArchiveReader& ar) {
        // The schema is handed in by the caller, and the object remembers it in m_loadedSchema.
        // With the current schema instead of 5, the read would look for weights that are no longer
        // in the bytes.
        back = CFontElement::ReadTyped(ar, 5);
        EXPECT_EQ(ar.Remaining(), 0);
    });
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_loadedSchema, 5);
    EXPECT_EQ(dynamic_cast<CFontArc&>(*back).m_weights, (std::array<float, 6>{}));
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

// Reading a record into an object makes its caches stale.
TEST(OutlineRecords, ReadingInvalidatesTheCaches)
{
    CFontEllipse e(150, 150, 100, 50, 0, kPi, 1);
    e.m_designBox = kBox300;
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { e.WriteRecord(ar); });
    CFontEllipse other(10, 10, 5, 5, 0, kTwoPi, 1);
    // Fills the cache with the length of the small circle, about 31.4. If reading left it valid,
    // the last check would get that value instead of about 242 for the half ellipse.
    other.GetPathLength();
    ASSERT_EQ(other.m_lengthsValid, 1);
    Reading(bytes, [&](platform::ArchiveReader& ar) { other.ReadRecord(ar, CFontElement::kSchema); });
    EXPECT_EQ(other.m_lengthsValid, 0);
    EXPECT_NEAR(other.GetPathLength(), e.GetPathLength(), 1e-3);
}

// Each weight pair moves its own point of the circle, and each ellipse
// weight its own edge.
TEST(CFont3pCircle, ThirdPointFollowsTheLastPair)
{
    CFont3pCircle c(1, {0, 150}, {150, 0}, {300, 150}, 0);
    c.m_designBox = kBox300;
    // The drag is (10, 20), but the last pair is (0, 1), so p3 takes only the 20 in y and its x
    // stays at 300.
    c.m_weights = {0, 0, 0, 0, 0, 1};
    c.ApplyAdjust(kBox300, {310, 170}, {300, 150}, 2);
    ExpectNear(c.m_p1, {0, 150});
    ExpectNear(c.m_p2, {150, 0});
    ExpectNear(c.m_p3, {300, 170});
}

TEST(CFontEllipse, WeightsMoveTheirEdges)
{
    struct Case {
        std::array<float, 6> weights;
        double left, top, right, bottom;
    } cases[] = {
        {{0, 0, 1, 0, 0, 0}, 50, 100, 270, 200},
        {{0, 0, 0, 1, 0, 0}, 50, 100, 250, 230},
        {{0, 0, 0, 0, 1, 0}, 70, 100, 250, 200},
        {{0, 0, 0, 0, 0, 1}, 50, 130, 250, 200},
    };
    for (const Case& c : cases) {
        CFontEllipse e(150, 150, 100, 50, 0, kPi, 1);
        e.m_designBox = kBox300;
        e.m_weights = c.weights;
        e.ApplyAdjust(kBox300, {270, 180}, {250, 150}, 0); // a drag of (20, 30)
        EXPECT_EQ(e.m_startAngle, 0);
        EXPECT_NEAR(e.m_endAngle, kPi, 1e-12);
        EXPECT_NEAR(e.m_cx - e.m_rx, c.left, 1e-4);
        EXPECT_NEAR(e.m_cy - e.m_ry, c.top, 1e-4);
        EXPECT_NEAR(e.m_cx + e.m_rx, c.right, 1e-4);
        EXPECT_NEAR(e.m_cy + e.m_ry, c.bottom, 1e-4);
    }
}
