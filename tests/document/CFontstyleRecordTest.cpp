/*
 * Pins down the stored form of a text style, byte by byte and across its versions, and the copying
 * of styles in memory. Helper writers assemble records piece by piece, the reader is run over
 * them, and matching expect functions check the members. What a record contains after its common
 * head depends on the version suffix in the face string, or on the class schema when there is no
 * suffix. A sentinel behind most hand-built records shows whether the reader stopped at the right
 * byte. The last tests turn a style into name and value pairs so that full copies and fill copies
 * can be compared member by member.
 */
#include "ArchiveBytes.h"
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QBuffer>

#include <set>

#include <gtest/gtest.h>

using namespace platform;
using velmora::test::FromHex;
using velmora::test::MessageRecorder;
using velmora::test::ToHex;

namespace {

// Runs the callback against an in-memory archive and returns the bytes, so a record can be joined
// with a sentinel or cut short before it is read.
QByteArray written(const std::function<void(ArchiveWriter&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ArchiveWriter ar(buffer);
    write(ar);
    return bytes;
}

// Reads a style record of the given schema; returns what is left unread.
int64_t readStyle(CFontstyle& style, const QByteArray& bytes, int schema)
{
    // The result is the number of unread bytes. With the four-byte sentinel appended, 4 means the
    // record was consumed exactly; less means the reader ran on into what follows.
    return velmora::test::ReadBytes(bytes, [&](ArchiveReader& ar) { style.ReadRecord(ar, schema); });
}

// The empty texture reference, then items 1 to 5 of a record whose face
// string is text.
void writeHead(ArchiveWriter& ar, const std::string& text)
{
    // The texture reference has its own version string, unrelated to the version of the style. An
    // empty name still takes a length byte and is followed by the three numbers.
    ar.WriteString("ver3");
    ar.WriteString("");
    ar.WriteI32(3);
    ar.WriteI32(1);
    ar.WriteI32(1);
    ar.WriteI32(36);  // height
    ar.WriteI32(700); // weight
    ar.WriteU8(1);    // italic
    // The version travels inside this string, after a comma: "黑体" alone is a record without
    // version, "黑体,v1" is version 1. The reader must split the suffix off before it uses the name.
    ar.WriteString(text);
    ar.WriteI32(2); // fill mode
    ar.WriteI32(0x0000FF);
    ar.WriteI32(0x00FF00);
    ar.WriteI32(40); // transparency
    ar.WriteI32(1);  // shadow on
    ar.WriteI32(100);
    ar.WriteI32(0x123456);
    ar.WriteFloat(7.5f);
    ar.WriteFloat(-2.0f);
    // The order is that of the record, not of meaning: the end transparency comes after the
    // shadow, far from the transparency it belongs with. Moving a line here shifts everything the
    // reader takes afterwards.
    ar.WriteI32(60); // end transparency
    ar.WriteI32(2);  // colour kind
    ar.WriteI32(3);  // dash
    ar.WriteFloat(2.5f);
    ar.WriteI32(0x654321);
    // The last item that all forms share. A record without version under schema 3 ends right here.
    ar.WriteI32(33); // spacing
}

// Shade, shading style, variant and preset, in that order. The four values differ from each other
// and from the defaults 25, 1, 1 and 0, so a swapped or skipped field shows up.
void writeShading(ArchiveWriter& ar)
{
    ar.WriteI32(70);
    ar.WriteI32(5);
    ar.WriteI32(2);
    ar.WriteI32(11);
}

// Hatch style, hatch colour and hatch background, then the fill rectangle as x, y, width and
// height. Records of version 1 and later in these tests carry it directly after the shading.
void writeFillTail(ArchiveWriter& ar)
{
    ar.WriteI32(20);
    ar.WriteI32(0x111111);
    ar.WriteI32(0x222222);
    ar.WriteFloat(1.0f);
    ar.WriteFloat(2.0f);
    ar.WriteFloat(3.0f);
    ar.WriteFloat(4.0f);
}

// Stands for the data of the next object in an album. A reader that takes one field too many would
// eat these bytes and leave fewer than four.
const QByteArray kSentinel = FromHex("de ad be ef");

// Mirrors writeHead value for value; a number changed in one must be changed in the other.
void expectHead(const CFontstyle& s)
{
    EXPECT_EQ(s.m_font.lfHeight, 36);
    EXPECT_EQ(s.m_font.lfWeight, 700);
    EXPECT_EQ(s.m_font.lfItalic, 1);
    // The expected name has no suffix: a comma and version left in the face name would fail here
    // for the versioned records.
    EXPECT_EQ(s.FaceName(), Gbk("黑体"));
    EXPECT_EQ(s.m_fillMode, 2);
    EXPECT_EQ(s.m_fillColor, 0x0000FFu);
    EXPECT_EQ(s.m_fillColor2, 0x00FF00u);
    EXPECT_EQ(s.m_transparency, 40);
    EXPECT_EQ(s.m_shadowOn, 1);
    EXPECT_EQ(s.m_shadowTransparency, 100);
    EXPECT_EQ(s.m_shadowColor, 0x123456u);
    EXPECT_EQ(s.m_shadowOffsetX, 7.5f);
    EXPECT_EQ(s.m_shadowOffsetY, -2.0f);
    EXPECT_EQ(s.m_endTransparency, 60);
    EXPECT_EQ(s.m_gradientColorKind, 2);
    EXPECT_EQ(s.m_lineDash, 3);
    EXPECT_EQ(s.m_lineWidth, 2.5f);
    EXPECT_EQ(s.m_lineColor, 0x654321u);
    EXPECT_EQ(s.m_charSpacing, 33);
}

void expectShading(const CFontstyle& s)
{
    EXPECT_EQ(s.m_shade, 70);
    EXPECT_EQ(s.m_shadingStyle, 5);
    EXPECT_EQ(s.m_variant, 2);
    EXPECT_EQ(s.m_preset, 11);
}

// These must be the values of a freshly constructed style, because a form that lacks the shading
// leaves the members untouched. Taking the sentinel for a shading number would show here as well.
void expectDefaultShading(const CFontstyle& s)
{
    EXPECT_EQ(s.m_shade, 25);
    EXPECT_EQ(s.m_shadingStyle, 1);
    EXPECT_EQ(s.m_variant, 1);
    EXPECT_EQ(s.m_preset, 0);
}

} // namespace

TEST(CFontstyleRecord, DefaultStyleIsByteExact)
{
    CFontstyle style;
    const QByteArray bytes = written([&](ArchiveWriter& ar) { style.WriteRecord(ar); });
    // Numbers are stored low byte first: 14 00 00 00 is height 20 and 90 01 00 00 is weight 400.
    // The face string begins with its length, 07, for four GBK bytes of the name plus the three of
    // ",v5". Floats are in IEEE form, so 00 00 a0 40 is the shadow offset 5.0 and 00 00 80 3f the
    // line width 1.0.
    const char* expected =
        "04 76 65 72 33 00 03 00 00 00 01 00 00 00 01 00 00 00"       // texture reference
        "14 00 00 00 90 01 00 00 00"                                  // height, weight, italic
        "07 cb ce cc e5 2c 76 35"                                     // "宋体,v5"
        "01 00 00 00 ff ff ff 00 bb e0 e3 00 00 00 00 00"             // fill
        "00 00 00 00 80 00 00 00 81 81 81 00 00 00 a0 40 00 00 a0 40" // shadow
        "00 00 00 00 01 00 00 00 00 00 00 00 00 00 80 3f 00 00 00 00 14 00 00 00"
        "19 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00"                         // shading
        "06 00 00 00 bb e0 e3 00 ff ff ff 00"                                     // hatch
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"                         // fill rectangle
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00" // glyph size, metrics
        "05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";                        // softness, text metrics, same height
    // Both sides are turned into hex text so that a mismatch prints readable bytes.
    EXPECT_EQ(ToHex(bytes), ToHex(FromHex(expected)));
}

TEST(CFontstyleRecord, EveryMemberRoundTripsThroughTheArchive)
{
    CFontstyle style;
    style.SetFaceName(Gbk("楷体"));
    style.m_font.lfHeight = -48;
    style.m_font.lfWeight = 700;
    style.m_font.lfItalic = 1;
    style.m_fillMode = 3;
    style.m_fillColor = 0x010203;
    style.m_fillColor2 = 0x040506;
    style.m_transparency = 30;
    style.m_endTransparency = 70;
    style.m_shade = 80;
    style.m_gradientColorKind = 3;
    style.m_shadingStyle = 6;
    style.m_variant = 4;
    style.m_preset = 23;
    // The negative height and the fractions check that the rectangle is stored as signed floats
    // and not rounded on the way.
    style.m_fillRect = {1.5f, 2.5f, 300.0f, -40.0f};
    style.m_hatchStyle = 52;
    style.m_hatchColor = 0x0A0B0C;
    style.m_hatchBackColor = 0x0D0E0F;
    style.m_texture.m_name = Gbk("纹理.jpg");
    style.m_texture.m_number = 7;
    style.m_texture.m_sourceKind = 2;
    style.m_texture.m_mode = 2;
    style.m_lineDash = 4;
    style.m_lineWidth = 12.25f;
    style.m_lineColor = 0x998877;
    style.m_shadowOn = 1;
    style.m_shadowTransparency = 10;
    style.m_shadowColor = 0x445566;
    style.m_shadowOffsetX = -3.0f;
    style.m_shadowOffsetY = 9.0f;
    style.m_shadowSoftness = 9;
    style.m_charSpacing = -5;
    glyph::Builder b;
    b.BeginPolygon({0x10000, 0x20000});
    b.AddCurve(glyph::kLine, {{0x30000, 0x20000}, {0x30000, 0x50000}});
    // The outline has variable length, so its size must be stored with it; the fields and the
    // total length checked below depend on that size being right.
    style.m_glyphOutline = b.Bytes();
    style.m_glyphMetrics = {11, 12, -13, 14, 15, -16};
    style.m_textMetric.tmHeight = 40;
    style.m_textMetric.tmDescent = 8;
    style.m_sameHeight = 1;

    // WriteObject puts the class tag and schema before the record, unlike the bare WriteRecord
    // used above, and ReadOwned uses them to create the object.
    const QByteArray bytes = written([&](ArchiveWriter& ar) { ar.WriteObject(&style); });
    // QBuffer needs an array it may modify, while the original stays constant for the final
    // comparison.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    ArchiveReader ar(buffer);
    std::unique_ptr<CFontstyle> back = ar.ReadOwned<CFontstyle>();
    ASSERT_TRUE(back);
    // Nothing may be left over, or the next object of an album would be read from the wrong place.
    EXPECT_EQ(ar.Remaining(), 0);
    EXPECT_EQ(back->m_font, style.m_font);
    EXPECT_EQ(back->m_texture, style.m_texture);
    EXPECT_EQ(back->m_fillRect, style.m_fillRect);
    EXPECT_EQ(back->m_glyphOutline, style.m_glyphOutline);
    EXPECT_EQ(back->m_glyphMetrics, style.m_glyphMetrics);
    EXPECT_EQ(back->m_textMetric.tmHeight, 40);
    EXPECT_EQ(back->m_textMetric.tmDescent, 8);
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(ToHex(written([&](ArchiveWriter& w) { w.WriteObject(back.get()); })), ToHex(bytes));
}

TEST(CFontstyleRecord, RecordWithoutVersionStopsAfterTheLine)
{
    MessageRecorder messages;
    const QByteArray bytes = written([](ArchiveWriter& ar) { writeHead(ar, Gbk("黑体")); }) + kSentinel;
    CFontstyle style;
    // Schema 3 without a version means that no shading follows, so the four sentinel bytes must
    // remain.
    EXPECT_EQ(readStyle(style, bytes, 3), 4);
    expectHead(style);
    expectDefaultShading(style);
    EXPECT_EQ(style.m_hatchStyle, 6);
    // Ending early is a valid form of the record and not damage, so no format error may appear.
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(CFontstyleRecord, SchemaTwoRecordWithoutVersionReadsTheShading)
{
    const QByteArray bytes = written([](ArchiveWriter& ar) {
                                 writeHead(ar, Gbk("黑体"));
                                 writeShading(ar);
                             }) +
                             kSentinel;
    CFontstyle style;
    // The face string is the same as in the test before; the schema alone tells the reader that
    // four shading numbers follow.
    EXPECT_EQ(readStyle(style, bytes, 2), 4);
    expectHead(style);
    expectShading(style);
}

TEST(CFontstyleRecord, VersionOneReadsShadingHatchAndFillRectangle)
{
    const QByteArray bytes = written([](ArchiveWriter& ar) {
                                 writeHead(ar, Gbk("黑体") + ",v1");
                                 writeShading(ar);
                                 writeFillTail(ar);
                             }) +
                             kSentinel;
    CFontstyle style;
    EXPECT_EQ(readStyle(style, bytes, 3), 4);
    expectHead(style);
    expectShading(style);
    EXPECT_EQ(style.m_hatchStyle, 20);
    EXPECT_EQ(style.m_hatchColor, 0x111111u);
    EXPECT_EQ(style.m_hatchBackColor, 0x222222u);
    EXPECT_EQ(style.m_fillRect, (CFontstyle::RectF{1.0f, 2.0f, 3.0f, 4.0f}));
    // Version 1 ends with the fill rectangle, so no outline size may be read from the sentinel.
    EXPECT_TRUE(style.m_glyphOutline.empty());
}

// Tells which optional fields a version stores between the glyph metrics and the outline bytes.
// The same flags steer both the writing of the record and the values expected from it.
struct GlyphFormCase {
    const char* version;
    bool softness;
    bool textMetrics;
    bool sameHeight;
};

class CFontstyleGlyphForm : public testing::TestWithParam<GlyphFormCase> {};

TEST_P(CFontstyleGlyphForm, ReadsTheGlyphPartOfItsVersion)
{
    const GlyphFormCase c = GetParam();
    const QByteArray outline = FromHex("01 02 03 04 05");
    const QByteArray bytes = written([&](ArchiveWriter& ar) {
                                 writeHead(ar, Gbk("黑体") + "," + c.version);
                                 writeShading(ar);
                                 writeFillTail(ar);
                                 // The size stands at the start of the glyph part but the bytes
                                 // themselves come last, after the optional fields. The reader has
                                 // to remember it across everything in between.
                                 ar.WriteI32(int32_t(outline.size()));
                                 ar.WriteU32(21);
                                 ar.WriteI32(-22);
                                 ar.WriteI32(23);
                                 // The record order differs from the member order: this fourth
                                 // number is the second member, so 21, -22, 23, 24 on disk becomes
                                 // {21, 24, -22, 23} in the comparison below.
                                 ar.WriteU32(24);
                                 ar.WriteI16(25);
                                 ar.WriteI16(-26);
                                 if (c.softness)
                                     ar.WriteI32(8);
                                 if (c.textMetrics) {
                                     ar.WriteI32(50);
                                     ar.WriteI32(9);
                                 }
                                 if (c.sameHeight)
                                     ar.WriteI32(1);
                                 ar.WriteRaw(outline.constData(), outline.size());
                             }) +
                             kSentinel;
    CFontstyle style;
    // An outline left from earlier use must be replaced: the result has to be the five stored
    // bytes, not eight.
    style.m_glyphOutline = {9, 9, 9};
    EXPECT_EQ(readStyle(style, bytes, 3), 4);
    expectHead(style);
    expectShading(style);
    EXPECT_EQ(style.m_glyphOutline, std::vector<uint8_t>(outline.begin(), outline.end()));
    EXPECT_EQ(style.m_glyphMetrics, (CFontstyle::GlyphMetrics{21, 24, -22, 23, 25, -26}));
    // A field that the version lacks keeps its constructed value, which is 5 for the softness and
    // 0 for the other three.
    EXPECT_EQ(style.m_shadowSoftness, c.softness ? 8 : 5);
    EXPECT_EQ(style.m_textMetric.tmHeight, c.textMetrics ? 50 : 0);
    EXPECT_EQ(style.m_textMetric.tmDescent, c.textMetrics ? 9 : 0);
    EXPECT_EQ(style.m_sameHeight, c.sameHeight ? 1 : 0);
}

// Each version adds to the one before it: v3 the softness, v4 the two text metrics, v5 the
// same-height flag. A further version needs a row here and, if it adds a field, a flag in the
// case.
INSTANTIATE_TEST_SUITE_P(Versions, CFontstyleGlyphForm,
                         testing::Values(GlyphFormCase{"v2", false, false, false},
                                         GlyphFormCase{"v3", true, false, false},
                                         GlyphFormCase{"v4", true, true, false},
                                         GlyphFormCase{"v5", true, true, true}));

TEST(CFontstyleRecord, UnknownVersionReadsNothingMore)
{
    const QByteArray bytes = written([](ArchiveWriter& ar) { writeHead(ar, Gbk("黑体") + ",v9"); }) + kSentinel;
    CFontstyle style;
    // After an unknown suffix the layout can't be known, so the reader keeps the head and leaves
    // the rest unread, including data it might have mistaken for shading.
    EXPECT_EQ(readStyle(style, bytes, 3), 4);
    expectHead(style);
    expectDefaultShading(style);
}

TEST(CFontstyleRecord, LongFaceNameIsCutTo31Bytes)
{
    const std::string longFace(40, 'F');
    // The v9 suffix lets the record end after the head, since nothing more is read for it.
    const QByteArray bytes = written([&](ArchiveWriter& ar) { writeHead(ar, longFace + ",v9"); });
    CFontstyle style;
    readStyle(style, bytes, 3);
    // The face name of a Windows LOGFONT has room for 32 bytes including the closing zero, which
    // leaves 31. The limit counts bytes, so it is reached sooner in characters with two-byte GBK
    // text.
    EXPECT_EQ(style.FaceName(), std::string(31, 'F'));
    // The setter must apply the same limit as the reader, because both fill the same fixed array.
    style.SetFaceName(longFace);
    EXPECT_EQ(style.FaceName().size(), 31u);
}

TEST(CFontstyleRecord, TruncatedRecordShowsTheFormatErrorAndKeepsWhatWasRead)
{
    MessageRecorder messages;
    QByteArray bytes = written([](ArchiveWriter& ar) { writeHead(ar, Gbk("黑体") + ",v5"); });
    // The spacing is the last four-byte number of the head; two of its bytes remain, so the reader
    // runs out in the middle of a value.
    bytes.chop(2); // inside the character spacing
    CFontstyle style;
    readStyle(style, bytes, 3);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_FALSE(velmora::test::LastReadFailed()); // the enclosing reader judges the damage
    EXPECT_EQ(style.m_lineColor, 0x654321u);
    // The half-read 33 must not reach the member, which keeps its default of 20, while the line
    // colour just before it has already been stored.
    EXPECT_EQ(style.m_charSpacing, 20);
}

TEST(CFontstyleRecord, HugeGlyphSizeIsRefusedBeforeAllocating)
{
    MessageRecorder messages;
    const QByteArray bytes = written([](ArchiveWriter& ar) {
        writeHead(ar, Gbk("黑体") + ",v5");
        writeShading(ar);
        writeFillTail(ar);
        // The claimed outline size is close to 2 GB in a record of a few hundred bytes at most. It
        // must be checked against what is left in the archive before memory is reserved for it.
        ar.WriteI32(0x7FFFFFF0);
        // Ten zeros make 40 bytes, and the fixed fields of v5 after the size take 36: 20 for the
        // metrics, 4 for the softness, 8 for the text metrics and 4 for the flag. All of them can
        // be read, so the outline size is the one thing wrong.
        for (int i = 0; i < 10; ++i)
            ar.WriteI32(0);
    });
    CFontstyle style;
    readStyle(style, bytes, 3);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
    EXPECT_TRUE(style.m_glyphOutline.empty());
    // The remembered size must go back to zero together with the bytes; otherwise a later write
    // could announce an outline that isn't there.
    EXPECT_EQ(style.GlyphOutlineSize(), 0);
}

TEST(CFontstyleRecord, WriteFailureIsShownAndGoesNoFurther)
{
    MessageRecorder messages;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly); // every write fails
    {
        ArchiveWriter ar(buffer);
        // Declared after the archive, so it is destroyed first, while the archive's context still
        // exists.
        const velmora::test::EdgeOfWork edge(ar.Context(), velmora::test::LastWrite());
        CFontstyle style;
        style.WriteRecord(ar);
    }
    // The checks stand behind the block because the archive and the edge have then finished their
    // work. An exception that left the block would fail the test before this point.
    ASSERT_FALSE(messages.Messages().isEmpty());
    // Only the last message is compared, so others may come before it.
    EXPECT_EQ(messages.Messages().last(), QStringLiteral("文件格式出错，请确认后再试。"));
}

TEST(CFontstyle, CopyCloneAndFillCopy)
{
    CFontstyle a;
    a.m_fillMode = 4;
    a.m_hatchStyle = 30;
    a.m_lineWidth = 3.0f;
    a.m_texture.m_name = "t.png";
    a.m_fillRect = {1, 2, 3, 4};
    glyph::Builder b;
    b.BeginPolygon({0, 0});
    b.AddCurve(glyph::kLine, {{0x10000, 0}});
    a.m_glyphOutline = b.Bytes();

    std::unique_ptr<CFontstyle> clone = a.Clone();
    EXPECT_EQ(clone->m_glyphOutline, a.m_glyphOutline);
    // Equal contents at different addresses: the clone owns its outline and stays valid when the
    // original changes or goes away.
    EXPECT_NE(clone->m_glyphOutline.data(), a.m_glyphOutline.data());
    EXPECT_EQ(clone->m_lineWidth, 3.0f);

    CFontstyle c;
    c.CopyFrom(a);
    EXPECT_EQ(c.m_glyphOutline, a.m_glyphOutline);
    EXPECT_EQ(c.m_texture, a.m_texture);

    CFontstyle fill;
    fill.CopyFillFrom(a);
    EXPECT_EQ(fill.m_fillMode, 4);
    EXPECT_EQ(fill.m_hatchStyle, 30);
    EXPECT_EQ(fill.m_fillRect, a.m_fillRect);
    EXPECT_EQ(fill.m_texture, a.m_texture);
    EXPECT_EQ(fill.m_lineWidth, 1.0f);        // not part of the fill
    EXPECT_TRUE(fill.m_glyphOutline.empty()); // nor is the outline
}

// A stored object as an album written before the record had a version:
// class tag with schema 2, the face string without a comma, then the four
// shading numbers that schema 2 carries.
TEST(CFontstyleRecord, HandMadeSchemaTwoObjectReadsBack)
{
    // Written out by hand so that the old form is tested without help from the current writer. The
    // object begins with ff ff for a new class, schema 2, and the length 10 of the class name. The
    // colour bytes 00 00 ff 00 are red, green, blue and a zero, hence blue for the first colour.
    const QByteArray bytes =
        FromHex("ff ff 02 00 0a 00 43 46 6f 6e 74 73 74 79 6c 65"       // class CFontstyle, schema 2
                "04 76 65 72 33 00 03 00 00 00 01 00 00 00 01 00 00 00" // texture reference
                "18 00 00 00 90 01 00 00 00 05 41 72 69 61 6c"          // 24, 400, not italic, "Arial"
                "01 00 00 00 00 00 ff 00 ff 00 00 00 0a 00 00 00"       // solid, blue, red, 10 %
                "00 00 00 00 80 00 00 00 81 81 81 00 00 00 a0 40 00 00 a0 40"
                "00 00 00 00 02 00 00 00 05 00 00 00 00 00 80 3f 00 00 00 00 14 00 00 00"
                "32 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"); // shade 50, style 2, variant 3, preset 4
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    ArchiveReader ar(buffer);
    MessageRecorder messages;
    std::unique_ptr<CFontstyle> s = ar.ReadOwned<CFontstyle>();
    ASSERT_TRUE(s);
    // The object ends with the four shading numbers; a reader that expected the hatch as well
    // would run out of data and report an error.
    EXPECT_EQ(ar.Remaining(), 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_EQ(s->m_font.lfHeight, 24);
    EXPECT_EQ(s->FaceName(), "Arial");
    EXPECT_EQ(s->m_fillColor, MakeColorRef(0, 0, 255));
    EXPECT_EQ(s->m_fillColor2, MakeColorRef(255, 0, 0));
    EXPECT_EQ(s->m_transparency, 10);
    EXPECT_EQ(s->m_gradientColorKind, 2);
    EXPECT_EQ(s->m_lineDash, 5);
    EXPECT_EQ(s->m_shade, 50);
    EXPECT_EQ(s->m_shadingStyle, 2);
    EXPECT_EQ(s->m_variant, 3);
    EXPECT_EQ(s->m_preset, 4);
    EXPECT_EQ(s->m_hatchStyle, 6); // not in this form
}

namespace {

// A style with every member away from its default.
void setEveryMember(CFontstyle& s)
{
    // The values must differ from those of a new style, in at least one part of each entry that
    // membersOf builds. A new member of the class needs a line here and an entry there, or the
    // copy test can't notice that it was forgotten.
    s.SetFaceName(Gbk("楷体"));
    s.m_font.lfHeight = -48;
    s.m_font.lfWidth = 3;
    s.m_font.lfWeight = 700;
    s.m_font.lfItalic = 1;
    s.m_font.lfUnderline = 1;
    s.m_fillMode = 2;
    s.m_fillColor = 0x010203;
    s.m_fillColor2 = 0x040506;
    s.m_transparency = 30;
    s.m_endTransparency = 70;
    s.m_shade = 80;
    s.m_gradientColorKind = 3;
    s.m_shadingStyle = 6;
    s.m_variant = 4;
    s.m_preset = 23;
    s.m_fillRect = {1.5f, 2.5f, 300.0f, -40.0f};
    s.m_hatchStyle = 52;
    s.m_hatchColor = 0x0A0B0C;
    s.m_hatchBackColor = 0x0D0E0F;
    s.m_texture.m_name = "t.png";
    s.m_texture.m_number = 24;
    s.m_texture.m_sourceKind = 2;
    s.m_texture.m_mode = 2;
    s.m_lineDash = 4;
    s.m_lineWidth = 12.25f;
    s.m_lineColor = 0x998877;
    s.m_shadowOn = 1;
    s.m_shadowTransparency = 10;
    s.m_shadowColor = 0x445566;
    s.m_shadowOffsetX = -3.0f;
    s.m_shadowOffsetY = 9.0f;
    s.m_shadowSoftness = 9;
    s.m_charSpacing = -5;
    glyph::Builder b;
    b.BeginPolygon({0, 0});
    b.AddCurve(glyph::kLine, {{0x10000, 0}});
    s.m_glyphOutline = b.Bytes();
    s.m_glyphMetrics = {11, 12, -13, 14, 15, -16};
    s.m_textMetric.tmHeight = 40;
    s.m_textMetric.tmAscent = 32;
    s.m_textMetric.tmDescent = 8;
    s.m_sameHeight = 1;
    // The members from here on have no place in the byte-exact record above, apart from what is
    // rebuilt elsewhere, so the copy test is what covers them.
    s.m_glyphOriginX = 7.0f;
    s.m_glyphOriginY = 8.0f;
    s.m_glyphScaleX = 0.5f;
    s.m_glyphScaleY = 0.25f;
    s.m_selectedOutlinePoint = 1;
    s.m_outlinePointFlag = 1;
    s.m_verticalGlyph = 1;
}

// Every member as (name, value as text).
using Members = std::vector<std::pair<std::string, std::string>>;

// Flattens a style to text so that two styles can be compared in one step and a difference names
// the member. The entries come in a fixed order, which lets the tests pair two lists by index.
Members membersOf(const CFontstyle& s)
{
    // std::to_string writes floats with six decimals, enough to keep the fractions used here
    // apart: 0.25 becomes 0.250000.
    auto text = [](auto v) { return std::to_string(v); };
    const auto& f = s.m_font;
    const auto& t = s.m_texture;
    return {
        {"font", text(f.lfHeight) + " " + text(f.lfWidth) + " " + text(f.lfWeight) + " " + text(f.lfItalic) + " "
                     + text(f.lfUnderline) + " " + f.lfFaceName},
        {"fill mode", text(s.m_fillMode)},
        {"fill colour", text(s.m_fillColor)},
        {"second colour", text(s.m_fillColor2)},
        {"transparency", text(s.m_transparency)},
        {"end transparency", text(s.m_endTransparency)},
        {"shade", text(s.m_shade)},
        {"colour kind", text(s.m_gradientColorKind)},
        {"shading", text(s.m_shadingStyle)},
        {"variant", text(s.m_variant)},
        {"preset", text(s.m_preset)},
        {"fill rectangle", text(s.m_fillRect.x) + " " + text(s.m_fillRect.y) + " " + text(s.m_fillRect.width) + " "
                               + text(s.m_fillRect.height)},
        {"hatch", text(s.m_hatchStyle) + " " + text(s.m_hatchColor) + " " + text(s.m_hatchBackColor)},
        {"texture", t.m_name + " " + text(t.m_number) + " " + text(t.m_sourceKind) + " " + text(t.m_mode)},
        {"line", text(s.m_lineDash) + " " + text(s.m_lineWidth) + " " + text(s.m_lineColor)},
        {"shadow", text(s.m_shadowOn) + " " + text(s.m_shadowTransparency) + " " + text(s.m_shadowColor) + " "
                       + text(s.m_shadowOffsetX) + " " + text(s.m_shadowOffsetY) + " " + text(s.m_shadowSoftness)},
        {"spacing", text(s.m_charSpacing)},
        {"outline", text(s.m_glyphOutline.size())},
        {"glyph metrics", text(s.m_glyphMetrics.gmBlackBoxX) + " " + text(s.m_glyphMetrics.gmCellIncY)},
        {"text metrics",
         text(s.m_textMetric.tmHeight) + " " + text(s.m_textMetric.tmAscent) + " " + text(s.m_textMetric.tmDescent)},
        {"same height", text(s.m_sameHeight)},
        {"placement", text(s.m_glyphOriginX) + " " + text(s.m_glyphOriginY) + " " + text(s.m_glyphScaleX) + " "
                          + text(s.m_glyphScaleY) + " " + text(s.m_verticalGlyph)},
        {"editing", text(s.m_selectedOutlinePoint) + " " + text(s.m_outlinePointFlag)},
    };
}

} // namespace

// CopyFrom and Clone take every member; CopyFillFrom exactly the fill ones
// and leaves every other member as it was.
TEST(CFontstyle, CopiesTakeEveryMemberAndFillCopyOnlyTheFill)
{
    CFontstyle source;
    setEveryMember(source);
    const Members all = membersOf(source);
    const Members defaults = membersOf(CFontstyle());
    // Checks the test's own data first: a member still at its default would look the same whether
    // it was copied or not.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_NE(all[i].second, defaults[i].second) << "left at its default: " << all[i].first;

    CFontstyle copy;
    copy.CopyFrom(source);
    EXPECT_EQ(membersOf(copy), all);
    // The temporary clone lives until the end of the full expression, so reading it through the
    // pointer is fine here.
    EXPECT_EQ(membersOf(*source.Clone()), all);
    EXPECT_NE(copy.m_glyphOutline.data(), source.m_glyphOutline.data());

    // The names must be spelled as in membersOf. A name that matches nothing is taken as not
    // belonging to the fill, and the comparison then expects the default for that member.
    const std::set<std::string> fill = {"fill mode", "fill colour", "second colour", "transparency",
                                        "end transparency", "shade", "colour kind", "shading", "variant",
                                        "preset", "fill rectangle", "hatch", "texture"};
    CFontstyle fillOnly;
    fillOnly.CopyFillFrom(source);
    const Members got = membersOf(fillOnly);
    // A name in the set must have the source's value and the others the default. So "hatch" is
    // expected to change, while "line" must stay as constructed.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i].second, fill.count(all[i].first) ? all[i].second : defaults[i].second) << all[i].first;
}
