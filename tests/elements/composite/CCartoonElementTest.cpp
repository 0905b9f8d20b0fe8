/*
 * Checks a single speech balloon: its tips, lead width, stored record, clone, bounds, path and hit
 * codes. Most tests build an ellipse balloon of 100 x 60 at (10, 20), so its centre is (60, 50),
 * and give tips in the same coordinates. Building a path is not read-only: it stores the clamped
 * lead width back into the balloon. The record tests compare bytes with hand-written hex plus the
 * records of the nested outline and text, then read them back. The fixture resets the shared
 * environment before and after each test, so settings made in one do not reach the next.
 */
#include "ArchiveBytes.h"
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "elements/composite/CCartoonElement.h"
#include "geometry/CFontElement.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CRoundRectangle.h"
#include "geometry/CreateShapeElement.h"
#include "elements/text/CArtfont.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>

using velmora::test::FromHex;
using velmora::test::ReadBytes;
using velmora::test::ToHex;
using velmora::test::WrittenBytes;

namespace {

class Balloon : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
    velmora::test::MessageRecorder messages;
};

// A 100 x 60 ellipse balloon at (10, 20) with the given lead kind.
std::unique_ptr<CCartoonElement> ellipseBalloon(int leadKind = CCartoonElement::kLeadStraight)
{
    return std::make_unique<CCartoonElement>(CreateShapeElement(850, 15), leadKind, 10, 20, 100, 60);
}

QByteArray record(const platform::Serializable& object)
{
    return WrittenBytes([&](platform::ArchiveWriter& ar) { object.WriteRecord(ar); });
}

// Copies the four bytes in the machine's own order, so the result fits the little-endian hex
// literals only on a little-endian machine. Going through a signed value lets a test put -1 in the
// record as ff ff ff ff.
QByteArray i32(int32_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

} // namespace

// A new balloon has its text at once but no outline, so code that draws or hits a balloon has to
// cope with a null m_outline. The zero lead width is a start value that the first path build
// replaces.
TEST_F(Balloon, Construction)
{
    CCartoonElement b;
    ASSERT_TRUE(b.m_text);
    EXPECT_EQ(b.m_text->m_alignments, std::vector<uint32_t>{4});
    EXPECT_EQ(b.m_text->m_fixedDesignSize, 0);
    EXPECT_FALSE(b.m_outline);
    EXPECT_EQ(b.m_leadKind, 3);
    EXPECT_EQ(b.m_leadWidth, 0.0f);
    EXPECT_TRUE(b.m_tips.empty());
    EXPECT_EQ(b.Frame(), QRectF(0, 0, 0, 0));
}

TEST_F(Balloon, LeadWidthClamp)
{
    // The sign of width and height plays no part: 60 x -100 has the shorter side 60, so a lead of
    // 31 is above 30 and becomes 19.8. Both limits belong to the accepted range, as 6 and 30 come
    // back unchanged. A side of 0 makes the unit 0 and the result 0.
    struct Case {
        float width, height, lead, expected;
    };
    // unit = a tenth of the shorter side; below it: 2 units, above 5: 3.3.
    const Case cases[] = {{100, 60, 0, 12},    {100, 60, 40, 19.8f},  {100, 60, 6, 6},
                          {100, 60, 5.9f, 12}, {100, 60, 30, 30},     {100, 60, 30.5f, 19.8f},
                          {-100, 60, 0, 12},   {60, -100, 31, 19.8f}, {0, 60, 0, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ClampedLeadWidth(c.lead, c.width, c.height), c.expected) << c.width << " " << c.lead;

    // The build writes the clamped width into the balloon. With a unit of 6 the unset width 0
    // turns into 2 x 6 = 12, and 40, being above 5 x 6 = 30, turns into 3.3 x 6 = 19.8.
    auto b = ellipseBalloon();
    QPainterPath path;
    BuildBalloonPath(path, *b, false);
    EXPECT_FLOAT_EQ(b->m_leadWidth, 12);
    b->m_leadWidth = 40;
    BuildBalloonPath(path, *b, false);
    EXPECT_FLOAT_EQ(b->m_leadWidth, 19.8f);
}

TEST_F(Balloon, TipsGrowShrinkAndReset)
{
    CCartoonElement b;
    // Setting a tip past the end grows the list and fills the gap with (0, 0), so index 2 on an
    // empty list gives three tips. A negative index throws instead.
    b.SetTip(2, 5, 6);
    EXPECT_EQ(b.m_tips, (std::vector<QPointF>{{0, 0}, {0, 0}, {5, 6}}));
    EXPECT_THROW(b.SetTip(-1, 1, 1), std::invalid_argument);
    // Index 3 is one past the last of three tips, and removing it is ignored rather than reported.
    // Removing a valid index closes the gap, so (5, 6) moves from index 2 to index 1.
    b.RemoveTip(3);
    EXPECT_EQ(b.m_tips.size(), 3u);
    b.RemoveTip(0);
    EXPECT_EQ(b.m_tips, (std::vector<QPointF>{{0, 0}, {5, 6}}));
    b.RemoveTip(1);
    EXPECT_EQ(b.m_tips, (std::vector<QPointF>{{0, 0}}));
    // ResetTips replaces the whole list by one tip; it does not add to what is there.
    b.ResetTips(7, 8);
    EXPECT_EQ(b.m_tips, (std::vector<QPointF>{{7, 8}}));
}

// Fixes the byte layout of the current record: frame, a combined number, lead width, outline type,
// tip count with the tips, then the outline's and the text's own records. The combined number is
// version * 100 + lead kind, so 6 * 100 + 3 = 603, stored as 5b 02 00 00.
TEST_F(Balloon, RecordVersionSix)
{
    auto b = ellipseBalloon(CCartoonElement::kLeadArc);
    b->m_leadWidth = 12.5f;
    b->ResetTips(-4, 90);
    b->SetTip(1, 130, 75);
    b->m_text->m_text = "Hi";
    const QByteArray bytes = record(*b);
    const QByteArray head = FromHex("00002041 0000a041 0000c842 00007042"        // frame 10, 20, 100, 60
                                    "5b020000"                                   // 603: lead kind 3, version 6
                                    "00004841"                                   // lead width 12.5
                                    "06000000"                                   // ellipse
                                    "0200 000080c0 0000b442 00000243 00009642"); // two tips
    const QByteArray expected = head + record(*b->m_outline) + record(*b->m_text);
    EXPECT_EQ(ToHex(bytes), ToHex(expected));

    // The reading balloon starts without an outline, so the type code 6 in the record decides
    // which outline class is made before its record is read. Writing the result again must give
    // the same bytes.
    CCartoonElement back;
    EXPECT_EQ(ReadBytes(bytes, [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); }), 0);
    EXPECT_EQ(back.m_leadKind, 3);
    EXPECT_EQ(back.m_leadWidth, 12.5f);
    EXPECT_EQ(back.Frame(), QRectF(10, 20, 100, 60));
    EXPECT_EQ(back.m_tips, b->m_tips);
    ASSERT_TRUE(back.m_outline);
    EXPECT_EQ(back.m_outline->m_typeCode, CFontElement::kEllipse);
    EXPECT_EQ(back.m_text->m_text, "Hi");
    EXPECT_EQ(ToHex(record(back)), ToHex(bytes));
}

// An older record carries one more word after the lead width and ends with the outline. The
// version comes from the record's own number, 501 / 100 = 5, although the caller passes 6. Reading
// the extra word as the outline type would shift everything after it.
TEST_F(Balloon, RecordVersionFiveSkipsAWordAndHasNoText)
{
    CRoundRectangle outline;
    const QByteArray bytes = FromHex("00000000 00000000 0000c842 00007042"
                                     "f5010000" // 501: lead kind 1, version 5
                                     "00004040" // lead width 3
                                     "efbeadde" // skipped
                                     "09000000" // rounded rectangle
                                     "0100 0000a040 0000c040") +
                             record(outline);
    CCartoonElement b;
    EXPECT_EQ(ReadBytes(bytes, [&](platform::ArchiveReader& ar) { b.ReadRecord(ar, 6); }), 0);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    EXPECT_EQ(b.m_leadKind, 1);
    EXPECT_EQ(b.m_leadWidth, 3.0f);
    EXPECT_EQ(b.m_tips, (std::vector<QPointF>{{5, 6}}));
    ASSERT_TRUE(b.m_outline);
    EXPECT_EQ(b.m_outline->m_typeCode, CFontElement::kRoundRectangle);
    EXPECT_TRUE(b.m_text->m_text.empty());

    // Written again it is a version 6 record with its text.
    const QByteArray again = record(b);
    // The frame's four floats take 16 bytes, so the combined number starts at offset 16. It is now
    // 6 * 100 + 1 = 601, or 59 02 00 00: the lead kind is kept while the version moves up.
    EXPECT_EQ(ToHex(again.mid(16, 4)), "59 02 00 00");
    EXPECT_TRUE(again.endsWith(record(*b.m_text)));
}

TEST_F(Balloon, UnknownOutlineTypeFailsTheLoad)
{
    for (int code : {0, 8, 21, -1}) {
        const QByteArray bytes =
            FromHex("00000000 00000000 0000c842 00007042 5b020000 00000000") + i32(code) + FromHex("0000");
        CCartoonElement b;
        // The balloon is given an outline first, to show that a failed load clears it. An outline
        // left from before would otherwise look like one that came from the record.
        b.m_outline = CreateShapeElement(850, 15);
        ReadBytes(bytes, [&](platform::ArchiveReader& ar) { b.ReadRecord(ar, 6); });
        EXPECT_TRUE(velmora::test::LastReadFailed()) << code;
        EXPECT_FALSE(b.m_outline) << code;
    }
}

// With neither outline nor text the balloon still writes a record that loads. The reader ends up
// with an ellipse and a text object, so a null member does not survive the round trip.
TEST_F(Balloon, WrittenWithoutOutlineReadsBack)
{
    CCartoonElement b;
    b.m_width = 50;
    b.m_height = 40;
    b.m_text.reset();
    const QByteArray bytes = record(b);
    CCartoonElement back;
    ReadBytes(bytes, [&](platform::ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    EXPECT_FALSE(velmora::test::LastReadFailed());
    ASSERT_TRUE(back.m_outline);
    EXPECT_EQ(back.m_outline->m_typeCode, CFontElement::kEllipse);
    ASSERT_TRUE(back.m_text);
}

TEST_F(Balloon, TipCountBeyondTheDataIsRefused)
{
    // The two-byte count ffff announces a four-byte count, here 7fffffff, or 2147483647 tips with
    // no data behind it. The reader has to throw ArchiveError and not try to make a list of that
    // size.
    const QByteArray bytes = FromHex("00000000 00000000 0000c842 00007042 5b020000 00000000 06000000 ffff ffffff7f");
    CCartoonElement b;
    EXPECT_THROW(ReadBytes(bytes, [&](platform::ArchiveReader& ar) { b.ReadRecord(ar, 6); }), platform::ArchiveError);
}

// Equal record bytes show that the contents agree, and different pointers show that outline and
// text are not shared, so changing the copy leaves the source alone. A source without text still
// yields a copy with one, while a missing outline stays missing.
TEST_F(Balloon, CloneCopiesEverything)
{
    auto b = ellipseBalloon(CCartoonElement::kLeadBeads);
    b->m_leadWidth = 9;
    b->ResetTips(1, 2);
    b->m_text->m_text = "abc";
    const auto copy = CloneBalloon(*b);
    EXPECT_EQ(ToHex(record(*copy)), ToHex(record(*b)));
    EXPECT_NE(copy->m_outline.get(), b->m_outline.get());
    EXPECT_NE(copy->m_text.get(), b->m_text.get());

    CCartoonElement bare;
    bare.m_text.reset();
    const auto bareCopy = CloneBalloon(bare);
    EXPECT_FALSE(bareCopy->m_outline);
    EXPECT_TRUE(bareCopy->m_text);
}

TEST_F(Balloon, BoundsCoverFrameAndTips)
{
    auto b = ellipseBalloon(CCartoonElement::kLeadStraight);
    EXPECT_EQ(GetBalloonBounds(*b), QRectF(10, 20, 100, 60));
    // The tip stretches the box to the left and down: x runs from -5 to 110, which is 115 wide,
    // and y from 20 to 100, which is 80 high. The bead lead needs 3 more around the tip, giving -8
    // on the left and 103 at the bottom.
    b->ResetTips(-5, 100);
    EXPECT_EQ(GetBalloonBounds(*b), QRectF(-5, 20, 115, 80));
    b->m_leadKind = CCartoonElement::kLeadBeads;
    EXPECT_EQ(GetBalloonBounds(*b), QRectF(-8, 20, 118, 83));
    // A mirrored frame is normalised.
    b->m_tips.clear();
    b->m_x = 110;
    b->m_width = -100;
    EXPECT_EQ(GetBalloonBounds(*b), QRectF(10, 20, 100, 60));
}

TEST_F(Balloon, PathOfEachLeadKind)
{
    struct Case {
        int kind;
        QPointF tip;
        bool leadOutside; // the lead reaches the tip
    };
    // Tips lie below, to the right, to the left and on diagonals, since the lead's base turns with
    // its direction. Kinds 4 and 0 draw no lead, so the path's box must not reach the tip.
    const Case cases[] = {{1, {60, 150}, true},  {2, {60, 150}, true},  {3, {60, 150}, true},
                          {3, {200, 50}, true},  {3, {-60, 10}, true},  {3, {130, 120}, true},
                          {1, {-30, -20}, true}, {4, {60, 150}, false}, {0, {60, 150}, false}};
    for (const Case& c : cases) {
        auto b = ellipseBalloon(c.kind);
        b->ResetTips(float(c.tip.x()), float(c.tip.y()));
        QPainterPath path;
        BuildBalloonPath(path, *b, false);
        path.setFillRule(Qt::WindingFill);
        const QPainterPath merged = path.simplified();
        EXPECT_TRUE(merged.contains(QPointF(60, 50))) << c.kind;
        // The box is widened by 0.01 because a tip lies right on its border, where rounding could
        // put it just outside.
        EXPECT_EQ(merged.boundingRect().adjusted(-0.01, -0.01, 0.01, 0.01).contains(c.tip), c.leadOutside)
            << c.kind << " " << c.tip.x();
    }
}

// A tip on the centre gives the lead no direction. The outcome has to be the bare body, so its box
// is compared, in whole pixels, with that of a path built before there was a tip.
TEST_F(Balloon, TipAtTheCentreDrawsOnlyTheBody)
{
    for (int kind : {1, 2, 3}) {
        auto b = ellipseBalloon(kind);
        QPainterPath body;
        BuildBalloonPath(body, *b, false);
        b->ResetTips(60, 50);
        QPainterPath path;
        BuildBalloonPath(path, *b, false);
        path.setFillRule(Qt::WindingFill);
        EXPECT_EQ(path.simplified().boundingRect().toRect(), body.boundingRect().toRect()) << kind;
    }
}

TEST_F(Balloon, BeadWalkEndsForTipsNearTheCentre)
{
    for (float w : {0.5f, 3.0f, 12.0f}) {
        // The offsets crowd around a distance of 1 from both sides, and the widths run from very
        // thin to the usual 12. The limit on path elements stands for the walk coming to an end.
        for (float dx : {0.05f, 0.5f, 1.0f, 1.0001f, 1.01f, 2.0f}) {
            auto b = ellipseBalloon(CCartoonElement::kLeadBeads);
            b->ResetTips(60 + dx, 50);
            b->m_leadWidth = w;
            QPainterPath path;
            BuildBalloonPath(path, *b, false);
            EXPECT_LT(path.elementCount(), 20000) << w << " " << dx;
        }
    }
}

TEST_F(Balloon, WithoutOutlineNothingIsBuiltOrHit)
{
    CCartoonElement b;
    b.m_width = 100;
    b.m_height = 60;
    b.ResetTips(50, 100);
    QPainterPath path;
    BuildBalloonPath(path, b, false);
    EXPECT_TRUE(path.isEmpty());
    std::array<QPointF, 3> out;
    // The point (50, 30) is the frame's centre, which would count as a body hit if there were an
    // outline. Without one the hit test gives -1.
    EXPECT_EQ(HitTestBalloon(b, out, true, 50, 30), -1);
}

TEST_F(Balloon, MergedFirstLeadJoinsTheBody)
{
    // Whatever the direction of the body's outline, the merged wedge adds to
    // it where the two overlap instead of cutting it out.
    for (int id : {850, 852, 853, 856, 851}) {
        auto b = std::make_unique<CCartoonElement>(CreateShapeElement(id, 15), 1, 10, 20, 100, 60);
        b->ResetTips(60, 150);
        QPainterPath path;
        BuildBalloonPath(path, *b, true);
        path.setFillRule(Qt::WindingFill);
        const QPainterPath merged = path.simplified();
        // The wedge runs from the centre at y 50 down to 150 and the body ends at y 80. So (60,
        // 70) lies where both overlap, (60, 50) is the body's centre and (60, 120) is covered by
        // the wedge alone.
        EXPECT_TRUE(merged.contains(QPointF(60, 70))) << id;
        EXPECT_TRUE(merged.contains(QPointF(60, 50))) << id;
        EXPECT_TRUE(merged.contains(QPointF(60, 120))) << id;
    }
}

// Codes 1200 and up are tips by index, 99 is the lead width, 101 to 104 the sides, 105 to 108 the
// corners and 109 the body. Handles win over the body: (13.5, 50) lies inside the ellipse yet
// gives 101, whereas (14.5, 40) gives 109. At (13.9, 30) the point is inside the frame but outside
// the ellipse and off every handle, so nothing is hit.
TEST_F(Balloon, HitCodes)
{
    struct Case {
        float x, width; // frame x and width (y 20, height 60)
        bool firstTip;
        QPointF p;
        int code;
    };
    // Tips at (60, 150) and (150, 60); lead width 12 (base point P2 of tip 0
    // at (48, 50)).
    const Case cases[] = {
        {10, 100, true, {60, 152}, 1200},
        {10, 100, false, {60, 152}, -1},
        {10, 100, false, {151, 63}, 1201},
        {10, 100, true, {48, 53}, 99},
        {10, 100, true, {11, 21}, 105},
        {10, 100, true, {110, 20}, 106},
        {10, 100, true, {10, 79}, 107},
        {10, 100, true, {108, 78}, 108},
        {10, 100, true, {13.5f, 50}, 101},
        {10, 100, true, {113, 53}, 102},
        {10, 100, true, {60, 16}, 103},
        {10, 100, true, {60, 83}, 104},
        {10, 100, true, {30, 40}, 109},
        {10, 100, true, {14.5f, 40}, 109},
        {10, 100, true, {13.9f, 30}, -1},
        {10, 100, true, {200, 200}, -1},
        // A frame stored with a negative width names its sides by the
        // stored origin: the left square is the side at x + width.
        {110, -100, true, {7, 50}, 102},
        {110, -100, true, {113, 50}, 101},
        {110, -100, true, {111, 21}, 105},
        {110, -100, true, {11, 21}, 106},
    };
    for (const Case& c : cases) {
        auto b = ellipseBalloon();
        b->m_x = c.x;
        b->m_width = c.width;
        b->m_leadWidth = 12;
        b->ResetTips(60, 150);
        b->SetTip(1, 150, 60);
        std::array<QPointF, 3> out;
        EXPECT_EQ(HitTestBalloon(*b, out, c.firstTip, float(c.p.x()), float(c.p.y())), c.code)
            << c.x << " " << c.p.x() << "," << c.p.y();
    }
}

TEST_F(Balloon, AdjustHandleHitFillsItsRange)
{
    auto b = std::make_unique<CCartoonElement>(CreateShapeElement(852, 15), 3, 0, 0, 100, 60);
    std::vector<QPointF> handles, from, to;
    ASSERT_TRUE(b->m_outline->GetAdjustHandles(handles, from, to, b->Frame()));
    std::array<QPointF, 3> out;
    const QPointF h = handles[0];
    // The point 2 below the handle must hit it, and out then holds the handle and both ends of its
    // range, so a drag can be limited to it. With m_handleEnabled at 0 the same point no longer
    // gives 110.
    EXPECT_EQ(HitTestBalloon(*b, out, true, float(h.x()), float(h.y() + 2)), 110);
    EXPECT_EQ(out[0], h);
    EXPECT_EQ(out[1], from[0]);
    EXPECT_EQ(out[2], to[0]);
    b->m_outline->m_handleEnabled = 0;
    EXPECT_NE(HitTestBalloon(*b, out, true, float(h.x()), float(h.y() + 2)), 110);
}

TEST_F(Balloon, CurvedWedgeBaseSnapsTowardTheAxes)
{
    struct Case {
        QPointF tip, p1; // the lead's first point is its base point P1
    };
    // Frame centre (60, 50), lead width 12.
    const Case cases[] = {{{200, 50}, {60, 38}}, {{60, 150}, {72, 50}}, {{130, 120}, {71, 46}},
                          {{62, 150}, {72, 50}}, {{-60, 50}, {60, 62}}, {{60, -50}, {48, 50}}};
    for (const Case& c : cases) {
        // Kind 4 draws no lead, so this path holds the body alone. Its element count is the index
        // at which the lead starts once the kind is changed to 3.
        auto b = ellipseBalloon(4);
        QPainterPath body;
        BuildBalloonPath(body, *b, false);
        b->m_leadKind = 3;
        b->ResetTips(float(c.tip.x()), float(c.tip.y()));
        QPainterPath path;
        BuildBalloonPath(path, *b, false);
        ASSERT_GT(path.elementCount(), body.elementCount());
        const QPainterPath::Element first = path.elementAt(body.elementCount());
        EXPECT_TRUE(first.isMoveTo());
        EXPECT_EQ(QPointF(first), c.p1) << c.tip.x() << "," << c.tip.y();
        const QPainterPath::Element last = path.elementAt(path.elementCount() - 1);
        // The two base points lie opposite each other about the centre (60, 50), so they add up to
        // (120, 100). For the tip (60, 150) the lead starts at (72, 50) and ends at (48, 50).
        EXPECT_EQ(QPointF(last), QPointF(120, 100) - c.p1) << c.tip.x() << "," << c.tip.y();
    }
}
