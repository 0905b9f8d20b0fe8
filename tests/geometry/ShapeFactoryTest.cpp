/*
 * Checks that CreateShapeElement turns an id into an outline with the expected type code, design
 * box, handle data and class parameters, and that outlines survive being stored. The table from
 * rows() drives two tests: one compares each fresh shape with its row, the other writes all shapes
 * as one array, reads them back in the same order and compares records, paths and clones. The
 * other tests pin which ids yield a handle or no shape at all, the exact bytes of a short array,
 * and the two stored forms, one led by class names and one by a type code.
 */
#include "Hex.h"
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"

#include "document/CEnvParam.h"
#include "geometry/CBSpline.h"
#include "geometry/CDrumShape.h"
#include "geometry/CExplosion.h"
#include "geometry/CFont3pCircle.h"
#include "geometry/CFontBezier.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"
#include "geometry/CHexagon.h"
#include "geometry/COctagon.h"
#include "geometry/CParallelQuad.h"
#include "geometry/CPolyShape.h"
#include "geometry/CRoundRectangle.h"
#include "geometry/CStar.h"
#include "geometry/CreateShapeElement.h"

using namespace outline_test;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

// What a factory row sets; the rest keep the constructors' values.
struct Row {
    int id;
    int typeCode;
    QRectF box;
    // Expected m_anchor; -1 in the table except for ids 701 (3) and 713 (1).
    int anchor;
    // A row that gives {} expects the point (0, 0), because a default QPointF is zero; these
    // fields are still compared, not skipped.
    QPointF dragFrom, dragTo, handleOffset;
    int joint, enabled;
    // Checks that need the concrete class; called with the built shape once the shared fields have
    // been compared.
    std::function<void(const CFontElement&)> parameters;
};

// Design box expected of all shapes but the bursts. The parameters in the table are in its units,
// so an ellipse filling it has its centre and radii at 150.
const QRectF k300(0, 0, 300, 300);

// Adapts a check for a concrete class T to the base-class signature that Row stores, so that rows
// of different classes fit in one table. A shape of the wrong class fails here.
template <class T> std::function<void(const CFontElement&)> check(std::function<void(const T&)> f)
{
    // The check is captured by value because the returned function outlives this call.
    return [f](const CFontElement& e) {
        const T* t = dynamic_cast<const T*>(&e);
        // ASSERT_NE returns from this lambda only: a null t is never dereferenced, and the calling
        // test goes on with its next statement.
        ASSERT_NE(t, nullptr);
        f(*t);
    };
}

std::function<void(const CFontElement&)> roundRect(float r)
{
    return check<CRoundRectangle>([r](const CRoundRectangle& o) { EXPECT_FLOAT_EQ(o.m_radius, r); });
}
std::function<void(const CFontElement&)> quad(float offset, int variant)
{
    return check<CParallelQuad>([=](const CParallelQuad& o) {
        EXPECT_FLOAT_EQ(o.m_offset, offset);
        EXPECT_EQ(o.m_variant, variant);
    });
}
// Compares without tolerance, so a row has to spell out the stored value exactly, as
// 87.86799621582031f does for id 709. roundRect and quad allow a few units of float rounding
// instead.
std::function<void(const CFontElement&)> octagon(float inset, int variant)
{
    return check<COctagon>([=](const COctagon& o) {
        EXPECT_EQ(o.m_inset, inset);
        EXPECT_EQ(o.m_variant, variant);
    });
}
std::function<void(const CFontElement&)> hexagon(float inset)
{
    return check<CHexagon>([=](const CHexagon& o) { EXPECT_EQ(o.m_inset, inset); });
}
std::function<void(const CFontElement&)> star(int n, float ratio)
{
    return check<CStar>([=](const CStar& o) {
        EXPECT_EQ(o.m_pointCount, n);
        EXPECT_EQ(o.m_innerRatio, ratio);
    });
}
std::function<void(const CFontElement&)> burst(int variant)
{
    return check<CExplosion>([=](const CExplosion& o) { EXPECT_EQ(o.m_variant, variant); });
}
// One class and one type code serve two differently set shapes: id 723 expects insets of 0, 20 and
// 30, ids 856 and 976 expect 30, 0 and 0.
std::function<void(const CFontElement&)> drum(float a, float b, float c)
{
    return check<CDrumShape>([=](const CDrumShape& o) {
        EXPECT_EQ(o.m_cornerInset, a);
        EXPECT_EQ(o.m_sideInset, b);
        EXPECT_EQ(o.m_endInset, c);
    });
}
// Takes no arguments because every row that uses it has the 300 by 300 box: centre and radii are
// 300 / 2 = 150.
std::function<void(const CFontElement&)> ellipse()
{
    return check<CFontEllipse>([](const CFontEllipse& o) {
        EXPECT_EQ(o.m_cx, 150);
        EXPECT_EQ(o.m_cy, 150);
        EXPECT_EQ(o.m_rx, 150);
        EXPECT_EQ(o.m_ry, 150);
        EXPECT_EQ(o.m_startAngle, 0);
        // 2π cut to eleven decimals and compared exactly. An end angle computed as 2π in full
        // double precision (6.283185307179586) would fail.
        EXPECT_EQ(o.m_endAngle, 6.28318530718);
        EXPECT_EQ(o.m_weights, (std::array<float, 6>{0, 0, 0, 1, 0, -1}));
    });
}
// For ids 707 and 712: only the shared fields and a non-empty path are checked, not the concrete
// class.
std::function<void(const CFontElement&)> none()
{
    return [](const CFontElement&) {};
}

// Float literals widened to qreal: 14.2f is not the double 14.2, so the drag ends in the burst
// rows repeat the same literals. With plain doubles the comparisons would differ by about 1e-7.
const QRectF kBurst1(0, 0, 13.0f, 12.5f), kBurst2(0, 0, 14.2f, 13.0f), kBurst3(0, 0, 13.5f, 12.3f);

// Builds the table afresh on every call: ids 698 to 723, then two blocks of eight balloons. The
// order is fixed, which the record test relies on when it names a shape by rows()[i].
std::vector<Row> rows()
{
    std::vector<Row> r = {
        {698, 1, k300, -1, {150, 150}, {150, 300}, {}, 1, 1, check<CFontPolyline>([](const CFontPolyline& o) {
             EXPECT_EQ(o.m_points, (std::vector<QPointF>{{0, 0}, {300, 300}}));
             EXPECT_EQ(o.m_weights, (std::vector<QPointF>{{0, 0}, {0, 0}}));
         })},
        {699, 3, k300, -1, {0, 0}, {300, 300}, {}, 0, 1, check<CFontBezier>([](const CFontBezier& o) {
             EXPECT_EQ(o.m_definingPoints, (std::vector<QPointF>{{0, 300}, {150, 0}, {300, 300}}));
             EXPECT_EQ(o.m_weights, (std::vector<QPointF>{{0, 0}, {0, 0}, {0, 0}}));
             // Taken as a quadratic curve, these points pass through the middle defining point
             // (150, 0) halfway along: 0.25 * 300 + 0.5 * (-300) + 0.25 * 300 = 0. That is why the
             // middle y is -300 here and 0 above.
             EXPECT_EQ(o.m_pathPoints, (std::vector<QPointF>{{0, 300}, {150, -300}, {300, 300}}));
         })},
        {700, 9, k300, -1, {150, 150}, {150, 300}, {}, 1, 0, roundRect(0)},
        {701, 6, k300, 3, {150, 150}, {150, 300}, {}, 1, 1, ellipse()},
        {702, 9, k300, -1, {}, {}, {}, 1, 1, roundRect(30)},
        {703, 10, k300, -1, {}, {}, {}, 1, 1, quad(60, 1)},
        {704, 10, k300, -1, {}, {}, {}, 1, 1, quad(0, 4)},
        {705, 10, k300, -1, {}, {}, {}, 1, 1, quad(60, 2)},
        {706, 10, k300, -1, {}, {}, {}, 1, 1, quad(60, 3)},
        {707, 11, k300, -1, {}, {}, {}, 1, 1, none()},
        {708, 12, k300, -1, {}, {}, {}, 1, 1, hexagon(75)},
        {709, 13, k300, -1, {}, {}, {}, 1, 1, octagon(87.86799621582031f, 1)},
        {710, 13, k300, -1, {}, {}, {}, 1, 1, octagon(50, 2)},
        {711, 13, k300, -1, {}, {}, {}, 1, 1, octagon(50, 3)},
        {712, 14, k300, -1, {}, {}, {}, 1, 1, none()},
        {713, 1, k300, 1, {0, 0}, {300, 0}, {10, -15}, 1, 1, check<CFontPolyline>([](const CFontPolyline& o) {
             // The triangle is closed by repeating its first point, so three corners give four
             // points and need four weights.
             EXPECT_EQ(o.m_points, (std::vector<QPointF>{{0, 300}, {150, 0}, {300, 300}, {0, 300}}));
             EXPECT_EQ(o.m_weights, (std::vector<QPointF>{{0, 0}, {1, 0}, {0, 0}, {0, 0}}));
         })},
        {714, 19, kBurst1, -1, {0, 0}, {13.0f, 12.5f}, {}, 1, 1, burst(1)},
        {715, 19, kBurst2, -1, {0, 0}, {14.2f, 13.0f}, {}, 1, 1, burst(2)},
        {716, 15, k300, -1, {}, {}, {}, 1, 1, star(4, 0.4f)},
        {717, 15, k300, -1, {}, {}, {}, 1, 1, star(5, 0.39f)},
        {718, 15, k300, -1, {}, {}, {}, 1, 1, star(8, 0.765f)},
        {719, 15, k300, -1, {}, {}, {}, 1, 1, star(16, 0.8f)},
        {720, 15, k300, -1, {}, {}, {}, 1, 1, star(24, 0.8f)},
        {721, 15, k300, -1, {}, {}, {}, 1, 1, star(32, 0.8f)},
        {722, 19, kBurst3, -1, {0, 0}, {13.5f, 12.3f}, {}, 1, 1, burst(3)},
        {723, 18, k300, -1, {}, {}, {}, 1, 1, drum(0, 20, 30)},
    };
    // Ids 850 to 857 and 970 to 977 expect the same eight shapes, so one list with a moving base
    // covers both.
    for (int base : {850, 970}) {
        const std::vector<Row> balloons = {
            {base + 0, 6, k300, -1, {150, 150}, {150, 300}, {}, 1, 1, ellipse()},
            {base + 1, 15, k300, -1, {}, {}, {}, 1, 1, star(36, 0.8f)},
            {base + 2, 9, k300, -1, {}, {}, {}, 1, 1, roundRect(30)},
            {base + 3, 9, k300, -1, {}, {}, {}, 1, 0, roundRect(0)},
            {base + 4, 15, k300, -1, {}, {}, {}, 1, 1, star(10, 0.8f)},
            {base + 5, 19, kBurst3, -1, {0, 0}, {13.5f, 12.3f}, {}, 1, 0, burst(3)},
            {base + 6, 18, k300, -1, {}, {}, {}, 1, 0, drum(30, 0, 0)},
            {base + 7, 6, k300, -1, {150, 150}, {150, 300}, {}, 1, 1, ellipse()},
        };
        r.insert(r.end(), balloons.begin(), balloons.end());
    }
    return r;
}

} // namespace

TEST(CreateShapeElement, EveryIdBuildsItsShape)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.id);
        auto shape = CreateShapeElement(row.id, 15);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->m_typeCode, row.typeCode);
        EXPECT_EQ(shape->m_ownerKind, 15);
        EXPECT_EQ(shape->m_designBox, row.box);
        EXPECT_EQ(shape->m_anchor, row.anchor);
        EXPECT_EQ(shape->m_dragFrom, row.dragFrom);
        EXPECT_EQ(shape->m_dragTo, row.dragTo);
        EXPECT_EQ(shape->m_handleOffset, row.handleOffset);
        EXPECT_EQ(shape->m_jointAdjust, row.joint);
        EXPECT_EQ(shape->m_handleEnabled, row.enabled);
        EXPECT_EQ(shape->m_side, 1);
        row.parameters(*shape);
        EXPECT_FALSE(PathOf(*shape).isEmpty());
    }
    // The loop above passes 15 throughout; a second value shows that the argument is carried into
    // the shape and is not a constant.
    EXPECT_EQ(CreateShapeElement(702, 11)->m_ownerKind, 11);
}

TEST(CreateShapeElement, OnlyTheEllipseShapeHasAnEllipseHandle)
{
    for (int id : {701, 850, 857, 970, 977}) {
        auto shape = CreateShapeElement(id, 11);
        std::vector<QPointF> h, f, t;
        // The table expects the same ellipse parameters for all five ids, but anchor 3 for 701 and
        // -1 for the others; the handle count follows that difference.
        EXPECT_EQ(shape->GetAdjustHandles(h, f, t, kBox300), id == 701 ? 1 : 0) << id;
    }
}

TEST(CreateShapeElement, UnknownIdsGiveNothing)
{
    // Besides plainly foreign values, these are the direct neighbours of the three id ranges: 697
    // and 724, 849 and 858, 969 and 978.
    for (int id : {-1, 0, 500, 501, 537, 697, 724, 800, 849, 858, 969, 978, 1000})
        EXPECT_EQ(CreateShapeElement(id, 11), nullptr) << id;
}

TEST(CreateShapeElement, EveryShapeSurvivesItsRecordAndItsClone)
{
    OutlineArray outlines;
    for (const Row& row : rows())
        outlines.push_back(CreateShapeElement(row.id, 11));
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { CFontElement::WriteArray(ar, outlines); });
    OutlineArray back;
    velmora::test::MessageRecorder messages;
    Reading(bytes, [&](platform::ArchiveReader& ar) {
        back = CFontElement::ReadArray(ar);
        // Nothing may be left over: a reader that takes fewer bytes than the writer produced would
        // otherwise pass unnoticed after the last element.
        EXPECT_EQ(ar.Remaining(), 0);
    });
    EXPECT_TRUE(messages.Messages().isEmpty());
    // Must stop the test on failure, since the loop indexes back with the positions of outlines.
    ASSERT_EQ(back.size(), outlines.size());
    // Neither the size nor the sign of the height matches the design box, so the comparison also
    // covers scaling and a negative height.
    const QRectF target(20, 40, 240, -180);
    for (size_t i = 0; i < outlines.size(); ++i) {
        SCOPED_TRACE(rows()[i].id);
        EXPECT_STREQ(back[i]->GetClassInfo().name, outlines[i]->GetClassInfo().name);
        // Computed lengths do not come back from the record. Both copies therefore run
        // GetPathLength before their paths are compared, and only after their records have been.
        EXPECT_EQ(back[i]->m_lengthsValid, 0);
        // Same record again, and the same drawing.
        const QByteArray again = Written([&](platform::ArchiveWriter& ar) { back[i]->WriteRecord(ar); });
        const QByteArray first = Written([&](platform::ArchiveWriter& ar) { outlines[i]->WriteRecord(ar); });
        EXPECT_EQ(again, first);
        back[i]->GetPathLength();
        outlines[i]->GetPathLength();
        EXPECT_EQ(PathPoints(PathOf(*back[i], target)), PathPoints(PathOf(*outlines[i], target)));
        auto clone = outlines[i]->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->m_typeCode, outlines[i]->m_typeCode);
        clone->GetPathLength();
        EXPECT_EQ(PathPoints(PathOf(*clone, target)), PathPoints(PathOf(*outlines[i], target)));
    }
}

// Pins the stored bytes themselves. A change made alike in writer and reader would pass the round
// trip above but break existing records, and fails here.
TEST(OutlineArray, BytesOfFactoryShapes)
{
    OutlineArray outlines;
    outlines.push_back(CreateShapeElement(702, 11));
    outlines.push_back(CreateShapeElement(852, 15));
    outlines.push_back(CreateShapeElement(698, 11));
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { CFontElement::WriteArray(ar, outlines); });
    const char* expected = "0300"
                           // CRoundRectangle, first of its class: tag, schema 6, name
                           "ffff 0600 0f00 43526f756e6452656374616e676c65"
                           "00000000 00000000 00009643 00009643 ffffffff 09000000 01000000"
                           "00000000 00000000 00000000 00000000 00000000 00000000"
                           "01000000 0b000000 01000000"
                           "0000f041"
                           // the second rounded rectangle refers back to class index 1
                           "0180"
                           "00000000 00000000 00009643 00009643 ffffffff 09000000 01000000"
                           "00000000 00000000 00000000 00000000 00000000 00000000"
                           "01000000 0f000000 01000000"
                           "0000f041"
                           // CFontPolyline: points and weights in the counted array form
                           "ffff 0600 0d00 43466f6e74506f6c796c696e65"
                           "00000000 00000000 00009643 00009643 ffffffff 01000000 01000000"
                           "00001643 00001643 00001643 00009643 00000000 00000000"
                           "01000000 0b000000 01000000"
                           "0200 00000000 00000000 00009643 00009643"
                           "0200 00000000 00000000 00000000 00000000";
    // The expected text is parsed and printed again, which drops the blanks between its groups; a
    // mismatch then shows as readable hex.
    EXPECT_EQ(ToHex(bytes), ToHex(FromHex(expected)));
}

TEST(OutlineArray, ThreePointCircleComesBackAsAnArcWithItsCode)
{
    velmora::test::MessageRecorder messages;
    OutlineArray outlines;
    // The angle at (100, 0) is a right angle, so (0, 0) to (100, 100) is a diameter: centre (50,
    // 50), radius √5000, about 70.71. The handle expected below, about (120.71, 50), comes from
    // these numbers.
    outlines.push_back(std::make_unique<CFont3pCircle>(1, QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), 0.0));
    outlines.back()->m_designBox = kBox300;
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { CFontElement::WriteArray(ar, outlines); });
    // Starts at 2 to step over the element count and look at the class entry of the first element.
    EXPECT_EQ(bytes.mid(2, 16).toHex(), QByteArray("ffff0600080043466f6e744172630000"));
    OutlineArray back;
    Reading(bytes, [&](platform::ArchiveReader& ar) { back = CFontElement::ReadArray(ar); });
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->m_typeCode, 5);
    // The pair of casts tells the base class from the derived one: the object read is an arc and
    // no longer a CFont3pCircle, although its type code is still 5.
    EXPECT_NE(dynamic_cast<CFontArc*>(back[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<CFont3pCircle*>(back[0].get()), nullptr);
    std::vector<QPointF> h, f, t;
    // Set by hand before handles are asked for; the ellipses tested above with anchor -1 report
    // none.
    back[0]->m_anchor = 0;
    EXPECT_EQ(back[0]->GetAdjustHandles(h, f, t, kBox300), 1);
    ExpectNear(h[0], {50 + std::sqrt(5000.0), 50}); // the arc's start-angle handle
}

TEST(OutlineArray, BalloonFormByTypeCode)
{
    velmora::test::MessageRecorder messages;
    // Codes 1 to 20 each make an outline except 8, which has to give null and not some default
    // shape.
    for (int code = 1; code <= 20; ++code) {
        auto outline = CFontElement::CreateByTypeCode(code);
        if (code == 8) {
            EXPECT_EQ(outline, nullptr);
            continue;
        }
        ASSERT_NE(outline, nullptr) << code;
        outline->m_typeCode = code;
        outline->m_designBox = kBox300;
        const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { CFontElement::WriteTyped(ar, *outline); });
        // The record opens with the type code as four bytes, lowest first: 16 becomes 10000000 in
        // hex, and 1 is padded to 01 before the zeros.
        EXPECT_EQ(bytes.left(4), QByteArray::fromHex(QByteArray::number(code, 16).rightJustified(2, '0') + "000000"));
        std::unique_ptr<CFontElement> back;
        Reading(bytes, [&](platform::ArchiveReader& ar) {
            back = CFontElement::ReadTyped(ar, 6);
            EXPECT_EQ(ar.Remaining(), 0) << code;
        });
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_typeCode, code);
    }
    EXPECT_TRUE(messages.Messages().isEmpty());

    // The gap at 8 and the values just outside 1 to 20. The buffer holds nothing but the code, so
    // the reader has to give up on the code itself.
    for (int32_t code : {8, 0, 21, -1}) {
        const QByteArray bytes(reinterpret_cast<const char*>(&code), 4);
        Reading(bytes, [&](platform::ArchiveReader& ar) { EXPECT_EQ(CFontElement::ReadTyped(ar, 6), nullptr); });
        // Asked inside the loop because it reports on the latest reading only.
        EXPECT_TRUE(velmora::test::LastReadFailed()) << code;
    }

    // A three-point circle in the balloon form loses its points, and its clone keeps the circle.
    CFont3pCircle circle(1, {0, 0}, {100, 0}, {100, 100}, 0);
    circle.m_designBox = kBox300;
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { CFontElement::WriteTyped(ar, circle); });
    std::unique_ptr<CFontElement> back;
    Reading(bytes, [&](platform::ArchiveReader& ar) { back = CFontElement::ReadTyped(ar, 6); });
    ASSERT_NE(dynamic_cast<CFont3pCircle*>(back.get()), nullptr);
    auto clone = back->Clone();
    // Equal radii show that the clone takes the radius over and does not work it out again from
    // points the record did not carry.
    EXPECT_EQ(dynamic_cast<CFontArc&>(*clone).m_radius, circle.m_radius);
    EXPECT_TRUE(messages.Messages().isEmpty());
}
