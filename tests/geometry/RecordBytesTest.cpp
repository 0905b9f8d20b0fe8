/*
 * Fixes the stored form of the outline classes byte for byte, so that a change of order, width or
 * count size shows up as a different hex string. Each row pairs a filled object with its type code
 * and the bytes it adds after the common 64-byte base record. The first test writes each row,
 * compares the bytes, creates a new object from the type code, reads the record into it and writes
 * it again; the second covers a class that stores another class's layout.
 */
#include "Hex.h"
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"

#include "document/CEnvParam.h"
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
#include "geometry/CPentagon.h"
#include "geometry/CPolyShape.h"
#include "geometry/CRoundRectangle.h"
#include "geometry/CStar.h"

using namespace outline_test;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

QByteArray le32(int32_t v)
{
    QByteArray out(4, '\0');
    // Shifting as unsigned keeps the bytes right for negative values and independent of the host's
    // byte order.
    for (int i = 0; i < 4; ++i)
        out[i] = char((uint32_t(v) >> (8 * i)) & 0xff);
    return out;
}

struct Row {
    std::unique_ptr<CFontElement> outline;
    int typeCode;
    const char* ownPart; // the bytes after the 64-byte base record
};

std::vector<Row> rows()
{
    // The rows are pushed one by one because they own their objects, and an initializer list could
    // only copy.
    std::vector<Row> r;
    // A counted array is a 16-bit count followed by two floats a point, low byte first: 0200 for
    // two, 0000803f for 1.0.
    r.push_back(
        {std::make_unique<CFontPolyline>(std::vector<QPointF>{{1, 2}, {3, 4}}, std::vector<QPointF>{{0, 0}, {1, 0}}), 1,
         "0200 0000803f 00000040 00004040 00008040"
         "0200 00000000 00000000 0000803f 00000000"});
    // Path points, defining points, weights: three counted arrays.
    r.push_back({std::make_unique<CFontBezier>(std::vector<QPointF>{{0, 300}, {150, 0}, {300, 300}},
                                               std::vector<QPointF>{{0, 0}, {1, 1}, {0, 0}}),
                 3,
                 "0300 00000000 00009643 00001643 000096c3 00009643 00009643"
                 "0300 00000000 00009643 00001643 00000000 00009643 00009643"
                 "0300 00000000 00000000 0000803f 0000803f 00000000 00000000"});
    {
        auto arc = std::make_unique<CFontArc>(1, 150, 100, 100.5, 1.25, 4.5);
        arc->m_weights = {1, 2, 3, 4, 5, 6};
        // Centre as floats, radius and angles as doubles, then six float weights.
        r.push_back({std::move(arc), 2,
                     "00001643 0000c842 0000000000205940 000000000000f43f 0000000000001240"
                     "0000803f 00000040 00004040 00008040 0000a040 0000c040"});
    }
    {
        auto ellipse = std::make_unique<CFontEllipse>(10, 20, 30.5, 40.25, 0.5, 2.5, 1);
        // The -1 differs from 1 only in the sign bit, so its last byte is bf instead of 3f.
        ellipse->m_weights = {0, 0, 0, 1, 0, -1};
        r.push_back({std::move(ellipse), 6,
                     "00002041 0000a041 0000000000803e40 0000000000204440 000000000000e03f 0000000000000440"
                     "00000000 00000000 00000000 0000803f 00000000 000080bf"});
    }
    {
        // Plain 32-bit counts, not the counted-array form.
        auto spline = std::make_unique<CBSpline>();
        spline->m_closed = CBSpline::kClosed;
        // Two nodes and three control points, so the counts before the two lists cannot be mixed
        // up.
        spline->m_nodes = {{1, 2}, {3, 4}};
        spline->m_controlPoints = {{5, 6}, {7, 8}, {9, 10}};
        r.push_back({std::move(spline), 7,
                     "02000000 02000000 0000803f 00000040 00004040 00008040"
                     "03000000 0000a040 0000c040 0000e040 00000041 00001041 00002041"});
    }
    r.push_back({std::make_unique<CRoundRectangle>(30.0f), 9, "0000f041"});
    r.push_back({std::make_unique<CPentagon>(), 11, ""});
    r.push_back({std::make_unique<CHexagon>(75.0f), 12, "00009642"});
    {
        auto octagon = std::make_unique<COctagon>(50.0f);
        octagon->m_variant = COctagon::kScooped;
        r.push_back({std::move(octagon), 13, "00004842 03000000"}); // inset, then variant
    }
    r.push_back({std::make_unique<CHeart>(), 14, ""});
    r.push_back({std::make_unique<CStar>(16, 0.8f), 15, "10000000 cdcc4c3f"});
    r.push_back({std::make_unique<CExplosionOne>(), 16, ""});
    r.push_back({std::make_unique<CExplosionTwo>(), 17, ""});
    r.push_back({std::make_unique<CDrumShape>(30.0f, 10.0f, 20.0f), 18, "0000f041 00002041 0000a041"});
    {
        auto burst = std::make_unique<CExplosion>();
        burst->m_points = {{1, 2}};
        burst->m_variant = 2;
        r.push_back({std::move(burst), 19, "0100 0000803f 00000040 02000000"});
    }
    // Closing mode, kind, code count, codes, then the nodes as a counted array.
    r.push_back({std::make_unique<CPolyShape>(std::vector<QPointF>{{1, 2}, {3, 4}}, std::vector<uint32_t>{1, 4}, 2, 4),
                 20,
                 "02000000 04000000 02000000 01000000 04000000"
                 "0200 0000803f 00000040 00004040 00008040"});
    return r;
}

} // namespace

// Every class's own part, byte for byte, and the same bytes again after a read.
TEST(OutlineRecords, OwnPartOfEveryClass)
{
    // Created before the loop so that a message raised while any row is written or read is seen by
    // the check at the end.
    velmora::test::MessageRecorder messages;
    for (Row& row : rows()) {
        SCOPED_TRACE(row.typeCode);
        row.outline->m_designBox = kBox300;
        // WriteRecord gives the bare record, which is why the offsets 20 for the type code and 64
        // for the own part can be used directly.
        const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { row.outline->WriteRecord(ar); });
        ASSERT_GE(bytes.size(), 64);
        EXPECT_EQ(ToHex(bytes.mid(20, 4)), ToHex(le32(row.typeCode)));
        EXPECT_EQ(ToHex(bytes.mid(64)), ToHex(FromHex(row.ownPart)));

        // The new object shares only the class with the one written, so a field that is left
        // unread can show in the second write.
        auto back = CFontElement::CreateByTypeCode(row.typeCode);
        ASSERT_NE(back, nullptr);
        Reading(bytes, [&](platform::ArchiveReader& ar) {
            back->ReadRecord(ar, CFontElement::kSchema);
            // Nothing may be left over: in a longer archive, unread bytes would make the next
            // object start at the wrong place.
            EXPECT_EQ(ar.Remaining(), 0);
        });
        EXPECT_EQ(back->m_typeCode, row.typeCode);
        EXPECT_EQ(ToHex(Written([&](platform::ArchiveWriter& ar) { back->WriteRecord(ar); })), ToHex(bytes));
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

// The three-point circle writes the arc's record: its points are not stored.
TEST(OutlineRecords, ThreePointCircleWritesTheArcRecord)
{
    // The right angle at (100, 0) makes the line from (0, 0) to (100, 100) a diameter, hence the
    // centre (50, 50).
    CFont3pCircle circle(1, {0, 0}, {100, 0}, {100, 100}, 0.5);
    circle.m_designBox = kBox300;
    circle.m_weights = {1, 2, 3, 4, 5, 6};
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { circle.WriteRecord(ar); });
    EXPECT_EQ(ToHex(bytes.mid(20, 4)), ToHex(FromHex("05000000")));
    // Base record, two floats for the centre, three doubles for radius and angles, six float
    // weights: 120 bytes.
    ASSERT_EQ(bytes.size(), 64 + 8 + 24 + 24);
    EXPECT_EQ(ToHex(bytes.mid(64, 8)), ToHex(FromHex("00004842 00004842")));                  // centre (50, 50)
    // Offset 80 passes over the radius, so these two doubles are the angles.
    EXPECT_EQ(ToHex(bytes.mid(80, 16)), ToHex(FromHex("000000000000e03f ea2e4454fb211b40"))); // 0.5, 0.5 + 2 pi
}
