/*
 * Checks the binary record of a template slot and the operations that copy or scale a slot.
 * Helpers write a slot to bytes or build a record by hand for a chosen schema, and the tests
 * compare those bytes with written ones or read them back into a fresh slot. Clone is checked both
 * field by field and through the record it writes. The shared environment is reset around each
 * test, and messages reported while a test runs are collected by the fixture.
 */
#include "document/CModelArea.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "geometry/CFontPolyline.h"

#include "Hex.h"
#include "MessageRecorder.h"
#include "ArchiveBytes.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using velmora::test::FromHex;
using velmora::test::ReadBytes;
using velmora::test::ToHex;
using velmora::test::WrittenBytes;

namespace {

class TemplateSlotTest : public testing::Test {
protected:
    // Env() outlives a single test, so it is reset on both sides: no test starts from settings
    // left by another or leaves its own behind.
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }

    // Calls WriteRecord directly, so the bytes hold just the fields; the round trip test goes
    // through WriteObject instead.
    static QByteArray Write(const CModelArea& slot)
    {
        return WrittenBytes([&](platform::ArchiveWriter& ar) { slot.WriteRecord(ar); });
    }
    // The frame comes before the mask, the order in which ReadRecord expects them. The different
    // names would reveal a swap.
    static QByteArray Pictures()
    {
        CResImage frame;
        frame.m_name = "frame.png";
        frame.m_mode = 2;
        CResImage mask;
        mask.m_name = "mask.png";
        return WrittenBytes([&](platform::ArchiveWriter& ar) {
            frame.WriteRecord(ar);
            mask.WriteRecord(ar);
        });
    }

    velmora::test::MessageRecorder m_messages;
};

// A slot record of a stored schema, field by field.
QByteArray SlotRecord(int schema, const QByteArray& pictures)
{
    return WrittenBytes([&](platform::ArchiveWriter& ar) {
               // Position and size: the third value, -30, is read back as m_width, so a negative
               // width must survive reading.
               for (float v : {1.0f, 2.0f, -30.0f, 40.0f})
                   ar.WriteFloat(v);
               ar.WriteDouble(15.0);
               // The four extra angles sit between the rotation and the layout code, not at the
               // end, so reading them under the wrong schema would shift every later field. The
               // third, 3.0, becomes m_angleZ.
               if (schema >= 5) {
                   for (double v : {1.0, 2.0, 3.0, 4.0})
                       ar.WriteDouble(v);
               }
               ar.WriteI32(4);
               ar.WriteI32(2);
               ar.WriteFloat(210.0f);
               ar.WriteFloat(290.0f);
               ar.WriteI32(11);
               ar.WriteI32(12);
               ar.WriteI32(1);
               if (schema >= 3)
                   ar.WriteI32(1);
               if (schema >= 4)
                   ar.WriteI32(1);
               if (schema >= 6)
                   ar.WriteI32(4);
               // Two counted lists: one style, then a zero count that leaves the outline list
               // empty. A schema 1 record has neither count, and the pictures follow at once.
               if (schema >= 2) {
                   CFontstyle style;
                   style.m_lineWidth = 3.0f;
                   ar.WriteCount(1);
                   ar.WriteObject(&style);
                   ar.WriteCount(0);
               }
           }) +
           pictures;
}

} // namespace

TEST_F(TemplateSlotTest, DefaultRecordIsExact)
{
    const CModelArea slot;
    // The first 16 zero bytes are four floats and the next 40 are five doubles, the rotation and
    // four angles. Then come ten 4-byte fields, starting with layout code 3 in little-endian
    // order, and two 2-byte counts for the empty lists.
    const QByteArray expected = QByteArray(16, '\0') + QByteArray(40, '\0') +
                                FromHex("03 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                                        "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                                        "00 00 00 00  00 00 00 00  00 00  00 00") +
                                WrittenBytes([](platform::ArchiveWriter& ar) {
                                    CResImage().WriteRecord(ar);
                                    CResImage().WriteRecord(ar);
                                });
    EXPECT_EQ(ToHex(Write(slot)), ToHex(expected));
}

TEST_F(TemplateSlotTest, EverySchemaReadsItsFields)
{
    for (int schema = 1; schema <= 6; ++schema) {
        SCOPED_TRACE(schema);
        // A new slot for each schema, so a field the record lacks shows its constructed default
        // and not a value from the previous round.
        CModelArea slot;
        const qint64 left = ReadBytes(SlotRecord(schema, Pictures()),
                                      [&](platform::ArchiveReader& ar) { slot.ReadRecord(ar, schema); });
        // No bytes may remain: a leftover would mean that the reader skipped a field this schema
        // stores.
        EXPECT_EQ(left, 0);
        EXPECT_FALSE(velmora::test::LastReadFailed());
        EXPECT_EQ(slot.m_width, -30.0f);
        EXPECT_EQ(slot.m_rotation, 15.0);
        EXPECT_EQ(slot.m_angleZ, schema >= 5 ? 3.0 : 0.0);
        EXPECT_EQ(slot.m_layoutCode, 4);
        EXPECT_EQ(slot.m_side, 2);
        EXPECT_EQ(slot.m_designHeight, 290.0f);
        EXPECT_EQ(slot.m_reserved1, 11);
        EXPECT_EQ(slot.m_reserved2, 12);
        EXPECT_EQ(slot.m_backgroundOverlay, 1);
        EXPECT_EQ(slot.m_placeholderStyle, schema >= 3 ? 1 : 0);
        EXPECT_EQ(slot.m_disabled, schema >= 4 ? 1 : 0);
        EXPECT_EQ(slot.m_clipCombineMode, schema >= 6 ? 4 : 0);
        ASSERT_EQ(slot.m_styles.size(), schema >= 2 ? 1u : 0u);
        if (schema >= 2) {
            EXPECT_EQ(slot.m_styles[0]->m_lineWidth, 3.0f);
        }
        EXPECT_EQ(slot.m_frame.m_name, "frame.png");
        EXPECT_EQ(slot.m_mask.m_name, "mask.png");
    }

    CModelArea slot;
    // Schema 7 is above the highest one read here, so the read must fail although the bytes are a
    // valid schema 6 record.
    ReadBytes(SlotRecord(6, Pictures()), [&](platform::ArchiveReader& ar) { slot.ReadRecord(ar, 7); });
    EXPECT_TRUE(velmora::test::LastReadFailed());
    // The recorder covers the whole test, so a single message also proves that the six reads above
    // reported nothing.
    EXPECT_EQ(m_messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
}

TEST_F(TemplateSlotTest, RecordRoundTripsAsAnObject)
{
    CModelArea slot;
    slot.m_x = 5;
    slot.m_angle4 = 9.0;
    slot.m_clipCombineMode = 4;
    slot.m_styles.push_back(std::make_unique<CFontstyle>());
    slot.m_outline.push_back(std::make_unique<CFontPolyline>(std::vector<QPointF>{{0, 0}, {300, 300}}));
    const QByteArray bytes = WrittenBytes([&](platform::ArchiveWriter& ar) { ar.WriteObject(&slot); });
    std::unique_ptr<CModelArea> read;
    ReadBytes(bytes, [&](platform::ArchiveReader& ar) { read = ar.ReadOwned<CModelArea>(); });
    ASSERT_TRUE(read);
    EXPECT_FALSE(velmora::test::LastReadFailed());
    EXPECT_EQ(read->m_outline.size(), 1u);
    // Comparing bytes covers every stored field at once, including those left at their defaults.
    EXPECT_EQ(Write(*read), Write(slot));
}

TEST_F(TemplateSlotTest, CloneCopiesEverythingAndKeepsEmptyStyles)
{
    CModelArea slot;
    slot.m_x = 3;
    // The render width, cache scale and cached picture are not among the record's fields, so they
    // need direct checks here; comparing written bytes would not notice their loss.
    slot.m_renderWidth = 12;
    slot.m_cacheScale = 4;
    slot.m_side = 2;
    slot.m_mask.m_name = "m";
    // An empty entry must keep its place, or the style at index 1 would move to index 0.
    slot.m_styles.push_back(nullptr);
    slot.m_styles.push_back(std::make_unique<CFontstyle>());
    slot.m_styles[1]->m_lineWidth = 7;
    slot.m_outline.push_back(std::make_unique<CFontPolyline>(std::vector<QPointF>{{0, 0}, {300, 300}}));
    slot.m_cachedPicture = QImage(2, 2, QImage::Format_ARGB32);
    slot.m_cachedPicture.fill(0x80FF0000);

    const auto copy = slot.Clone();
    EXPECT_EQ(copy->m_x, 3.0f);
    EXPECT_EQ(copy->m_renderWidth, 12.0f);
    EXPECT_EQ(copy->m_cacheScale, 4.0f);
    EXPECT_EQ(copy->m_side, 2);
    EXPECT_EQ(copy->m_mask.m_name, "m");
    ASSERT_EQ(copy->m_styles.size(), 2u);
    EXPECT_FALSE(copy->m_styles[0]);
    EXPECT_EQ(copy->m_styles[1]->m_lineWidth, 7.0f);
    EXPECT_NE(copy->m_styles[1].get(), slot.m_styles[1].get());
    ASSERT_EQ(copy->m_outline.size(), 1u);
    EXPECT_NE(copy->m_outline[0].get(), slot.m_outline[0].get());
    EXPECT_EQ(copy->m_cachedPicture.pixel(1, 1), 0x80FF0000u);
    // QImage shares pixels between plain copies, and constBits does not detach, so different
    // addresses prove that Clone made its own pixel buffer.
    EXPECT_NE(copy->m_cachedPicture.constBits(), slot.m_cachedPicture.constBits());
}

TEST_F(TemplateSlotTest, ScaleAndMapRectangles)
{
    CModelArea slot;
    slot.m_x = 10;
    slot.m_y = 20;
    slot.m_width = -30;
    slot.m_height = 40;
    slot.m_designWidth = 200;
    slot.m_designHeight = 100;
    // The scale is the argument over the design height, 50 / 100 = 0.5, applied to both axes; the
    // width keeps its sign, -30 becoming -15.
    EXPECT_EQ(slot.ScaleRect(50), QRectF(5, 10, -15, 20));
    // Here each axis has its own scale: 400 / 200 = 2 across and 50 / 100 = 0.5 down. So x is 100
    // + 10 * 2 = 120 and y is 200 + 20 * 0.5 = 210.
    EXPECT_EQ(slot.MapRectInto(100, 200, 400, 50), QRectF(120, 210, -60, 20));
}

TEST_F(TemplateSlotTest, CloneWritesTheSameRecordWithEveryFieldDistinct)
{
    CModelArea slot;
    slot.m_reserved1 = 1;
    slot.m_backgroundOverlay = 2;
    slot.m_reserved2 = 3;
    slot.m_x = 4;
    slot.m_y = 5;
    slot.m_width = -6;
    slot.m_height = 7;
    // The rotation and the angles run from 8 to 12, so a clone that mixed up two of them would
    // write different bytes.
    slot.m_rotation = 8;
    slot.m_angleX = 9;
    slot.m_angleY = 10;
    slot.m_angleZ = 11;
    slot.m_angle4 = 12;
    slot.m_designWidth = 13;
    slot.m_designHeight = 14;
    slot.m_layoutCode = 4;
    slot.m_side = 2;
    slot.m_placeholderStyle = 15;
    slot.m_disabled = 1;
    slot.m_clipCombineMode = 4;
    slot.m_mask.m_name = "mask";
    slot.m_mask.m_number = 16;
    slot.m_frame.m_name = "frame";
    slot.m_frame.m_sourceKind = 2;
    slot.m_styles.push_back(std::make_unique<CFontstyle>());
    slot.m_styles[0]->m_shadowOffsetX = 17;
    slot.m_outline.push_back(std::make_unique<CFontPolyline>(std::vector<QPointF>{{0, 0}, {300, 150}}));

    const auto copy = slot.Clone();
    EXPECT_EQ(ToHex(Write(*copy)), ToHex(Write(slot)));
}
