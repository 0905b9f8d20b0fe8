/*
 * Checks what an outline hands on when it is cloned. A table supplies one object per outline class
 * with two flags for the fields that classes treat differently. The test gives the base fields
 * recognisable values, clones through the base class, and compares field by field. It then evens
 * out the two permitted differences and compares the written records, which also covers data the
 * field checks do not name.
 */
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"

#include "geometry/CBSpline.h"
#include "geometry/CDrumShape.h"
#include "geometry/CExplosion.h"
#include "geometry/CExplosionOne.h"
#include "geometry/CExplosionTwo.h"
#include "geometry/CFont3pCircle.h"
#include "geometry/CFontArc.h"
#include "geometry/CFontBezier.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"
#include "geometry/CHeart.h"
#include "geometry/CHexagon.h"
#include "geometry/COctagon.h"
#include "geometry/CParallelQuad.h"
#include "geometry/CPentagon.h"
#include "geometry/CPolyShape.h"
#include "geometry/CRoundRectangle.h"
#include "geometry/CStar.h"

using namespace outline_test;

namespace {

// One outline with the expectations for its clone. The row owns the outline, so the base-class
// reference taken in the loop is valid only while the table lives.
struct Row {
    std::unique_ptr<CFontElement> outline;
    bool keepsSide;  // else the clone has side 1
    bool keepsOwner; // else the clone's owner kind is 10
};

std::vector<Row> rows()
{
    const std::vector<QPointF> four{{0, 0}, {100, 50}, {200, 0}, {300, 80}};
    std::vector<Row> r;
    r.push_back({std::make_unique<CFontPolyline>(four), true, true});
    r.push_back(
        {std::make_unique<CFontBezier>(std::vector<QPointF>{{0, 300}, {150, 0}, {300, 300}}, std::vector<QPointF>{}),
         true, true});
    r.push_back({std::make_unique<CFontArc>(1, 150, 150, 100, 0, 3), true, true});
    r.push_back({std::make_unique<CFontEllipse>(150, 150, 100, 50, 0, 3, 1), true, true});
    r.push_back(
        {std::make_unique<CFont3pCircle>(1, QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), 0.5), true, true});
    r.push_back({std::make_unique<CBSpline>(four, CBSpline::kClosed), false, true});
    r.push_back({std::make_unique<CRoundRectangle>(30.0f), false, false});
    r.push_back({std::make_unique<CParallelQuad>(60.0f), false, false});
    r.push_back({std::make_unique<CPentagon>(), false, false});
    r.push_back({std::make_unique<CHexagon>(75.0f), false, false});
    r.push_back({std::make_unique<COctagon>(50.0f), false, false});
    r.push_back({std::make_unique<CHeart>(), false, true});
    r.push_back({std::make_unique<CStar>(8, 0.765f), false, true});
    r.push_back({std::make_unique<CExplosionOne>(), false, true});
    r.push_back({std::make_unique<CExplosionTwo>(), false, true});
    r.push_back({std::make_unique<CDrumShape>(0.0f, 20.0f, 30.0f), false, true});
    r.push_back({std::make_unique<CExplosion>(3), false, true});
    r.push_back({std::make_unique<CPolyShape>(four, std::vector<uint32_t>{1, 1, 4, 1}, 2, 4), true, true});
    return r;
}

} // namespace

// Every clone takes the design box, anchor, handle offset, drag range,
// joint-adjust flag and handle-enabled switch; the side and the owner kind
// only where its class keeps them. Its record equals the original's apart
// from those two.
TEST(OutlineClones, BaseFieldsByClass)
{
    velmora::test::MessageRecorder messages;
    // The range-for keeps the temporary table alive until the loop ends, so the outlines can be
    // changed through the reference.
    for (Row& row : rows()) {
        CFontElement& o = *row.outline;
        SCOPED_TRACE(o.m_typeCode);
        o.m_designBox = QRectF(5, 6, 280, 290);
        o.m_anchor = 2;
        o.m_handleOffset = QPointF(3, -4);
        o.m_dragFrom = QPointF(7, 8);
        o.m_dragTo = QPointF(90, 100);
        // Flipping the flag, rather than setting a constant, gives a value that differs from
        // whatever the constructor chose for this class.
        o.m_jointAdjust = 1 - o.m_jointAdjust;
        o.m_handleEnabled = 0;
        // Side 2 and owner kind 15 differ from the reset values 1 and 10, so a kept field and a
        // reset one cannot be confused.
        o.m_side = 2;
        o.m_ownerKind = 15;
        auto c = o.Clone();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_typeCode, o.m_typeCode);
        EXPECT_EQ(c->m_designBox, o.m_designBox);
        EXPECT_EQ(c->m_anchor, 2);
        EXPECT_EQ(c->m_handleOffset, QPointF(3, -4));
        EXPECT_EQ(c->m_dragFrom, QPointF(7, 8));
        EXPECT_EQ(c->m_dragTo, QPointF(90, 100));
        EXPECT_EQ(c->m_jointAdjust, o.m_jointAdjust);
        EXPECT_EQ(c->m_handleEnabled, 0);
        EXPECT_EQ(c->m_side, row.keepsSide ? 2 : 1);
        EXPECT_EQ(c->m_ownerKind, row.keepsOwner ? 15 : 10);

        // Both fields must be evened out before writing, or classes that reset them would give
        // differing records. After this a remaining difference points to other data that the clone
        // lost.
        c->m_side = o.m_side;
        c->m_ownerKind = o.m_ownerKind;
        const QByteArray original = Written([&](platform::ArchiveWriter& ar) { o.WriteRecord(ar); });
        const QByteArray copy = Written([&](platform::ArchiveWriter& ar) { c->WriteRecord(ar); });
        EXPECT_EQ(copy.toHex(), original.toHex());
    }
    // The recorder was created before the first clone, so this covers cloning and record writing
    // for the whole table.
    EXPECT_TRUE(messages.Messages().isEmpty());
}
