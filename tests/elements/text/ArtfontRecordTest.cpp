/*
 * Checks the byte layout of art font and legacy simple text records by writing elements, reading
 * them back and feeding the readers hand-built records. Bytes are assembled in stored order on top
 * of a shared base record, and the number of bytes left after a read shows whether reader and
 * layout agree. Legacy texts are also converted to art fonts, once directly and once by opening a
 * whole page. The data version has to be set on the archive before a simple text is read, because
 * it decides whether one field is present.
 */
#include "ArchiveBytes.h"
#include "ArtfontTestUtil.h"
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/CCanvasUndo.h"
#include "geometry/CFontEllipse.h"
#include "elements/text/CTextImage.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

using platform::ArchiveReader;
using platform::ArchiveWriter;
using velmora::test::FromHex;
using velmora::test::RecordBytes;
using velmora::test::ToHex;

namespace {

class ArtfontRecord : public velmora::test::ArtfontTest {
protected:
    // Calls WriteRecord directly, so the bytes hold the record's fields alone; read() below is the
    // counterpart and passes the schema by hand.
    template <class T> static QByteArray record(const T& e)
    {
        return velmora::test::WrittenBytes([&](ArchiveWriter& ar) { e.WriteRecord(ar); });
    }
    // The count of unread bytes comes back through left. A test that expects 0 catches a reader
    // that skips a field or takes one too few, even when the values it compares happen to match.
    template <class T>
    static std::unique_ptr<T> read(const QByteArray& bytes, int schema, qint64* left,
                                   const std::string& dataVersion = "1.5.7")
    {
        auto e = std::make_unique<T>();
        *left = velmora::test::ReadBytes(bytes, [&](ArchiveReader& ar) {
            ar.SetDataVersion(dataVersion);
            e->ReadRecord(ar, schema);
        });
        return e;
    }

    velmora::test::MessageRecorder messages;
};

// The element base record of a version, kind 10, frame (1..16), rotation 30.
QByteArray baseRecord(int version, int kind = kElementArtFont)
{
    RecordBytes b;
    b.hex("04 76657233 00 03000000 01000000 01000000").hex("04 76657233 00 03000000 01000000 01000000");
    b.s("ver" + std::to_string(version)).s("");
    // The floats count up so that a shifted read shows in the values: the third becomes m_frameX
    // (3), the fourth m_frameY, the seventh m_cropX and the fourteenth m_fitHeight.
    for (int k = 1; k <= 16; ++k)
        b.f(float(k));
    b.d(30);
    // From version 12 on the fields have another order, and the function returns inside this
    // branch; everything after it builds the older forms.
    if (version >= 12) {
        if (version >= 13)
            b.d(0).d(0).d(0).d(0);
        b.f(1.0f);
        for (int32_t v : {0, 0, -1, kind, 0, 0, 0, -1, 1, -1, 1})
            b.i(v);
        // The 500 is read back as m_shapeId.
        b.s("").i(0).i(500);
        if (version >= 16)
            b.i(0);
        b.hex("0000 0000"); // no styles, no outline
        return b.b;
    }
    b.f(1.0f).i(0).i(0).i(0).i(-1).i(kind).i(0).i(0);
    if (version < 10)
        b.i(0).f(0);
    else
        b.i(0);
    b.i(-1).i(1).i(-1).i(1);
    if (version == 10) {
        b.i(0).i(500);
    } else {
        b.s("");
        if (version >= 8)
            b.i(0);
        if (version >= 9)
            b.i(500);
    }
    // Versions 7 and 8 end without these two empty arrays; there the art font record itself brings
    // styles and outline after the base.
    if (version >= 9)
        b.hex("0000 0000");
    return b.b;
}

// The values differ from what a new element holds, so a test can tell a frame style that was read
// from one left untouched.
void setFrameStyle(CFontstyle& s)
{
    s.m_fillMode = 2;
    s.m_fillColor = 0x123456;
    s.m_shadowOn = 1;
}

} // namespace

// Only the art font's own fields are pinned to literal bytes. The base and the frame style come
// from their own writers, so a change in those forms does not break this test.
TEST_F(ArtfontRecord, CurrentFormBytes)
{
    auto a = velmora::test::MakeArtfont("Ab\r\n中", "Arial", 24, 300, 100);
    a->m_designWidth = 1.5f;
    a->m_designHeight = 2.0f;
    a->m_outlineMode = 3;
    a->m_rotateAll = 1;
    a->m_direction = 2;
    a->m_lineSpacing = 40;
    a->m_fixedDesignSize = 0;
    a->m_marginX = 7;
    a->m_marginY = 8;
    a->m_cellKind = 101;
    a->m_wrap = 0;
    a->m_alignments = {4, 2};
    setFrameStyle(a->m_defaultStyle);

    // The element base record, the art font's own fields, the frame style.
    const QByteArray base = velmora::test::WrittenBytes([&](ArchiveWriter& ar) { a->CRendImage::WriteRecord(ar); });
    // Numbers are little-endian: 1.5f is 3fc00000 and appears as 0000c03f, spacing 40 as 28000000
    // and cell kind 101 as 65000000. The leading 06 is the text's byte length: two letters, CR LF
    // and two bytes for the ideograph.
    const QByteArray own = FromHex("06 41620d0a d6d0"                    // text, the CR LF kept
                                   "0000c03f 00000040"                   // design width, height
                                   "03000000 01000000 02000000 28000000" // outline mode, rotate all, direction, spacing
                                   "00000000 07000000 08000000"          // fixed design size, margins
                                   "65000000 00000000"                   // cell kind, wrap
                                   "02000000 04000000 02000000");        // alignments
    EXPECT_EQ(ToHex(record(*a)), ToHex(base + own + record(a->m_defaultStyle)));

    // Read back: every field; a second write gives the same bytes.
    qint64 left = -1;
    auto back = read<CArtfont>(record(*a), CArtfont::kSchema, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(ToHex(record(*back)), ToHex(record(*a)));
    EXPECT_EQ(back->m_alignments, (std::vector<uint32_t>{4, 2}));
    EXPECT_EQ(back->m_cellKind, 101);
    EXPECT_EQ(back->m_rotateAll, 1);
    // A, b and the two bytes of the ideograph make four; CR and LF carry no style.
    EXPECT_EQ(back->m_styles.size(), 4u);
    EXPECT_EQ(back->m_defaultStyle.m_fillColor, 0x123456u);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

// Every case is read with the same schema, so the reader has to choose the layout from the version
// string inside the base record. Version 40 uses the same form as 22, which checks that later
// numbers are still accepted.
TEST_F(ArtfontRecord, ReadsEveryOlderLayout)
{
    const std::string text = platform::Gbk("第一\r\nB");
    CFontstyle frame;
    setFrameStyle(frame);
    const QByteArray styleRecord = record(frame);
    const struct {
        int version;
        // These flags say which fields the test puts into the record and, further down, which
        // values it expects; a new case needs both to agree.
        bool styleFirst; // the style and outline arrays after the base record
        bool single;     // one alignment value, no margins
        bool frame;      // a default style
        bool rotateAll;
        bool wrap;
    } cases[] = {
        {7, true, true, false, false, false},   {8, true, true, false, false, false},
        {9, false, true, false, false, false},  {12, false, true, false, false, false},
        {14, false, true, false, false, false}, {15, false, true, true, false, false},
        {16, false, true, true, false, false},  {17, false, false, true, false, false},
        {20, false, false, true, false, false}, {21, false, false, true, true, false},
        {22, false, false, true, true, true},   {40, false, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        RecordBytes b;
        b.bytes(baseRecord(c.version));
        if (c.styleFirst) {
            std::vector<std::unique_ptr<CFontstyle>> styles;
            styles.push_back(std::make_unique<CFontstyle>());
            styles.back()->m_fillColor = 0xABCDEF;
            std::vector<std::unique_ptr<CFontElement>> outline;
            outline.push_back(std::make_unique<CFontEllipse>());
            b.bytes(velmora::test::WrittenBytes([&](ArchiveWriter& ar) {
                ar.WriteObjectArray(styles);
                CFontElement::WriteArray(ar, outline);
            }));
            // The shape id follows the arrays here. 537 differs from the base record's 500, so the
            // check below shows which source was used.
            b.i(537);
        }
        b.s(text).f(11).f(12).i(2);
        if (c.single) {
            // Alignment 5, direction 2, spacing 60. The single alignment must come back as a list
            // of one.
            b.i(5).i(2).i(60);
            if (c.frame)
                b.bytes(styleRecord);
        } else {
            if (c.rotateAll)
                b.i(1);
            // Direction, spacing, fixed design size, the two margins and the cell kind, in that
            // order. The zero for the fixed design size is the opposite of the default 1, so a
            // skipped field would show.
            b.i(2).i(60).i(0).i(70).i(80).i(30);
            if (c.wrap)
                b.i(0);
            // The count 3 comes first, then the alignments 1, 2, 3; the frame style closes the
            // record.
            b.i(3).i(1).i(2).i(3).bytes(styleRecord);
        }
        qint64 left = -1;
        auto a = read<CArtfont>(b.b, CArtfont::kSchema, &left);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(a->m_text, text);
        EXPECT_EQ(a->m_designWidth, 11.0f);
        EXPECT_EQ(a->m_designHeight, 12.0f);
        EXPECT_EQ(a->m_outlineMode, 2);
        EXPECT_EQ(a->m_direction, 2);
        EXPECT_EQ(a->m_lineSpacing, 60);
        EXPECT_EQ(a->m_frameX, 3.0f);
        EXPECT_EQ(a->m_rotation, 30.0);
        EXPECT_EQ(a->m_kind, kElementArtFont);
        if (c.styleFirst) {
            ASSERT_EQ(a->m_styles.size(), 1u);
            EXPECT_EQ(a->m_styles[0]->m_fillColor, 0xABCDEFu);
            EXPECT_EQ(a->m_outline.size(), 1u);
            EXPECT_EQ(a->m_shapeId, 537);
        } else {
            EXPECT_EQ(a->m_shapeId, c.version >= 9 ? 500 : -1);
        }
        if (c.single) {
            EXPECT_EQ(a->m_alignments, (std::vector<uint32_t>{5}));
            // Nothing in the short form carries margins or the fixed design size, so these are the
            // values of a newly made element.
            EXPECT_EQ(a->m_marginX, 100);
            EXPECT_EQ(a->m_fixedDesignSize, 1);
        } else {
            EXPECT_EQ(a->m_alignments, (std::vector<uint32_t>{1, 2, 3}));
            EXPECT_EQ(a->m_marginX, 70);
            EXPECT_EQ(a->m_marginY, 80);
            EXPECT_EQ(a->m_cellKind, 30);
            EXPECT_EQ(a->m_fixedDesignSize, 0);
        }
        EXPECT_EQ(a->m_rotateAll, c.rotateAll ? 1 : 0);
        // Wrap is stored as 0 where the field exists, because a new element already has 1 and an
        // unread field would otherwise go unnoticed.
        EXPECT_EQ(a->m_wrap, c.wrap ? 0 : 1);
        // Without a stored frame style the new element's stays.
        EXPECT_EQ(a->m_defaultStyle.m_fillMode, c.frame ? 2 : CFontstyle::kNoFill);
        EXPECT_EQ(a->m_defaultStyle.m_shadowOn, c.frame ? 1 : 0);
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

// A stored count of zero must give one alignment of 0, not an empty list. The versions cover the
// form without rotate-all and wrap (17), with rotate-all only (21) and with both (22 and 25).
TEST_F(ArtfontRecord, EmptyAlignmentListBecomesStart)
{
    for (int version : {17, 21, 22, 25}) {
        SCOPED_TRACE(version);
        RecordBytes b;
        b.bytes(baseRecord(version)).s("x").f(0).f(0).i(0);
        if (version >= 21)
            b.i(0);
        b.i(1).i(20).i(1).i(100).i(100).i(0);
        if (version >= 22)
            b.i(1);
        b.i(0).bytes(record(CFontstyle()));
        qint64 left = -1;
        auto a = read<CArtfont>(b.b, CArtfont::kSchema, &left);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(a->m_alignments, (std::vector<uint32_t>{0}));
    }
}

TEST_F(ArtfontRecord, DamagedAlignmentCountIsRefusedBeforeAnythingIsMade)
{
    RecordBytes b;
    b.bytes(baseRecord(22)).s("x").f(0).f(0).i(0).i(0).i(1).i(20).i(1).i(100).i(100).i(0).i(1);
    // The count reads as 2147483647, with a single value behind it. Only ArchiveError passes, so a
    // failed allocation of that size would fail the test too.
    b.hex("ffffff7f 01000000");
    CArtfont a;
    EXPECT_THROW(velmora::test::ReadBytes(b.b, [&](ArchiveReader& ar) { a.ReadRecord(ar, 8); }),
                 platform::ArchiveError);
}

// ---------------------------------------------------------------- simple text

namespace {

// The alignment sits between the colour and the font height, so a reader that misjudges its
// presence shifts every later field by four bytes.
QByteArray legacyRecord(bool withAlignment, int alignment, const std::string& face)
{
    RecordBytes b;
    b.bytes(baseRecord(16, kElementSimpleText));
    b.s(platform::Gbk("你好\r\nab")).i(0x0000FF);
    if (withAlignment)
        b.i(alignment);
    b.i(-30).i(700).u8(1).u8(1).u8(0).f(2.5f).i(1).s(face);
    return b.b;
}

} // namespace

// The version is neither a decimal nor a pair of integers. As a decimal, 1.10 would equal 1.1, yet
// it has the field; as integers, 1.06 and 1.091 would come after 1.2, yet they lack it. Leading
// spaces and the word before the number are ignored, and an empty version counts as old.
TEST_F(ArtfontRecord, SimpleTextAlignmentFieldFollowsTheDataVersion)
{
    const struct {
        const char* version;
        bool field;
    } cases[] = {
        {"", false},   {"1.1", false},        {"1.06", false},   {"1.091", false}, {"Version 1.1", false},
        {"1.2", true}, {"Version 1.2", true}, {"  1.5.7", true}, {"2.1", true},    {"1.10", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(CTextImage::HasAlignmentField(c.version), c.field);
        qint64 left = -1;
        auto t = read<CTextImage>(legacyRecord(c.field, 2, "Arial"), CTextImage::kSchema, &left, c.version);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(t->m_alignment, c.field ? 2 : 0);
        EXPECT_EQ(t->m_text, platform::Gbk("你好\r\nab"));
        EXPECT_EQ(t->m_color, 0xFFu);
        EXPECT_EQ(t->m_font.lfHeight, -30);
        EXPECT_EQ(t->m_font.lfWeight, 700);
        EXPECT_EQ(t->m_font.lfItalic, 1);
        EXPECT_EQ(t->m_font.lfUnderline, 1);
        EXPECT_EQ(t->m_font.lfStrikeOut, 0);
        EXPECT_EQ(t->m_spare, 2.5f);
        EXPECT_EQ(t->m_font.lfFaceName, "Arial");
        EXPECT_EQ(t->m_kind, kElementSimpleText);
    }
    // The writer always writes the field.
    qint64 left = -1;
    auto t = read<CTextImage>(legacyRecord(true, 1, "Arial"), CTextImage::kSchema, &left, "1.2");
    // The writer puts out the current base form, so the old base is cut off the expected bytes.
    // Its length does not depend on the kind, which is a fixed-size integer, so any kind serves
    // for measuring it.
    EXPECT_EQ(ToHex(record(*t)).substr(0),
              ToHex(velmora::test::WrittenBytes([&](ArchiveWriter& ar) { t->CRendImage::WriteRecord(ar); }) +
                    legacyRecord(true, 1, "Arial").mid(baseRecord(16, 7).size())));
}

// All 40 bytes must be consumed although 31 are kept; otherwise the unread rest would show in
// left. A Windows LOGFONT face name has room for 31 characters and the terminator.
TEST_F(ArtfontRecord, SimpleTextFaceIsCutTo31Bytes)
{
    qint64 left = -1;
    auto t = read<CTextImage>(legacyRecord(true, 0, std::string(40, 'F')), CTextImage::kSchema, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(t->m_font.lfFaceName, std::string(31, 'F'));
}

TEST_F(ArtfontRecord, ConversionOfALegacyText)
{
    for (int alignment : {0, 1, 2}) {
        SCOPED_TRACE(alignment);
        qint64 left = -1;
        auto t = read<CTextImage>(legacyRecord(true, alignment, "Arial"), CTextImage::kSchema, &left);
        // These changes precede the conversion, since the constructor takes its values from the
        // legacy element as it stands; the transparency has to arrive in each character style.
        t->m_transparency = 40;
        t->m_frameWidth = 200; // the base record's frame is 3, 4, 5, 6
        t->m_angleX = 7;
        CArtfont a(*t);
        EXPECT_EQ(a.m_kind, kElementArtFont);
        EXPECT_EQ(a.m_shapeId, 500);
        EXPECT_EQ(a.m_text, t->m_text);
        EXPECT_EQ(a.m_direction, 1);
        EXPECT_EQ(a.m_alignments, (std::vector<uint32_t>{uint32_t(alignment)}));
        // One style per byte, the line break excluded.
        ASSERT_EQ(a.m_styles.size(), 6u);
        for (const auto& s : a.m_styles) {
            EXPECT_EQ(s->m_font, t->m_font);
            EXPECT_EQ(s->m_fillColor, 0xFFu);
            EXPECT_EQ(s->m_transparency, 40);
            EXPECT_EQ(s->m_lineDash, CFontstyle::kNoLine);
            EXPECT_EQ(s->m_shadowOn, 0);
        }
        EXPECT_EQ(a.m_frameX, 3.0f);
        EXPECT_EQ(a.m_frameY, 4.0f);
        EXPECT_EQ(a.m_frameWidth, 200.0f);
        EXPECT_EQ(a.m_frameHeight, 6.0f);
        EXPECT_EQ(a.m_cropX, 7.0f);
        EXPECT_EQ(a.m_fitHeight, 14.0f);
        EXPECT_EQ(a.m_angleX, 7.0);
        // Alignment 2 turns the element back by a quarter: 30 - 90 = -60. The other two keep the
        // stored angle.
        EXPECT_EQ(a.m_rotation, alignment == 2 ? -60.0 : 30.0);
        EXPECT_EQ(a.m_fixedDesignSize, 1);
        EXPECT_EQ(a.m_marginX, 100);
        EXPECT_TRUE(a.m_outline.empty());
        // The design size is the text's own: two lines, the wider one wins.
        const QSizeF measured = a.MeasureText();
        EXPECT_EQ(a.m_designWidth, float(measured.width()));
        EXPECT_EQ(a.m_designHeight, float(measured.height()));
        // The first line holds two ideographs and is wider than the two Latin letters, so a design
        // width taken from the last line alone would fail here.
        EXPECT_GT(a.m_designWidth, float(a.WrapLine(1, nullptr, "ab", 0, nullptr, 0, 0).width()));
    }
}

// The legacy element is written as it is and must come out of the page reader as an art font at
// the same index, beside one that needed no conversion.
TEST_F(ArtfontRecord, PageWithLegacyTextOpensWithAnArtFont)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_pageWidth = 400;
    page.m_pageHeight = 300;
    auto legacy = std::make_unique<CTextImage>();
    legacy->m_text = platform::Gbk("旧文字\r\nold");
    legacy->m_alignment = 1;
    legacy->m_font.lfHeight = 20;
    legacy->m_font.lfFaceName = platform::Gbk("宋体");
    legacy->m_frameWidth = 300;
    legacy->m_frameHeight = 80;
    page.m_elements.push_back(std::move(legacy));
    page.m_elements.push_back(velmora::test::MakeArtfont("新", "黑体", 30, 100, 40));
    page.m_drawOrder = {0, 1};
    const QByteArray stored = velmora::test::WrittenBytes([&](ArchiveWriter& ar) { ar.WriteObject(&page); });

    auto readPage = [](const QByteArray& bytes) {
        std::unique_ptr<CCanvasUndo> out;
        velmora::test::ReadBytes(bytes, [&](ArchiveReader& ar) {
            // Has to come before ReadOwned, because the legacy text's alignment field is looked
            // for according to this version.
            ar.SetDataVersion("1.5.7");
            out = ar.ReadOwned<CCanvasUndo>();
        });
        return out;
    };
    auto opened = readPage(stored);
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->m_elements.size(), 2u);
    auto* converted = dynamic_cast<CArtfont*>(opened->m_elements[0].get());
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->m_text, platform::Gbk("旧文字\r\nold"));
    EXPECT_EQ(converted->m_alignments, (std::vector<uint32_t>{1}));
    // Three ideographs of two bytes and three letters make nine; the line break adds none.
    EXPECT_EQ(converted->m_styles.size(), 9u);
    EXPECT_TRUE(dynamic_cast<CArtfont*>(opened->m_elements[1].get()));
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());

    // Saved and opened again, every byte of the texts and styles stays.
    const QByteArray again = velmora::test::WrittenBytes([&](ArchiveWriter& ar) { ar.WriteObject(opened.get()); });
    auto reopened = readPage(again);
    ASSERT_TRUE(reopened);
    const QByteArray third = velmora::test::WrittenBytes([&](ArchiveWriter& ar) { ar.WriteObject(reopened.get()); });
    // The second and third writes are compared, not the first: the first still holds the legacy
    // element, so its bytes differ by design.
    EXPECT_EQ(ToHex(third), ToHex(again));
}
