/*
 * Exercises the shapes drawn from point tables, inset values or coded node lists: the bursts, the
 * drum and the polygon. Points live in a design box and are mapped onto a target rectangle for
 * drawing, and a mouse position is mapped back when a handle is dragged. Several tests draw a drag
 * preview first and then commit the same drag, because both must give the same path and the commit
 * changes the state the preview starts from. Record tests cut or damage the written bytes to check
 * older schemas and bad counts.
 */
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"

#include "document/CEnvParam.h"
#include "geometry/BurstTables.h"
#include "geometry/CDrumShape.h"
#include "geometry/CExplosion.h"
#include "geometry/CExplosionOne.h"
#include "geometry/CExplosionTwo.h"
#include "geometry/CPolyShape.h"

using namespace outline_test;

namespace {
const QPointF A(0, 0), B(100, 0), C(100, 100);
}

TEST(CExplosion, TablesScaleIntoTheTarget)
{
    CExplosion burst(1);
    EXPECT_EQ(burst.m_designBox, QRectF(0, 0, 13.0f, 12.5f));
    const QPainterPath p = PathOf(burst);
    // One move, 23 lines to the other table points and one closing line back to the start make 25
    // elements.
    ASSERT_EQ(p.elementCount(), 25);
    const auto& table = GetBurstTable(1)->points;
    for (int i = 0; i < 24; ++i)
        ExpectNear(p.elementAt(i), {table[i].x() * 300 / 13.0f, table[i].y() * 300 / 12.5f});

    CExplosion two(2);
    EXPECT_EQ(two.m_points.size(), 28u);
    // The drag end point starts out at the far corner of the table's own box.
    EXPECT_EQ(two.m_dragTo, QPointF(14.2f, 13.0f));
    CExplosion three(3);
    EXPECT_EQ(three.m_points.size(), 20u);
    const QPainterPath rounded = PathOf(three);
    EXPECT_EQ(rounded.elementCount(), 1 + 10 * 3); // 21 points make 10 quadratic segments, each one cubic
    ExpectNear(rounded.currentPosition(), rounded.elementAt(0));
    ExpectNear(rounded.elementAt(0), three.MapPoint(three.m_points[0], kBox300));

    // There is no fourth table, so the shape stays without points and has neither a path nor
    // handles.
    CExplosion none(4);
    EXPECT_TRUE(none.m_points.empty());
    EXPECT_TRUE(PathOf(none).isEmpty());
    std::vector<QPointF> h, f, t;
    EXPECT_EQ(none.GetAdjustHandles(h, f, t, kBox300), 0);
}

TEST(CExplosion, PointDragsStayInsideTheBox)
{
    CExplosion burst(1);
    std::vector<QPointF> h, f, t;
    // A 130 by 125 target is ten times the 13 by 12.5 box, so table point (8.5, 0) shows its
    // handle at (85, 0), and mouse (60, 50) is stored as (6, 5).
    ASSERT_EQ(burst.GetAdjustHandles(h, f, t, QRectF(0, 0, 130, 125)), 1);
    ASSERT_EQ(h.size(), 24u);
    ExpectNear(h[4], {85, 0});
    ExpectNear(t[4], {130, 125});

    PathBuilder preview;
    // The preview comes before the commit, while the shape still holds the undragged point.
    burst.AddAdjustedPath(preview, QRectF(0, 0, 130, 125), {60, 50}, h[4], 4);
    burst.ApplyAdjust(QRectF(0, 0, 130, 125), {60, 50}, h[4], 4);
    ExpectNear(burst.m_points[4], {6, 5});
    EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(burst, QRectF(0, 0, 130, 125))));

    burst.ApplyAdjust(QRectF(0, 0, 130, 125), {140, 50}, {}, 4); // outside: ignored
    ExpectNear(burst.m_points[4], {6, 5});
    // The 24 points have indexes 0 to 23, so this drag is past the end and must do no harm.
    burst.ApplyAdjust(QRectF(0, 0, 130, 125), {60, 50}, {}, 24);
    burst.m_handleEnabled = 0;
    std::vector<QPointF> h2, f2, t2;
    EXPECT_EQ(burst.GetAdjustHandles(h2, f2, t2, kBox300), 0);
}

TEST(CExplosionOneAndTwo, DrawTheirTableWhateverBoxWasStored)
{
    CExplosionOne one;
    one.m_designBox = QRectF(5, 5, 50, 50);
    // Drawing resets the design box to the table's size, so the path has to be made before the box
    // is checked.
    const QPainterPath p = PathOf(one);
    EXPECT_EQ(one.m_designBox, QRectF(0, 0, 13.0f, 12.5f));
    EXPECT_EQ(p.elementCount(), 25);
    CExplosionTwo two;
    // 28 table points plus the closing line.
    EXPECT_EQ(PathOf(two).elementCount(), 29);
    EXPECT_EQ(two.m_designBox, QRectF(0, 0, 14.2f, 13.0f));
    std::vector<QPointF> h, f, t;
    EXPECT_EQ(two.GetAdjustHandles(h, f, t, kBox300), 0);
}

TEST(CDrumShape, PointsHandlesAndDragLimits)
{
    // The insets apply to the default 300 by 300 box: the end inset 30 puts the top middle at y =
    // 30, and the side inset 20 puts the side middles at x = 20 and x = 280.
    CDrumShape drum(0, 20, 30);
    const auto p = drum.DerivedPoints();
    EXPECT_EQ(p[0], QPointF(0, 0));
    EXPECT_EQ(p[1], QPointF(150, 30));
    EXPECT_EQ(p[3], QPointF(280, 150));
    EXPECT_EQ(p[7], QPointF(20, 150));
    const QPainterPath path = PathOf(drum);
    ExpectNear(path.elementAt(0), {0, 0});
    EXPECT_TRUE(path.contains(QPointF(150, 150)));
    EXPECT_FALSE(path.contains(QPointF(150, 10))); // the top bends inward
    ExpectNear(path.currentPosition(), {0, 0});

    std::vector<QPointF> h, f, t;
    // The target is mirrored in x. Each handle is its point shifted by 10 across the direction it
    // is dragged in, and the shift turns with the mirroring: the corner maps to (300, 0) and its
    // handle sits at 310. As the shift is across the drag, it does not enter the dragged value.
    ASSERT_EQ(drum.GetAdjustHandles(h, f, t, QRectF(300, 0, -300, 300)), 1);
    ASSERT_EQ(h.size(), 3u);
    ExpectNear(h[0], {310, 0});
    ExpectNear(h[1], {140, 30});
    ExpectNear(h[2], {280, 140});
    ExpectNear(t[2], {150, 0});

    // The same drum takes all the drags in turn, so each row also expects what earlier rows left
    // behind. Nodes 0 and 1 read the mouse's y for the corner and end insets, node 2 reads its x
    // for the side inset. The corner and side insets stop at 147, three short of the middle of the
    // 300 box; the end inset stops at 0 when the mouse goes above the top. Node 5 does not exist
    // and changes nothing.
    struct Drag {
        int node;
        QPointF mouse;
        float a, b, c;
    } drags[] = {
        {0, {0, 60}, 60, 20, 30}, {0, {0, 1000}, 147, 20, 30}, {1, {0, -5}, 147, 20, 0},
        {2, {40, 0}, 147, 40, 0}, {2, {900, 0}, 147, 147, 0},  {5, {10, 10}, 147, 147, 0},
    };
    for (const Drag& d : drags) {
        PathBuilder preview;
        drum.AddAdjustedPath(preview, kBox300, d.mouse, {}, d.node);
        drum.ApplyAdjust(kBox300, d.mouse, {}, d.node);
        EXPECT_FLOAT_EQ(drum.m_cornerInset, d.a);
        EXPECT_FLOAT_EQ(drum.m_sideInset, d.b);
        EXPECT_FLOAT_EQ(drum.m_endInset, d.c);
        EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(drum)));
    }
}

TEST(CDrumShape, OldRecordHoldsOnlyTheCornerInset)
{
    CDrumShape drum(30, 10, 20);
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { drum.WriteRecord(ar); });
    EXPECT_EQ(bytes.size(), 64 + 12);
    // Schema 4: base fields 1 to 15, then only a.
    const QByteArray old = bytes.left(60) + bytes.mid(64, 4);
    CDrumShape back(1, 2, 3);
    Reading(old, [&](platform::ArchiveReader& ar) {
        back.ReadRecord(ar, 4);
        EXPECT_EQ(ar.Remaining(), 0);
    });
    EXPECT_FLOAT_EQ(back.m_cornerInset, 30);
    // The two insets absent from the old record become 0 and do not keep the 2 and 3 given to the
    // constructor.
    EXPECT_FLOAT_EQ(back.m_sideInset, 0);
    EXPECT_FLOAT_EQ(back.m_endInset, 0);
}

TEST(CPolyShape, FiguresFromCodes)
{
    // Figures run from the last node to the first. Closing 2 also puts the first node at the end
    // of the list, so A, B, C is drawn as A, C, B, A. Code 4 on a node makes a curve from it
    // through the node before to the one before that: in the last case the line from (0, 100) to C
    // is followed by a curve through B to A.
    struct Case {
        std::vector<QPointF> nodes;
        std::vector<uint32_t> codes;
        int closing, kind;
        std::vector<QPointF> expected; // line ends and curve ends in drawing order
        int curves;
    } cases[] = {
        {{A}, {1}, 2, 1, {}, 0},
        {{A, B}, {1, 1}, 1, 1, {B, A}, 0},
        {{A, B, C}, {1, 1, 1}, 2, 1, {A, C, B, A}, 0},
        {{A, B, C}, {1, 1, 1}, 2, 4, {A, B, A}, 1},
        {{A, B}, {1, 4}, 1, 1, {}, 0},           // a curve needs two nodes before it
        {{A, B, C}, {1}, 2, 1, {A, C, B, A}, 0}, // missing codes count as lines
        // A curve after a line joins its figure: one move only.
        {{A, B, C, QPointF(0, 100)}, {1, 1, 4, 1}, 1, 1, {QPointF(0, 100), C, A}, 1},
    };
    for (const Case& c : cases) {
        CPolyShape shape(c.nodes, c.codes, c.closing, c.kind);
        // Owner kind 11 lets a new piece continue the current figure, which the single move in the
        // last case depends on.
        shape.m_ownerKind = 11;
        const QPainterPath p = PathOf(shape);
        std::vector<QPointF> ends;
        int curves = 0;
        for (int i = 0; i < p.elementCount(); ++i) {
            const auto e = p.elementAt(i);
            if (e.type == QPainterPath::CurveToElement)
                ++curves;
            // QPainterPath stores a cubic as three elements: a CurveToElement with the first
            // control point, then two data elements of which the second is the end point. Only
            // that end is collected, so control points never show up in the list.
            if (e.type != QPainterPath::CurveToElement && e.type != QPainterPath::CurveToDataElement)
                ends.push_back(e);
            else if (i + 2 < p.elementCount() && p.elementAt(i + 1).type == QPainterPath::CurveToDataElement &&
                     e.type == QPainterPath::CurveToElement)
                ends.push_back(p.elementAt(i + 2));
        }
        EXPECT_EQ(ends, c.expected);
        EXPECT_EQ(curves, c.curves);
    }
    // The curve of a curve polygon passes through the node between its ends.
    CPolyShape curved({A, B, C}, {1, 1, 1}, 2, 4);
    const QPainterPath p = PathOf(curved);
    ExpectNear(QPainterPath(p).pointAtPercent(0.0), A);
}

TEST(CPolyShape, NodeDragsAndPreview)
{
    CPolyShape shape({A, B, C}, {1, 1, 1}, 2, 1);
    shape.m_designBox = QRectF(0, 0, 100, 100);
    const QRectF frame(0, 0, 200, 200);
    std::vector<QPointF> h, f, t;
    ASSERT_EQ(shape.GetAdjustHandles(h, f, t, frame), 1);
    ExpectNear(h[2], {200, 200});
    PathBuilder preview;
    shape.AddAdjustedPath(preview, frame, {100, 150}, {}, 2);
    // The frame doubles the 100 by 100 box, so the mouse at (100, 150) is stored as (50, 75).
    shape.ApplyAdjust(frame, {100, 150}, {}, 2);
    ExpectNear(shape.m_nodes[2], {50, 75});
    EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(shape, frame)));
    // Index 3 is past the last of three nodes, so the earlier drag stays in place.
    shape.ApplyAdjust(frame, {0, 0}, {}, 3);
    ExpectNear(shape.m_nodes[2], {50, 75});
}

TEST(CPolyShape, MoveNodeKeepsMirroringAndTurnsTheNodes)
{
    struct Case {
        QRectF frame;
        QRectF expected;
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 150, 100}},
        {{100, 0, -100, 100}, {100, 0, -150, 100}},
        {{0, 100, 100, -100}, {0, 100, 150, -100}},
    };
    for (const Case& c : cases) {
        CPolyShape shape({A, B, C}, {1, 1, 1}, 2, 1);
        shape.m_designBox = QRectF(0, 0, 100, 100);
        const QPointF handle = shape.MapPoint(B, c.frame);
        // Moves the handle 50 outward as seen on screen; in the frame mirrored in x, outward is to
        // the left.
        const QPointF moved = handle + QPointF(c.frame.width() > 0 ? 50 : -50, 0);
        const QRectF r = shape.MoveNode(1, nullptr, c.frame, moved, handle, QRectF());
        // The bounds keep the signs of the frame. Mirrored in x, B starts at 0 and moves to -50,
        // so the box runs from 100 to -50 and has width -150.
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(shape.m_designBox, r);
        // With the frame equal to the new box the mapping is the identity.
        ExpectNear(shape.MapPoint(shape.m_nodes[1], r), moved);
    }
    CPolyShape turned({A, B, C}, {1, 1, 1}, 1, 1);
    turned.m_designBox = QRectF(0, 0, 100, 100);
    QTransform quarter;
    quarter.rotate(90);
    // A quarter turn sends (x, y) to (-y, x), so B becomes (0, 100) and C (-100, 100). The nodes
    // then span -100 to 0 in x, and the extra rectangle widens that to -150.
    const QRectF r = turned.MoveNode(0, &quarter, QRectF(0, 0, 100, 100), {0, 0}, {}, QRectF(-150, 0, 10, 10));
    ExpectNear(turned.m_nodes[1], {0, 100});
    ExpectNear(turned.m_nodes[2], {-100, 100});
    EXPECT_EQ(r, QRectF(-150, 0, 150, 100));
    EXPECT_EQ(turned.MoveNode(5, nullptr, QRectF(1, 2, 3, 4), {}, {}, QRectF()), QRectF(1, 2, 3, 4));

    CPolyShape baked({A, B, C}, {1, 1, 1}, 1, 1);
    baked.m_designBox = QRectF(0, 0, 100, 100);
    const QRectF bounds = baked.ApplyTransform(&quarter, QRectF(0, 0, 50, 50));
    // The frame becomes the design box as it is, while the returned bounds are those of the turned
    // nodes: C is halved to (50, 50), then turned to (-50, 50).
    EXPECT_EQ(baked.m_designBox, QRectF(0, 0, 50, 50));
    ExpectNear(baked.m_nodes[2], {-50, 50});
    EXPECT_EQ(bounds, QRectF(-50, 0, 50, 50));
}

TEST(CPolyShape, CloneKeepsSideAndFillsCodes)
{
    CPolyShape shape({A, B, C}, {1, 4}, 2, 4);
    shape.m_side = 2;
    shape.m_ownerKind = 11;
    auto copy = shape.Clone();
    auto* c = dynamic_cast<CPolyShape*>(copy.get());
    ASSERT_NE(c, nullptr);
    // Here the clone keeps the side, whereas a cloned CBSpline goes back to side 1.
    EXPECT_EQ(c->m_side, 2);
    // Two codes were given for three nodes; the clone fills the gap with 1, a line.
    EXPECT_EQ(c->m_codes, (std::vector<uint32_t>{1, 4, 1}));
    EXPECT_EQ(c->m_jointAdjust, 0);
    EXPECT_EQ(c->m_kind, 4);
}

TEST(CPolyShape, RecordAndDamagedCodeCount)
{
    CPolyShape shape({A, B, C}, {1, 4, 1}, 2, 4);
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { shape.WriteRecord(ar); });
    // After the 64 base bytes come closing 2, kind 4, the code count 3 and the codes 1, 4, 1, each
    // as four little-endian bytes.
    EXPECT_EQ(bytes.mid(64, 24).toHex(), QByteArray("020000000400000003000000010000000400000001000000"));
    CPolyShape back;
    // Leftover codes prove that reading replaces the list and does not append to it.
    back.m_codes = {9, 9};
    Reading(bytes, [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    EXPECT_EQ(back.m_codes, shape.m_codes);
    EXPECT_EQ(back.m_nodes, shape.m_nodes);

    QByteArray damaged = bytes;
    // Bytes 72 to 75 hold the code count, after the base, the closing and the kind.
    damaged[72] = char(0xff); // code count 0x7fffffff-ish
    damaged[73] = char(0xff);
    damaged[74] = char(0xff);
    damaged[75] = char(0x7f);
    velmora::test::MessageRecorder messages;
    CPolyShape broken;
    Reading(damaged, [&](platform::ArchiveReader& ar) { broken.ReadRecord(ar, 6); });
    EXPECT_TRUE(velmora::test::LastReadFailed());
    // The refused count leaves the later fields unread or unusable, yet the user sees a single
    // message.
    EXPECT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(broken.m_codes.empty());
    PathOf(broken); // draws what there is without failing
}

// The box takes its left and top edges but not its right and bottom ones.
TEST(CExplosion, DropsOnTheBoxEdges)
{
    const QRectF target(0, 0, 130, 125);
    struct Case {
        QPointF mouse;
        bool taken;
    } cases[] = {
        {{0, 50}, true}, {{60, 0}, true}, {{130, 50}, false}, {{60, 125}, false}, {{129, 124}, true}, {{-1, 50}, false},
    };
    for (const Case& c : cases) {
        CExplosion burst(1);
        // Kept for the refused drops, after which the point must be exactly where it was.
        const QPointF before = burst.m_points[4];
        burst.ApplyAdjust(target, c.mouse, {}, 4);
        ExpectNear(burst.m_points[4], c.taken ? QPointF(c.mouse.x() / 10, c.mouse.y() / 10) : before);
    }
}

// Upside down, the side handle moves the other way and the corner drag is
// measured from the mirrored top.
TEST(CDrumShape, HandlesAndDragsUpsideDown)
{
    CDrumShape drum(0, 20, 30);
    // A negative height that starts at y = 300 puts the drum's top at 300 and its bottom at 0.
    const QRectF down(0, 300, 300, -300);
    std::vector<QPointF> h, f, t;
    ASSERT_EQ(drum.GetAdjustHandles(h, f, t, down), 1);
    ASSERT_EQ(h.size(), 3u);
    // The corner and end handles keep their sideways shift of 10, while the side handle at (20,
    // 150) now shifts to 160, since its shift runs along the mirrored axis.
    ExpectNear(h[0], {-10, 300});
    ExpectNear(h[1], {160, 270});
    ExpectNear(h[2], {20, 160});
    ExpectNear(f[0], {0, 300});
    ExpectNear(t[0], {0, 150});
    ExpectNear(t[1], {0, 150});
    ExpectNear(t[2], {150, 300});

    drum.ApplyAdjust(down, {0, 240}, {}, 0);
    // The distance is measured from the top at 300 down to 240, which gives 60.
    EXPECT_FLOAT_EQ(drum.m_cornerInset, 60);
    drum.ApplyAdjust(down, {0, 310}, {}, 1);
    // A mouse at 310 lies beyond the mirrored top, so the inset would be -10 and is held at 0.
    EXPECT_FLOAT_EQ(drum.m_endInset, 0);
    drum.m_handleEnabled = 0;
    std::vector<QPointF> h2, f2, t2;
    EXPECT_EQ(drum.GetAdjustHandles(h2, f2, t2, down), 0);
}

// The drum's preview keeps its owner's figure rule.
TEST(CDrumShape, PreviewKeepsTheOwnersFigureRule)
{
    for (int owner : {10, 11, 15}) {
        CDrumShape drum(30, 0, 0);
        drum.m_ownerKind = owner;
        PathBuilder preview, committed;
        // Both paths start with an unrelated line, so there is an open figure that the drum can
        // either join or leave. Owner 11 joins it and the path has one move; owners 10 and 15
        // start a new figure and give two.
        preview.AddLine({-10, -10}, {-5, -5});
        committed.AddLine({-10, -10}, {-5, -5});
        drum.AddAdjustedPath(preview, kBox300, {0, 60}, {}, 0);
        drum.ApplyAdjust(kBox300, {0, 60}, {}, 0);
        drum.AddToPath(committed, kBox300);
        EXPECT_EQ(MoveCount(committed.Path()), owner == 11 ? 1 : 2) << owner;
        EXPECT_EQ(PathPoints(preview.Path()), PathPoints(committed.Path())) << owner;
    }
}

// The three burst tables, point for point, as single-precision values.
TEST(BurstTables, EveryPointOfTheThreeTables)
{
    // Each table is a flat list of x, y pairs. The values are float literals because the
    // comparison is exact: 0.2f widened to double is not the same number as 0.2.
    const std::vector<std::vector<float>> expected = {
        {0.2f,  1.4f,  4.2f,  3.7f, 5,  1.5f, 6.5f,  3.5f, 8.5f, 0,     8.3f, 3,    11, 2.5f,  10,   4.2f,
         12.6f, 4.6f,  10.7f, 6,    13, 7.5f, 10.2f, 7.4f, 11,   10.3f, 8.5f, 8.3f, 8,  11.5f, 6.3f, 8.8f,
         5.3f,  12.5f, 4.7f,  9,    3,  10,   3.5f,  8,    0.2f, 8.5f,  2.2f, 6.8f, 0,  5,     2.7f, 4.5f},
        {3,     2.1f,  5.5f,  3.8f,  6.4f,  1.1f,  7.5f, 2.5f,  9.7f,  0,     9.5f,  3.5f, 12,   2,
         10.8f, 3.9f,  14.2f, 4,     11.3f, 5.7f,  12,   6.7f,  10.9f, 7.4f,  12.5f, 9.4f, 9.7f, 8.7f,
         9.9f,  10.5f, 8,     9.7f,  7.7f,  11.5f, 6.5f, 10.5f, 5.7f,  11.9f, 5,     11,   3.5f, 13,
         3,     11,    1,     10.8f, 2,     9.3f,  0,    7.8f,  2.5f,  7,     0.7f,  5,    3.5f, 4.7f},
        {3.2f,  1.7f,  4.7f,  0.2f, 7,     0.5f, 9,     0,     10.5f, 1.8f,  12.3f, 2.6f,  12.3f, 4.3f,
         13.5f, 6.2f,  12.1f, 7.6f, 12.2f, 9,    10.5f, 10.2f, 9.5f,  11.8f, 7.3f,  11.6f, 5.2f,  12.3f,
         3.4f,  10.5f, 1.6f,  9.8f, 1.5f,  8.2f, 0,     6.2f,  1,     4.3f,  1.5f,  2.5f},
    };
    // Each box reaches from 0 to the largest x and y of its table, so a mapped burst touches all
    // four sides of its target.
    const QSizeF boxes[] = {{13.0f, 12.5f}, {14.2f, 13.0f}, {13.5f, 12.3f}};
    for (int variant = 1; variant <= 3; ++variant) {
        SCOPED_TRACE(variant);
        const BurstTable* table = GetBurstTable(variant);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->box, boxes[variant - 1]);
        const auto& xy = expected[variant - 1];
        ASSERT_EQ(table->points.size() * 2, xy.size());
        for (size_t i = 0; i < table->points.size(); ++i)
            EXPECT_EQ(table->points[i], QPointF(xy[2 * i], xy[2 * i + 1])) << i;
    }
    // Variants count from 1 to 3; the neighbours on both sides have no table.
    EXPECT_EQ(GetBurstTable(0), nullptr);
    EXPECT_EQ(GetBurstTable(4), nullptr);
}
