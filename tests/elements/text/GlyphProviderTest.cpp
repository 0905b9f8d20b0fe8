#include "ArtfontTestUtil.h"

#include "document/GlyphOutline.h"
#include "elements/text/GlyphProvider.h"
#include "platform/Gbk.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

using artfont::GlyphProvider;

namespace {

CFontstyle::LogFont logFont(int height, int weight = 400)
{
    CFontstyle::LogFont f;
    f.lfHeight = height;
    f.lfWeight = weight;
    return f;
}

std::string gbk(const char* utf8)
{
    return platform::Gbk(utf8);
}

} // namespace

TEST(GlyphProvider, InstalledFacesIncludeTheProgramsAliases)
{
    const struct {
        const char* face;
        bool installed;
    } cases[] = {
        {"宋体", true},
        {"黑体", true},
        {"Arial", true},
        {"Times New Roman", true},
        {"Noto Sans CJK SC", true},
        {"Liberation Sans", true},
        {"NoSuchFaceAnywhere", false},
        {"QXLirvane用户字体", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlyphProvider::IsFaceInstalled(gbk(c.face)), c.installed) << c.face;
}

TEST(GlyphProvider, LogFontHeightToPixelSize)
{
    // A negative height is the em size; a positive one the cell height,
    // ascent plus descent of the face.
    EXPECT_DOUBLE_EQ(GlyphProvider::PixelSizeFromLogFont(logFont(-24), gbk("Arial")), 24.0);
    for (const char* face : {"Arial", "宋体", "黑体"}) {
        SCOPED_TRACE(face);
        const double em = GlyphProvider::PixelSizeFromLogFont(logFont(40), gbk(face));
        QFont f(QString::fromUtf8(face));
        f.setPixelSize(100);
        const QRawFont raw = QRawFont::fromFont(f);
        EXPECT_NEAR(em * (raw.ascent() + raw.descent()) / 100, 40.0, 1e-6);
        const CFontstyle::TextMetric tm = GlyphProvider::TextMetrics(logFont(40), gbk(face));
        EXPECT_NEAR(tm.tmHeight, 40, 1);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_GT(tm.tmDescent, 0);
    }
    // Zero is the cell height of a new style.
    EXPECT_DOUBLE_EQ(GlyphProvider::PixelSizeFromLogFont(logFont(0), gbk("Arial")),
                     GlyphProvider::PixelSizeFromLogFont(logFont(20), gbk("Arial")));
}

TEST(GlyphProvider, ChineseGlyphsComeFromTheSimplifiedChineseFace)
{
    // "中" in a Latin face falls back to a Chinese face through the layout;
    // asking the face alone would give glyph 0.
    for (const char* face : {"Arial", "宋体", "NoSuchFaceAnywhere"}) {
        SCOPED_TRACE(face);
        const char32_t code = GlyphProvider::CodePoint(0xD6, 0xD0);
        ASSERT_EQ(code, U'中');
        const auto g = GlyphProvider::Glyph(logFont(-40), gbk(face), code);
        ASSERT_TRUE(g->ok);
        EXPECT_EQ(g->upright.gmCellIncX, 40); // CJK ideographs are one em wide
        EXPECT_GT(g->upright.gmBlackBoxX, 30u);
        EXPECT_LE(g->upright.gmBlackBoxX, 41u);
        EXPECT_GT(g->upright.gmBlackBoxY, 30u);
        EXPECT_FALSE(g->outline.empty());
    }
}

TEST(GlyphProvider, OutlineBufferMatchesTheFacesPathInBothTransforms)
{
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(50);
    QTextLayout layout(QStringLiteral("g"), f);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QGlyphRun run = layout.glyphRuns().first();
    QRawFont raw = run.rawFont();
    raw.setPixelSize(50);
    const QRectF expected = raw.pathForGlyph(run.glyphIndexes().first()).boundingRect();

    const auto g = GlyphProvider::Glyph(logFont(-50), gbk("Times New Roman"), U'g');
    ASSERT_TRUE(g->ok);
    // The stored outline has y growing downwards, as drawing asks for it.
    const QPainterPath path = glyph::ToPath(
        g->outline, [](glyph::FixedPoint p) { return QPointF(glyph::FixedToNumber(p.x), glyph::FixedToNumber(p.y)); });
    const QRectF got = path.boundingRect();
    EXPECT_NEAR(got.left(), expected.left(), 0.01);
    EXPECT_NEAR(got.top(), expected.top(), 0.01);
    EXPECT_NEAR(got.right(), expected.right(), 0.01);
    EXPECT_NEAR(got.bottom(), expected.bottom(), 0.01);

    // "g" descends below the baseline: upright, the box's top corner is above
    // it and the box reaches below; flipped, the greatest y is the descent.
    EXPECT_EQ(g->upright.gmGlyphOriginY, int(std::ceil(-expected.top())));
    EXPECT_EQ(g->flipped.gmGlyphOriginY, int(std::ceil(expected.bottom())));
    EXPECT_EQ(g->upright.gmBlackBoxY, g->flipped.gmBlackBoxY);
    EXPECT_EQ(g->upright.gmGlyphOriginX, int(std::floor(expected.left())));
    EXPECT_EQ(
        g->upright.gmCellIncX,
        qRound(raw.advancesForGlyphIndexes({run.glyphIndexes().first()}, QRawFont::UseDesignMetrics).first().x()));
}

TEST(GlyphProvider, BlankAndInvalidCharacters)
{
    const auto space = GlyphProvider::Glyph(logFont(-20), gbk("Arial"), U' ');
    ASSERT_TRUE(space->ok);
    EXPECT_TRUE(space->outline.empty());
    EXPECT_EQ(space->upright.gmBlackBoxX, 1u);
    EXPECT_GT(space->upright.gmCellIncX, 0);
    EXPECT_FALSE(GlyphProvider::Glyph(logFont(-20), gbk("Arial"), 0)->ok);
    EXPECT_EQ(GlyphProvider::CodePoint(0x81, 0x20), 0u); // a trail byte below 0x40
    EXPECT_EQ(GlyphProvider::CodePoint('A', 0), U'A');
}

TEST(GlyphProvider, HugeSizesScaleTheOutlineOfABoundedOne)
{
    // A damaged file may ask for any height. Beyond what the font library
    // takes (65,536 pixels once asked for 4 GiB), the face used to be drawn
    // into a bitmap of that size; the glyph comes out as large without it.
    const auto normal = GlyphProvider::Glyph(logFont(-1400), gbk("Times New Roman"), U'i');
    const auto huge = GlyphProvider::Glyph(logFont(-70000), gbk("Times New Roman"), U'i');
    ASSERT_TRUE(normal->ok);
    ASSERT_TRUE(huge->ok);
    EXPECT_NEAR(huge->upright.gmCellIncX, 50.0 * normal->upright.gmCellIncX, 50.0);
    EXPECT_NEAR(double(huge->upright.gmBlackBoxX), 50.0 * normal->upright.gmBlackBoxX, 100.0);
    EXPECT_NEAR(double(huge->flipped.gmBlackBoxY), 50.0 * normal->flipped.gmBlackBoxY, 100.0);
}
