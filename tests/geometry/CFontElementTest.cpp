/*
 * Covers the base that the outline elements share: mapping between design box and target, and the
 * record layout with its older schemas and failures. The base fields come first in a record and
 * how many there are depends on the schema, with the derived class's own data right behind them. A
 * wrong base length would therefore shift everything that follows, which is why CFontPolyline
 * records are read through to their points. Messages are caught by a recorder that has to exist
 * before the read.
 */
#include "Hex.h"
#include "MessageRecorder.h"
#include "OutlineTestUtil.h"

#include "document/CEnvParam.h"
#include "geometry/CFontPolyline.h"

#include <cmath>

using namespace outline_test;
using velmora::test::FromHex;
using velmora::test::MessageRecorder;
using velmora::test::ToHex;

TEST(CFontElement, MapPointTable)
{
    // Each axis is scaled on its own from the corner of the box: 10 + 150 / 300 * 600 = 310 and 20
    // + 300 / 300 * 150 = 170. A side of zero or nearly zero on either axis leaves the whole point
    // unchanged, as there is nothing to divide by.
    struct Case {
        QRectF box, target;
        QPointF in, out;
    } cases[] = {
        {{0, 0, 300, 300}, {10, 20, 600, 150}, {150, 300}, {310, 170}},
        {{0, 0, 300, 300}, {600, 0, -600, 300}, {0, 100}, {600, 100}}, // mirrored in x
        {{0, 0, 300, 300}, {600, 0, -600, 300}, {300, 100}, {0, 100}},
        {{0, 0, 0, 300}, {600, 0, -600, 300}, {12, 34}, {12, 34}}, // zero box: unchanged
        {{5, 5, 300, 1e-8}, {0, 0, 10, 10}, {12, 34}, {12, 34}},
        {{300, 300, -300, -300}, {0, 0, 30, 30}, {300, 300}, {0, 0}}, // signed box
    };
    for (const Case& c : cases) {
        CFontElement e;
        e.m_designBox = c.box;
        ExpectNear(e.MapPoint(c.in, c.target), c.out);
        // The case with a height of 1e-8 passes this check too, so the matrix must fall back to
        // the identity just as MapPoint does.
        if (c.box.width() > 1)
            ExpectNear(e.CreateMapMatrix(c.target).map(c.in), c.out);
        // Going back is only possible when both sides of the box have an extent; the signed box
        // qualifies through its absolute size.
        if (std::abs(c.box.width()) > 1 && std::abs(c.box.height()) > 1)
            ExpectNear(e.UnmapPoint(c.out, c.target), c.in);
    }
}

TEST(CFontElement, ZeroBoxMatrixIsIdentity)
{
    CFontElement e;
    EXPECT_TRUE(e.CreateMapMatrix(QRectF(0, 0, 100, 100)).isIdentity());
}

TEST(CFontElement, BareElementHasNoLength)
{
    CFontElement e;
    EXPECT_EQ(e.GetPathLength(), 0.0f);
    // Asked twice because the lengths never become valid here, so the second call goes through the
    // same path and must agree.
    EXPECT_EQ(e.GetPathLength(), 0.0f);
    EXPECT_EQ(e.m_lengthsValid, 0);
    QPointF n(7, 7);
    EXPECT_EQ(e.PointAt(5, n), QPointF(0, 0));
    // Without a curve the normal is left as the caller set it.
    EXPECT_EQ(n, QPointF(7, 7));
    EXPECT_EQ(e.Clone(), nullptr);
}

TEST(CFontElement, BaseRecordIsSixtyFourBytes)
{
    CFontElement e(13);
    e.m_designBox = QRectF(0, 0, 300, 300);
    e.m_anchor = 2;
    e.m_side = 2;
    e.m_dragFrom = QPointF(1, 2);
    e.m_dragTo = QPointF(3, 4);
    e.m_handleOffset = QPointF(10, -15);
    e.m_jointAdjust = 0;
    e.m_ownerKind = 11;
    e.m_handleEnabled = 0;
    const QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { e.WriteRecord(ar); });
    // Little-endian throughout: four floats for the box, then anchor, constructor argument 13 and
    // side, both drag points, the handle offset, and last joint adjust, owner kind and handle
    // flag. That is 16 + 12 + 16 + 8 + 12 = 64 bytes.
    EXPECT_EQ(ToHex(bytes), ToHex(FromHex("00000000 00000000 00009643 00009643"
                                          "02000000 0d000000 02000000"
                                          "0000803f 00000040 00004040 00008040"
                                          "00002041 000070c1"
                                          "00000000 0b000000 00000000")));
}

// The base fields each older schema carries; the rest keep the constructor's values.
TEST(CFontElement, OlderSchemasReadTheirFields)
{
    CFontPolyline source(std::vector<QPointF>{{1, 2}, {3, 4}});
    // These values differ from the constructor's, so a field that a schema leaves out can be told
    // from one that was read.
    source.m_designBox = QRectF(0, 0, 300, 300);
    source.m_handleOffset = QPointF(5, 6);
    source.m_jointAdjust = 0;
    source.m_ownerKind = 11;
    source.m_handleEnabled = 0;
    const QByteArray full = Written([&](platform::ArchiveWriter& ar) { source.WriteRecord(ar); });
    const QByteArray own = full.mid(64);
    const QByteArray f1to11 = full.left(44), f12to13 = full.mid(44, 8), f14 = full.mid(52, 4), f15 = full.mid(56, 4),
                     f16 = full.mid(60, 4);

    // The base grows from 44 bytes to 48, 52, 60 and 64. Schema 4 puts the handle offset in front
    // of joint adjust, not at the end, so a newer base cannot be read as an older one with extra
    // bytes.
    struct Case {
        int schema;
        QByteArray base;
        QPointF offset;
        int joint, owner, enabled;
    } cases[] = {
        {1, f1to11, {0, 0}, 1, 10, 1},
        {2, f1to11 + f14, {0, 0}, 0, 10, 1},
        {3, f1to11 + f14 + f15, {0, 0}, 0, 11, 1},
        {4, f1to11 + f12to13 + f14 + f15, {5, 6}, 0, 11, 1},
        {5, full.left(64), {5, 6}, 0, 11, 0},
        {6, full.left(64), {5, 6}, 0, 11, 0},
    };
    MessageRecorder messages;
    for (const Case& c : cases) {
        CFontPolyline back;
        Reading(c.base + own, [&](platform::ArchiveReader& ar) {
            back.ReadRecord(ar, c.schema);
            // Nothing left over shows that the base took exactly the bytes its schema has.
            EXPECT_EQ(ar.Remaining(), 0);
        });
        EXPECT_EQ(back.m_loadedSchema, c.schema);
        EXPECT_EQ(back.m_designBox, QRectF(0, 0, 300, 300));
        EXPECT_EQ(back.m_handleOffset, c.offset) << c.schema;
        EXPECT_EQ(back.m_jointAdjust, c.joint) << c.schema;
        EXPECT_EQ(back.m_ownerKind, c.owner) << c.schema;
        EXPECT_EQ(back.m_handleEnabled, c.enabled) << c.schema;
        EXPECT_EQ(back.m_points, source.m_points);
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

TEST(CFontElement, UnknownSchemaReportsOnceAndStillReadsTheOwnPart)
{
    CFontPolyline source(std::vector<QPointF>{{1, 2}, {3, 4}});
    const QByteArray full = Written([&](platform::ArchiveWriter& ar) { source.WriteRecord(ar); });
    MessageRecorder messages;
    CFontPolyline back;
    // Schema 7: the base is refused, and the own part is read from the first bytes.
    Reading(full.mid(64), [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 7); });
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_TRUE(velmora::test::LastReadFailed());
    EXPECT_EQ(back.m_points, source.m_points);
    EXPECT_EQ(back.m_loadedSchema, 7);
}

TEST(CFontElement, CutRecordReportsAndKeepsWhatWasRead)
{
    CFontPolyline source(std::vector<QPointF>{{1, 2}, {3, 4}});
    source.m_designBox = QRectF(0, 0, 300, 300);
    const QByteArray full = Written([&](platform::ArchiveWriter& ar) { source.WriteRecord(ar); });
    // The cuts fall inside the box, exactly after the base, and six bytes into the own part.
    for (int cut : {10, 64, 70}) {
        MessageRecorder messages;
        CFontPolyline back;
        Reading(full.left(cut), [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
        EXPECT_FALSE(messages.Messages().isEmpty()) << cut;
        EXPECT_EQ(back.m_lengthsValid, 0);
        // From (1, 2) to (3, 4) is sqrt(4 + 4); with fewer than two points there is no segment.
        EXPECT_EQ(back.GetPathLength(), back.m_points.size() < 2 ? 0.0f : std::sqrt(8.0f)) << cut;
        EXPECT_LE(back.m_points.size(), 2u) << cut;
    }
}

TEST(CFontElement, HugeCountIsRefusedWithoutAllocating)
{
    CFontPolyline source;
    QByteArray bytes = Written([&](platform::ArchiveWriter& ar) { source.WriteRecord(ar); }).left(64);
    // The two ff bytes announce that a 32-bit count follows.
    bytes += FromHex("ffff ffffff7f"); // a point count of 2^31 - 1 with nothing behind it
    MessageRecorder messages;
    CFontPolyline back;
    Reading(bytes, [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    EXPECT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(back.m_points.empty());
}

namespace {
// A device whose reads fail, as a broken disk would.
class FailingDevice : public QIODevice {
public:
    // QIODevice refuses reads on a closed device before it ever calls readData, so it is opened
    // here.
    FailingDevice() { open(QIODevice::ReadOnly); }
    qint64 size() const override { return 1000; }

protected:
    // A result of -1 is QIODevice's sign for an error, as opposed to 0 bytes.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};
} // namespace

// A file error is reported by its cause, not as a damaged record; the load is marked failed all the same.
TEST(CFontElement, FileErrorIsReportedByItsCause)
{
    MessageRecorder messages;
    FailingDevice device;
    platform::ArchiveReader ar(device);
    CFontPolyline back;
    back.ReadRecord(ar, 6);
    EXPECT_TRUE(ar.Context().Failed());
    EXPECT_EQ(ar.Context().FirstCause(), platform::ArchiveCause::ReadWrite);
    ar.Context().ShowMessageOnce();
    // The list holds this text alone, so ReadRecord did not add a message about a damaged record.
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式出错，请确认后再试。")});
}
