/*
 * Pins the geometry of the closed shapes: their vertices, adjust handles, drag limits, clones and
 * records. Shapes are mostly built in a 300 by 300 design box and mapped to a target rectangle, so
 * expected numbers follow from the ratio of the two. A negative target width or height stands for
 * a mirrored shape, and drags must then be measured from the opposite edge. Stored values stay in
 * design units, and drawing as well as dragging can clamp them, so the order of calls on one
 * object matters.
 */
#include "OutlineTestUtil.h"

#include "geometry/CHeart.h"
#include "geometry/CHexagon.h"
#include "geometry/COctagon.h"
#include "geometry/CParallelQuad.h"
#include "geometry/CPentagon.h"
#include "geometry/CRoundRectangle.h"
#include "geometry/CStar.h"

using namespace outline_test;

namespace {
// Sets the design box straight after construction, because stored insets, radii and offsets are
// converted through it. With this box a target 600 wide doubles horizontal design values.
template <class T, class... Args> std::unique_ptr<T> make(Args... args)
{
    auto o = std::make_unique<T>(args...);
    o->m_designBox = kBox300;
    return o;
}

struct Handle {
    int count = 0;
    QPointF at, from, to;
};

// Flattens the three parallel lists into the first handle and its drag range. With no handle the
// points stay at (0, 0), so callers check the count before they compare positions.
Handle handleOf(const CFontElement& o, const QRectF& target)
{
    std::vector<QPointF> h, f, t;
    Handle out;
    out.count = o.GetAdjustHandles(h, f, t, target);
    if (!h.empty()) {
        out.at = h[0];
        out.from = f[0];
        out.to = t[0];
    }
    return out;
}

// Compares within a thousandth of a unit, because vertices that come from sines and cosines rarely
// land on the exact coordinates.
bool hasVertex(const QPainterPath& path, QPointF p)
{
    for (const QPointF& q : PathPoints(path)) {
        if (std::hypot(q.x() - p.x(), q.y() - p.y()) < 1e-3)
            return true;
    }
    return false;
}
} // namespace

// Drawing writes the clamped radius back to the object. Half the shorter target side is 25, and 25
// * 300 / 100 gives 75 design units, so 100 becomes 75. The second drawing shows that the clamp
// settles at once.
TEST(CRoundRectangle, DrawingClampsTheStoredRadius)
{
    auto r = make<CRoundRectangle>(100.0f);
    PathOf(*r, QRectF(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(r->m_radius, 75);
    PathOf(*r, QRectF(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(r->m_radius, 75);
    // A radius of 0 is the plain rectangle.
    auto plain = make<CRoundRectangle>(0.0f);
    const QPainterPath p = PathOf(*plain, QRectF(10, 10, 100, 50));
    EXPECT_EQ(p.boundingRect(), QRectF(10, 10, 100, 50));
    // One move and four lines, the last one returning to the start: radius 0 adds no arcs.
    EXPECT_EQ(p.elementCount(), 5);
    EXPECT_TRUE(PathOf(*plain, QRectF(10, 10, 0, 0)).boundingRect().isEmpty()); // no crash, nothing to see
}

// The handle sits at the radius along the bottom edge, 8 units below it when upright. In the
// mirrored target that edge lies at y = 0 and the handle goes to -14, on its outer side again.
TEST(CRoundRectangle, HandleAndDragClamps)
{
    auto r = make<CRoundRectangle>(30.0f);
    struct Case {
        QRectF target;
        QPointF at, from, to;
    } cases[] = {
        {{0, 0, 300, 300}, {30, 308}, {0, 150}, {150, 300}},
        {{0, 300, 300, -300}, {30, -14}, {0, 150}, {150, 0}},
    };
    for (const Case& c : cases) {
        const Handle h = handleOf(*r, c.target);
        ASSERT_EQ(h.count, 1);
        ExpectNear(h.at, c.at);
        ExpectNear(h.from, c.from);
        ExpectNear(h.to, c.to);
    }
    struct Drag {
        QRectF target;
        double mx;
        float radius;
    } drags[] = {
        {{0, 0, 600, 300}, -20, 0},     // left of the target
        {{0, 0, 600, 300}, 60, 30},     // 60 of 600 target units = 30 design units
        {{0, 0, 600, 300}, 500, 75},    // past half the shorter side: the largest radius
        {{600, 0, -600, 300}, 540, 30}, // mirrored: measured from the other edge
        {{0, 0, 0, 300}, 40, 0},
    };
    // All drags act on the same object, so each starts from the radius the one before left. The
    // zero-width target follows a radius of 30, so the expected 0 must really be written, without
    // a division by the width.
    for (const Drag& d : drags) {
        PathBuilder preview;
        r->AddAdjustedPath(preview, d.target, {d.mx, 0}, {}, 0);
        r->ApplyAdjust(d.target, {d.mx, 0}, {}, 0);
        EXPECT_FLOAT_EQ(r->m_radius, d.radius) << d.mx;
    }
    r->m_handleEnabled = 0;
    EXPECT_EQ(handleOf(*r, kBox300).count, 0);
}

// Variant 1 slants both sides the same way, so its offset may use the full width of 300. Variants
// 2 and 3 draw in both ends of one edge, which meet at 150. Variant 4 is a diamond on the side
// midpoints, and its handle moves vertically between the centre and the bottom.
TEST(CParallelQuad, VerticesAndHandlesOfEachVariant)
{
    struct Case {
        int variant;
        float offset;
        std::vector<QPointF> vertices;
        QPointF at, from, to;
    } cases[] = {
        {1, 60, {{60, 0}, {300, 0}, {240, 300}, {0, 300}}, {60, -14}, {0, 0}, {300, 0}},
        {2, 60, {{60, 0}, {240, 0}, {300, 300}, {0, 300}}, {60, -14}, {0, 0}, {150, 0}},
        {3, 60, {{0, 0}, {300, 0}, {240, 300}, {60, 300}}, {60, 308}, {0, 0}, {150, 0}},
        {4, 0, {{150, 0}, {300, 150}, {150, 300}, {0, 150}}, {164, 308}, {150, 150}, {150, 300}},
    };
    for (const Case& c : cases) {
        auto q = make<CParallelQuad>(c.offset);
        q->m_variant = c.variant;
        const QPainterPath p = PathOf(*q);
        ASSERT_EQ(p.elementCount(), 5) << c.variant;
        for (int i = 0; i < 4; ++i)
            ExpectNear(p.elementAt(i), c.vertices[i]);
        ExpectNear(p.elementAt(4), c.vertices[0]);
        const Handle h = handleOf(*q, kBox300);
        ASSERT_EQ(h.count, 1);
        ExpectNear(h.at, c.at);
        ExpectNear(h.from, c.from);
        ExpectNear(h.to, c.to);
    }
    auto bad = make<CParallelQuad>(10.0f);
    bad->m_variant = 5;
    EXPECT_TRUE(PathOf(*bad).isEmpty());
}

// The target is 600 wide, so x is halved: 450 gives 225, and 700 is held at 300 for variant 1 but
// at 150 for variant 2. Variant 4 reads y upward from the bottom edge: 300 - 250 gives 50, and y =
// 0 would give 300 but is held at 150.
TEST(CParallelQuad, DragLimitsByVariant)
{
    struct Case {
        int variant;
        QPointF mouse;
        float offset;
    } cases[] = {
        {1, {450, 0}, 225}, {1, {700, 0}, 300}, {1, {-5, 0}, 0},  {2, {700, 0}, 150},
        {3, {100, 0}, 50},  {4, {0, 250}, 50},  {4, {0, 0}, 150}, {4, {0, 400}, 0},
    };
    for (const Case& c : cases) {
        auto q = make<CParallelQuad>(0.0f);
        q->m_variant = c.variant;
        q->ApplyAdjust(QRectF(0, 0, 600, 300), c.mouse, {}, 0);
        EXPECT_FLOAT_EQ(q->m_offset, c.offset) << c.variant << " " << c.mouse.x() << "," << c.mouse.y();
    }
}

TEST(CPentagonAndHeart, HaveNoHandleWhateverTheFlagSays)
{
    auto p = make<CPentagon>();
    auto h = make<CHeart>();
    // The list needs one common element type, hence the casts. The pointers are only borrowed; the
    // two owners above outlive the loop.
    for (CFontElement* o : {static_cast<CFontElement*>(p.get()), static_cast<CFontElement*>(h.get())}) {
        o->m_handleEnabled = 1;
        o->m_anchor = 0;
        EXPECT_EQ(handleOf(*o, kBox300).count, 0);
    }
    const QPainterPath pentagon = PathOf(*p);
    EXPECT_TRUE(hasVertex(pentagon, {150, 0})); // the vertex at 270 degrees is the top
    // Drawing starts at -18 degrees, the upper right vertex, about (292.7, 103.6). The vertices
    // lie 72 degrees apart, and -18 + 4 * 72 = 270, which is the top because y grows downward.
    ExpectNear(pentagon.elementAt(0), {150 + 150 * std::cos(-0.1 * kPi), 150 + 150 * std::sin(-0.1 * kPi)});
}

// Owner kind 11 draws both halves as one figure, hence the single move. The target is half the
// design box, so the tip at (75, 147.5) is (150, 295) in design units and the notch at (75, 24.5)
// is (150, 49). One inner point is tried in each half, and one above the notch must be outside.
TEST(CHeart, TwoHalvesMeetAtTheTipAndTheNotch)
{
    auto h = make<CHeart>();
    h->m_ownerKind = 11;
    PathBuilder b;
    h->AddToPath(b, QRectF(0, 0, 150, 150));
    const QPainterPath p = b.Path();
    EXPECT_EQ(MoveCount(p), 1);
    ExpectNear(p.elementAt(0), {75, 147.5});
    EXPECT_TRUE(hasVertex(p, {75, 24.5}));
    EXPECT_TRUE(p.contains(QPointF(40, 60)));
    EXPECT_TRUE(p.contains(QPointF(110, 60)));
    EXPECT_FALSE(p.contains(QPointF(75, 10)));
}

TEST(CHexagon, VerticesHandleAndDrag)
{
    auto h = make<CHexagon>(75.0f);
    const QPainterPath p = PathOf(*h);
    EXPECT_EQ(PathPoints(p),
              (std::vector<QPointF>{{75, 0}, {225, 0}, {300, 150}, {225, 300}, {75, 300}, {0, 150}, {75, 0}}));
    const Handle hd = handleOf(*h, kBox300);
    ExpectNear(hd.at, {75, -14});
    ExpectNear(hd.to, {150, 0});
    // 1000 is far past the right edge, and the inset stops at 150, where the two ends of the top
    // edge meet. A drop left of the target gives 0 rather than a negative inset.
    h->ApplyAdjust(QRectF(0, 0, 600, 300), {1000, 0}, {}, 0);
    EXPECT_FLOAT_EQ(h->m_inset, 150);
    h->ApplyAdjust(QRectF(0, 0, 600, 300), {-1, 0}, {}, 0);
    EXPECT_FLOAT_EQ(h->m_inset, 0);
}

TEST(COctagon, VariantsAndInsetClamp)
{
    struct Case {
        int variant;
        int elements;
        std::vector<QPointF> vertices;
    } cases[] = {
        {1, 9, {{50, 0}, {250, 0}, {300, 50}, {0, 250}}},
        {2, 13, {{50, 0}, {250, 50}, {300, 50}, {50, 50}}},
        {3, 0, {{50, 0}, {250, 0}, {300, 50}, {0, 250}}},
    };
    for (const Case& c : cases) {
        auto o = make<COctagon>(50.0f);
        o->m_variant = c.variant;
        const QPainterPath p = PathOf(*o);
        // A count of 0 in the table means that the number of elements is not checked, as for the
        // variant with arcs. The other counts are one move plus one line per side: 1 + 8 and 1 +
        // 12.
        if (c.elements) {
            EXPECT_EQ(p.elementCount(), c.elements);
        }
        for (QPointF v : c.vertices)
            EXPECT_TRUE(hasVertex(p, v)) << c.variant << ": " << v.x() << "," << v.y();
    }
    // The octagon and the cross in drawing order.
    auto eight = make<COctagon>(50.0f);
    const std::vector<QPointF> octagon{{50, 0},   {250, 0}, {300, 50}, {300, 250}, {250, 300},
                                       {50, 300}, {0, 250}, {0, 50},   {50, 0}};
    EXPECT_EQ(PathPoints(PathOf(*eight)), octagon);
    auto cross = make<COctagon>(50.0f);
    cross->m_variant = COctagon::kCross;
    const std::vector<QPointF> crossPoints{{50, 0},    {250, 0},   {250, 50}, {300, 50}, {300, 250},
                                           {250, 250}, {250, 300}, {50, 300}, {50, 250}, {0, 250},
                                           {0, 50},    {50, 50},   {50, 0}};
    EXPECT_EQ(PathPoints(PathOf(*cross)), crossPoints);

    // Scooped corners are cut inward: the corner region is outside, the centre inside.
    auto scooped = make<COctagon>(50.0f);
    scooped->m_variant = 3;
    const QPainterPath s = PathOf(*scooped);
    EXPECT_FALSE(s.contains(QPointF(10, 10)));
    EXPECT_TRUE(s.contains(QPointF(150, 150)));
    EXPECT_TRUE(s.contains(QPointF(60, 5)));

    // Inset 0 of variant 3 is the plain rectangle.
    auto plain = make<COctagon>(0.0f);
    plain->m_variant = 3;
    EXPECT_EQ(PathOf(*plain).boundingRect(), QRectF(0, 0, 300, 300));
    EXPECT_EQ(PathOf(*plain).elementCount(), 5);

    // Half the shorter side is 25 of 100 target units, or 75 design units, so drawing alone lowers
    // 200 to 75. The drag to 90 would be 270 design units and meets the same limit.
    auto big = make<COctagon>(200.0f);
    PathOf(*big, QRectF(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(big->m_inset, 75);
    big->ApplyAdjust(QRectF(0, 0, 100, 50), {90, 0}, {}, 0);
    EXPECT_FLOAT_EQ(big->m_inset, 75); // limited by half the shorter side
    auto none = make<COctagon>(10.0f);
    none->m_variant = 4;
    EXPECT_TRUE(PathOf(*none).isEmpty());
}

TEST(CStar, VerticesHandleAndRatioLimits)
{
    auto five = make<CStar>(5, 0.39f);
    EXPECT_TRUE(hasVertex(PathOf(*five), {150, 0}));
    // Outer and inner vertices alternate, starting at angle 0 on the right. With ratio 0.4 the
    // inner radius is 0.4 * 150 = 60, and the first inner vertex lies at 45 degrees. Four points
    // give eight vertices, and the closing line makes nine elements.
    auto four = make<CStar>(4, 0.4f);
    const QPainterPath p4 = PathOf(*four);
    ExpectNear(p4.elementAt(0), {300, 150});
    ExpectNear(p4.elementAt(1), {150 + 60 * std::cos(kPi / 4), 150 + 60 * std::sin(kPi / 4)});
    EXPECT_EQ(p4.elementCount(), 9);

    const Handle h = handleOf(*four, kBox300);
    // The inner radius of 60 reaches x = 90 left of the centre, and the handle is drawn 8 units
    // further in, at 98. Mirrored, 90 becomes 210 and the shift turns round, which gives 202.
    ExpectNear(h.at, {98, 150});
    ExpectNear(h.to, {150, 0});
    ExpectNear(handleOf(*four, QRectF(300, 0, -300, 300)).at, {202, 150});

    struct Drag {
        double mx;
        float ratio;
    } drags[] = {{-10, 1}, {0, 1}, {75, 0.5f}, {150, 0.02f}, {1000, 0.02f}};
    // The ratio is the distance from the centre over the half width: x = 75 gives (150 - 75) / 150
    // = 0.5. A drop on or beyond the centre is held at 0.02, so the ratio never reaches zero here,
    // and one left of the box is held at 1.
    for (const Drag& d : drags) {
        four->ApplyAdjust(kBox300, {d.mx, 0}, {}, 0);
        EXPECT_NEAR(four->m_innerRatio, d.ratio, 1e-6) << d.mx;
    }
    // Point counts outside the permitted range must give an empty path; kMaxPoints + 1 is the
    // first count past the upper end.
    for (int bad : {0, -3, CStar::kMaxPoints + 1}) {
        auto s = make<CStar>(bad, 0.5f);
        EXPECT_TRUE(PathOf(*s).isEmpty());
    }
}

TEST(ClosedShapes, PreviewEqualsCommit)
{
    std::vector<std::unique_ptr<CFontElement>> shapes;
    shapes.push_back(make<CRoundRectangle>(30.0f));
    shapes.push_back(make<CParallelQuad>(60.0f));
    shapes.push_back(make<CHexagon>(75.0f));
    shapes.push_back(make<COctagon>(50.0f));
    shapes.push_back(make<CStar>(8, 0.765f));
    const QRectF target(20, 10, 400, -250);
    for (auto& s : shapes) {
        // The preview has to be taken before the commit, while the shape still holds its old
        // value. Drawing the committed shape into the same target must then give the same points,
        // so what the user sees while dragging is what is stored on release. The negative height
        // includes mirroring.
        PathBuilder preview;
        s->AddAdjustedPath(preview, target, {90, 40}, {}, 0);
        s->ApplyAdjust(target, {90, 40}, {}, 0);
        EXPECT_EQ(PathPoints(preview.Path()), PathPoints(PathOf(*s, target))) << s->m_typeCode;
    }
}

TEST(ClosedShapes, ClonesHaveSideOneAndOwnerKindByClass)
{
    std::vector<std::unique_ptr<CFontElement>> shapes;
    shapes.push_back(make<CRoundRectangle>(30.0f));
    shapes.push_back(make<CParallelQuad>(60.0f));
    shapes.push_back(make<CPentagon>());
    shapes.push_back(make<CHexagon>(75.0f));
    shapes.push_back(make<COctagon>(50.0f));
    shapes.push_back(make<CHeart>());
    shapes.push_back(make<CStar>(8, 0.765f));
    for (auto& s : shapes) {
        s->m_side = 2;
        s->m_ownerKind = 15;
        s->m_anchor = 3;
        s->m_handleOffset = QPointF(1, 2);
        s->m_handleEnabled = 0;
        auto c = s->Clone();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_typeCode, s->m_typeCode);
        EXPECT_EQ(c->m_side, 1);
        const bool keepsOwner = s->m_typeCode == CFontElement::kHeart || s->m_typeCode == CFontElement::kStar;
        EXPECT_EQ(c->m_ownerKind, keepsOwner ? 15 : 10) << s->m_typeCode;
        EXPECT_EQ(c->m_anchor, 3);
        EXPECT_EQ(c->m_handleOffset, QPointF(1, 2));
        EXPECT_EQ(c->m_handleEnabled, 0);
        // Equal paths show that the clone also took the values its own class adds, such as radius,
        // inset or ratio, and not only the base fields.
        EXPECT_EQ(PathPoints(PathOf(*c)), PathPoints(PathOf(*s)));
    }
}

// The base record takes 64 bytes, which is all the pentagon writes, so mid(64) leaves just the
// class's own data. For the quad that is the offset 60 as a float, then the variant 3 as an
// integer; the star writes its point count first and then the ratio. Both are stored low byte
// first, and swapping the fields would make existing records unreadable.
TEST(ClosedShapes, RecordsHoldValueThenVariant)
{
    auto q = make<CParallelQuad>(60.0f);
    q->m_variant = 3;
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { q->WriteRecord(ar); });
    EXPECT_EQ(bytes.mid(64).toHex(), QByteArray("0000704203000000"));
    auto s = make<CStar>(16, 0.8f);
    const QByteArray star = Written([&](platform::ArchiveWriter& ar) { s->WriteRecord(ar); });
    EXPECT_EQ(star.mid(64).toHex(), QByteArray("10000000cdcc4c3f"));
    auto p = make<CPentagon>();
    EXPECT_EQ(Written([&](platform::ArchiveWriter& ar) { p->WriteRecord(ar); }).size(), 64);
}

// The corners stay round in a target of other proportions: the vertical
// corner diameter is scaled by |w| / |h| in design units.
TEST(CRoundRectangle, CornersAreCircularInTheTarget)
{
    auto r = make<CRoundRectangle>(30.0f);
    // Horizontally 30 design units become 60 in this target, but vertically they would stay 30.
    // Scaling the vertical size by 600 / 300 makes it 60 too, so the corner is a circle around
    // (60, 60). The point (25, 25) is 49.5 from that centre and inside, while (5, 5) is 77.8 away
    // and outside.
    const QPainterPath p = PathOf(*r, QRectF(0, 0, 600, 300));
    ExpectNear(p.elementAt(0), {0, 60});
    for (QPointF v : {QPointF(60, 0), QPointF(540, 0), QPointF(600, 60), QPointF(600, 240), QPointF(540, 300),
                      QPointF(60, 300), QPointF(0, 240)})
        EXPECT_TRUE(hasVertex(p, v)) << v.x() << "," << v.y();
    EXPECT_FALSE(p.contains(QPointF(5, 5)));
    EXPECT_TRUE(p.contains(QPointF(25, 25)));
    // The correction for proportions belongs to drawing alone; the stored radius must not pick it
    // up, or it would change with each new target.
    EXPECT_FLOAT_EQ(r->m_radius, 30);
}

// Handle and drag range of each one-handle shape, upright and upside down
// (a negative target height moves the handle to the other side of its edge).
TEST(ClosedShapes, HandlesUprightAndMirrored)
{
    auto quad = [](int variant, float offset) {
        auto q = make<CParallelQuad>(offset);
        q->m_variant = variant;
        return std::unique_ptr<CFontElement>(std::move(q));
    };
    struct Case {
        std::unique_ptr<CFontElement> shape;
        QRectF target;
        QPointF at, from, to;
    };
    // Both rectangles cover the same area; in the second the design's top edge lies at y = 300.
    // Handles that sat above the top at -14 therefore move to 308, and variant 3's handle goes the
    // other way.
    const QRectF up = kBox300, down(0, 300, 300, -300);
    std::vector<Case> cases;
    cases.push_back({make<CHexagon>(75.0f), up, {75, -14}, {0, 0}, {150, 0}});
    cases.push_back({make<CHexagon>(75.0f), down, {75, 308}, {0, 300}, {150, 300}});
    cases.push_back({make<COctagon>(50.0f), up, {50, -14}, {0, 0}, {150, 0}});
    cases.push_back({make<COctagon>(50.0f), down, {50, 308}, {0, 300}, {150, 300}});
    cases.push_back({quad(1, 60), down, {60, 308}, {0, 300}, {300, 300}});
    cases.push_back({quad(2, 60), down, {60, 308}, {0, 300}, {150, 300}});
    cases.push_back({quad(3, 60), down, {60, -14}, {0, 300}, {150, 300}});
    cases.push_back({quad(4, 0), down, {164, -14}, {150, 150}, {150, 0}});
    cases.push_back({quad(7, 60), up, {60, -14}, {0, 0}, {150, 0}}); // unknown variants take variant 2's handle
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape->m_typeCode);
        const Handle h = handleOf(*c.shape, c.target);
        ASSERT_EQ(h.count, 1);
        ExpectNear(h.at, c.at);
        ExpectNear(h.from, c.from);
        ExpectNear(h.to, c.to);
        // The row is const, but the shape it points to is not, so the switch can be turned off
        // here. It comes last because the checks above need the handle.
        c.shape->m_handleEnabled = 0;
        EXPECT_EQ(handleOf(*c.shape, c.target).count, 0);
    }
}

// Drops into mirrored targets are measured from the mirrored edge.
TEST(ClosedShapes, MirroredDropsMeasureFromTheOtherEdge)
{
    // In flippedX the design's left edge lies at x = 600, so a drop at 540 is 60 target units in,
    // or 30 design units. For the star that gives (150 - 30) / 150 = 0.8. In flippedY the design's
    // bottom edge lies at y = 0, so variant 4 reads a drop at y = 100 as 100.
    const QRectF flippedX(600, 0, -600, 300), flippedY(0, 300, 600, -300);
    struct Case {
        std::unique_ptr<CFontElement> shape;
        int variant;
        QRectF target;
        QPointF mouse;
        float value;
    };
    std::vector<Case> cases;
    cases.push_back({make<CHexagon>(0.0f), 0, flippedX, {540, 0}, 30});
    cases.push_back({make<CHexagon>(0.0f), 0, flippedX, {620, 0}, 0});
    cases.push_back({make<COctagon>(0.0f), 0, flippedX, {540, 0}, 30});
    cases.push_back({make<COctagon>(0.0f), 0, flippedX, {0, 0}, 75}); // half the shorter side: 150 of 600
    cases.push_back({make<CParallelQuad>(0.0f), 1, flippedX, {450, 0}, 75});
    cases.push_back({make<CParallelQuad>(0.0f), 4, flippedY, {0, 100}, 100});
    cases.push_back({make<CParallelQuad>(0.0f), 4, flippedY, {0, -20}, 0});
    cases.push_back({make<CStar>(5, 0.5f), 0, flippedX, {540, 0}, 0.8f});
    for (Case& c : cases) {
        SCOPED_TRACE(c.shape->m_typeCode);
        // The variant column applies to quads only; the other shapes keep the one their
        // constructor set.
        if (auto* q = dynamic_cast<CParallelQuad*>(c.shape.get()))
            q->m_variant = c.variant;
        c.shape->ApplyAdjust(c.target, c.mouse, {}, 0);
        // Each class names its value differently, so the cast picks the field. A new shape in the
        // table needs a branch of its own here, otherwise the comparison sees 0.
        float value = 0;
        if (auto* h = dynamic_cast<CHexagon*>(c.shape.get()))
            value = h->m_inset;
        else if (auto* o = dynamic_cast<COctagon*>(c.shape.get()))
            value = o->m_inset;
        else if (auto* q = dynamic_cast<CParallelQuad*>(c.shape.get()))
            value = q->m_offset;
        else if (auto* s = dynamic_cast<CStar*>(c.shape.get()))
            value = s->m_innerRatio;
        EXPECT_FLOAT_EQ(value, c.value) << c.mouse.x() << "," << c.mouse.y();
    }
}

// The heart closes its figure: what follows starts a new one.
TEST(CHeart, ClosesItsFigure)
{
    for (int owner : {10, 11}) {
        auto h = make<CHeart>();
        h->m_ownerKind = owner;
        PathBuilder b;
        h->AddToPath(b, kBox300);
        EXPECT_FALSE(b.FigureOpen()) << owner;
        const int moves = MoveCount(b.Path());
        EXPECT_EQ(moves, owner == 10 ? 2 : 1); // art fonts start each half anew
        // A line added to an open figure would continue it and leave the count of moves unchanged.
        // One more move shows that the heart really ended its figure.
        b.AddLine({0, 0}, {10, 10});
        EXPECT_EQ(MoveCount(b.Path()), moves + 1);
    }
}

// Every corner arc turns inside the design box: rounded corners bulge out of
// the cut, scooped ones cut into the box.
TEST(ClosedShapes, CornerArcsStayInsideTheBox)
{
    auto rounded = make<CRoundRectangle>(30.0f);
    const QPainterPath r = PathOf(*rounded);
    ExpectNear(r.boundingRect().topLeft(), {0, 0});
    ExpectNear(r.boundingRect().bottomRight(), {300, 300});
    for (QPointF corner : {QPointF(3, 3), QPointF(297, 3), QPointF(297, 297), QPointF(3, 297)})
        EXPECT_FALSE(r.contains(corner)) << corner.x() << "," << corner.y();
    // These points tell the direction of the arc. (15, 15) is 21.2 from the arc's centre at (30,
    // 30), within the radius of 30, but an arc bent inward around the box corner would leave it
    // outside.
    for (QPointF inside : {QPointF(15, 15), QPointF(285, 15), QPointF(285, 285), QPointF(15, 285)})
        EXPECT_TRUE(r.contains(inside)) << inside.x() << "," << inside.y();

    auto scooped = make<COctagon>(50.0f);
    scooped->m_variant = COctagon::kScooped;
    const QPainterPath s = PathOf(*scooped);
    ExpectNear(s.boundingRect().topLeft(), {0, 0});
    ExpectNear(s.boundingRect().bottomRight(), {300, 300});
    // With corners rounded outward around (50, 50), the point (20, 20) would be 42.4 from that
    // centre and so inside. It must be outside, because the scoop bends toward the middle of the
    // box.
    for (QPointF corner : {QPointF(20, 20), QPointF(280, 20), QPointF(280, 280), QPointF(20, 280)})
        EXPECT_FALSE(s.contains(corner)) << corner.x() << "," << corner.y();
    for (QPointF inside : {QPointF(45, 45), QPointF(255, 45), QPointF(255, 255), QPointF(45, 255)})
        EXPECT_TRUE(s.contains(inside)) << inside.x() << "," << inside.y();
}

// In a box of other proportions the inner vertices are scaled by each side.
TEST(CStar, InnerVerticesInAnOblongBox)
{
    CStar star(4, 0.4f);
    star.m_designBox = QRectF(0, 0, 300, 200);
    const QPainterPath p = PathOf(star, QRectF(0, 0, 300, 200));
    ExpectNear(p.elementAt(0), {300, 100});
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    // The inner radius is 0.4 of each half side, 60 across and 40 down, so the vertex at 45
    // degrees lies near (192.4, 128.3). A single radius for both axes would miss it.
    ExpectNear(p.elementAt(1), {150 + c * 0.4f * 150, 100 + s * 0.4f * 100});
    ExpectNear(p.elementAt(2), {150 + std::cos(kPi / 2) * 150, 200});
}
