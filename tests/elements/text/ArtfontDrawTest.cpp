#include "ArtfontTestUtil.h"

#include "document/ShadowUnit.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using velmora::test::MakeArtfont;

namespace {

class ArtfontDraw : public velmora::test::ArtfontTest {};

int countColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

} // namespace

TEST_F(ArtfontDraw, TextMatrixOfTheThreeCases)
{
    // Fixed design size: the text and its cells are stretched into the box.
    auto a = MakeArtfont("Text", "Arial", 20, 300, 90);
    a->DrawText(QRectF(), nullptr, 0);
    ASSERT_TRUE(a->m_matrix);
    const QRectF box(10, 20, 300, 90);
    const QRectF mapped = a->m_matrix->mapRect(box);
    EXPECT_NEAR(mapped.width(), 300, 1e-3); // the box already holds its cells
    EXPECT_NEAR(mapped.x(), 10, 1e-3);

    // Wrap on, size not fixed: the identity, the text at layout size.
    a->m_fixedDesignSize = 0;
    a->DrawText(QRectF(), nullptr, 0);
    EXPECT_TRUE(a->m_matrix->isIdentity());

    // Wrap off, size not fixed: a text wider than its box is squeezed in.
    auto wide = MakeArtfont("A rather long line of text", "Arial", 20, 60, 40);
    wide->m_fixedDesignSize = 0;
    wide->m_wrap = 0;
    wide->DrawText(QRectF(), nullptr, 0);
    EXPECT_LT(wide->m_matrix->m11(), 0.5);

    // Fit box to text: the box becomes the text's and the flag is used up.
    auto fit = MakeArtfont("Fitted text", "Arial", 20, 30, 10);
    fit->m_fixedDesignSize = 0;
    fit->m_wrap = 0;
    fit->m_frameWidth = -30; // mirrored, and stays so
    fit->m_frameX = 40;
    fit->m_fitBoxToText = 1;
    fit->DrawText(QRectF(), nullptr, 0);
    EXPECT_EQ(fit->m_fitBoxToText, 0);
    EXPECT_LT(fit->m_frameWidth, -30);
    EXPECT_GT(fit->m_frameHeight, 10);
}

TEST_F(ArtfontDraw, FitBoxToTextKeepsTheMirroring)
{
    // The same unmirrored box (10, 20, 30, 10), stored plain or mirrored on
    // either axis: a mirrored axis starts at its far edge.
    const struct {
        float x, y, w, h;
    } boxes[] = {{10, 20, 30, 10}, {40, 20, -30, 10}, {10, 30, 30, -10}, {40, 30, -30, -10}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(testing::Message() << b.w << " x " << b.h);
        auto fit = MakeArtfont("Fitted text", "Arial", 20, b.w, b.h);
        fit->m_frameX = b.x;
        fit->m_frameY = b.y;
        fit->m_fixedDesignSize = 0;
        fit->m_wrap = 0;
        fit->m_fitBoxToText = 1;
        fit->DrawText(QRectF(), nullptr, 0);
        EXPECT_EQ(fit->m_fitBoxToText, 0);
        const float x = fit->m_frameX, y = fit->m_frameY, w = fit->m_frameWidth, h = fit->m_frameHeight;
        EXPECT_EQ(w < 0, b.w < 0);
        EXPECT_EQ(h < 0, b.h < 0);
        // The new box holds the old one and the longer text.
        const QRectF box(w < 0 ? x + w : x, h < 0 ? y + h : y, std::fabs(w), std::fabs(h));
        EXPECT_TRUE(box.adjusted(-0.01, -0.01, 0.01, 0.01).contains(QRectF(10, 20, 30, 10))) << x << "," << y;
        EXPECT_GT(box.width(), 60);
        EXPECT_GT(box.height(), 15);
    }
}

TEST_F(ArtfontDraw, AlignmentListGrowsToCoverEveryLine)
{
    auto a = MakeArtfont("a\r\nb\r\nc", "Arial", 20, 300, 90);
    a->m_alignments = {2};
    a->DrawText(QRectF(), nullptr, 0);
    EXPECT_EQ(a->m_alignments, (std::vector<uint32_t>{2, 2, 2}));
    // Right-aligned lines end at the box width; with no alignment values
    // every line starts at 0.
    auto b = MakeArtfont("a\r\nbbbb", "Arial", 20, 300, 90);
    b->m_alignments.clear();
    b->DrawText(QRectF(), nullptr, 0);
    EXPECT_TRUE(b->m_alignments.empty());
    EXPECT_EQ(b->m_styles[0]->m_glyphOriginX, 0.0f);
    b->m_alignments = {2};
    b->DrawText(QRectF(), nullptr, 0);
    EXPECT_GT(b->m_styles[0]->m_glyphOriginX, 0.0f);
}

TEST_F(ArtfontDraw, OnlyTheLastSubLineIsAligned)
{
    auto a = MakeArtfont("一二三四五", "黑体", -20, 50, 100);
    a->m_fixedDesignSize = 0;
    a->m_alignments = {1};
    a->DrawText(QRectF(), nullptr, 0);
    // Sub-lines of two, two and one: the first two start at 0, the last is
    // centred in the box.
    EXPECT_EQ(a->m_styles[1]->m_glyphOriginX, 0.0f);
    EXPECT_EQ(a->m_styles[5]->m_glyphOriginX, 0.0f);
    EXPECT_GT(a->m_styles[9]->m_glyphOriginX, 10.0f);
    EXPECT_GT(a->m_styles[9]->m_glyphOriginY, a->m_styles[5]->m_glyphOriginY);
}

TEST_F(ArtfontDraw, SelectionIsHighlightedOnlyWhileEditing)
{
    auto a = MakeArtfont("AB", "Arial", 40, 200, 80);
    a->m_selEndChar = 1;
    const QRgb highlight = 0xFFADD6FF;
    a->Render(0, 0, 0, 0, 1.0f, nullptr, 1);
    EXPECT_GT(countColour(a->CachedPicture(), highlight), 50);
    a->m_reRender = 1;
    a->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_EQ(countColour(a->CachedPicture(), highlight), 0);
}

TEST_F(ArtfontDraw, ShadowOffsetInUnitsOfA)
{
    // A black glyph with a pure red, opaque shadow 10 tenths of "A" to the
    // right: the shadow's left edge lies one A-height x box / A right of the
    // glyph's.
    auto a = MakeArtfont("I", "Arial", 60, 100, 100);
    a->m_marginX = a->m_marginY = 0;
    CFontstyle& s = *a->m_styles[0];
    s.m_shadowOn = 1;
    s.m_shadowColor = 0x0000FF;
    s.m_shadowTransparency = 0;
    s.m_shadowOffsetX = 10;
    s.m_shadowOffsetY = 0;
    a->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    const QImage& picture = a->CachedPicture();
    const int y = picture.height() / 2;
    int glyphLeft = -1, shadowRight = -1, glyphRight = -1;
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb p = picture.pixel(x, y);
        if (qAlpha(p) == 255 && qRed(p) < 40 && glyphLeft < 0)
            glyphLeft = x;
        if (qAlpha(p) == 255 && qRed(p) < 40)
            glyphRight = x;
        if (qAlpha(p) == 255 && qRed(p) > 200 && qGreen(p) < 40)
            shadowRight = x;
    }
    ASSERT_GE(glyphLeft, 0);
    ASSERT_GT(shadowRight, glyphRight);
    const float offset = 10 * 100 / ShadowUnitHeight() / 10;
    EXPECT_NEAR(shadowRight - glyphRight, offset, 2.5);
    // The picture holds the shadow: the render rectangle reaches beyond the box.
    EXPECT_GE(a->m_renderWidth, 100.0f);
}

TEST_F(ArtfontDraw, ThickLinesStayOutsideTheGlyphThinOnesCrossItsEdge)
{
    // Red lines around a black "I": count the red pixels that fall where the
    // glyph alone is black.
    auto redInsideGlyph = [](float lineWidth) {
        auto a = MakeArtfont("I", "Arial", 120, 100, 160);
        a->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        const QImage plain = a->CachedPicture();
        CFontstyle& s = *a->m_styles[0];
        s.m_lineDash = CFontstyle::kSolidLine;
        s.m_lineColor = 0x0000FF;
        s.m_lineWidth = lineWidth;
        a->m_reRender = 1;
        a->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        const QImage lined = a->CachedPicture();
        // The line widens the picture's margins: compare about the centres.
        const int dx = (lined.width() - plain.width()) / 2, dy = (lined.height() - plain.height()) / 2;
        int red = 0, black = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb p = plain.pixel(x, y);
                if (qAlpha(p) < 250 || qRed(p) > 20)
                    continue;
                ++black;
                const QRgb q = lined.pixel(x + dx, y + dy);
                red += qRed(q) > qGreen(q) + 60 ? 1 : 0; // reddish, smoothing included
            }
        EXPECT_GT(black, 200);
        return red;
    };
    EXPECT_GT(redInsideGlyph(2), 100) << "a line of 2 units is stroked across the edge";
    EXPECT_LT(redInsideGlyph(8), 10) << "a thicker one only outside";
}

TEST_F(ArtfontDraw, PictureHoldsEverythingTheTextDraws)
{
    // A far shadow to the lower left, a thick line and a frame line: nothing
    // is cut at the picture's edges.
    auto a = MakeArtfont("字A", "黑体", 60, 140, 70);
    CFontstyle& s = *a->m_styles[2]; // "A"
    s.m_shadowOn = 1;
    s.m_shadowColor = 0x00FF00;
    s.m_shadowTransparency = 0;
    s.m_shadowOffsetX = -40;
    s.m_shadowOffsetY = 30;
    s.m_lineDash = CFontstyle::kSolidLine;
    s.m_lineWidth = 6;
    a->m_defaultStyle.m_lineDash = CFontstyle::kSolidLine;
    a->m_defaultStyle.m_lineWidth = 4;
    const QImage* picture = a->Render(0, 0, 0, 0, 1.5f, nullptr, 0);
    ASSERT_TRUE(picture && !picture->isNull());
    int shadow = 0, edge = 0;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) {
            const QRgb p = picture->pixel(x, y);
            shadow += qGreen(p) > 200 && qRed(p) < 60 && qAlpha(p) == 255 ? 1 : 0;
            const bool border = x == 0 || y == 0 || x == picture->width() - 1 || y == picture->height() - 1;
            edge += border && qAlpha(p) > 0 && qGreen(p) > 200 && qRed(p) < 60 ? 1 : 0;
        }
    EXPECT_GT(shadow, 100);
    EXPECT_EQ(edge, 0) << "the shadow reaches no edge of the picture";
    // The picture's rectangle holds the element's box.
    const QRectF render = QRectF(a->m_renderX, a->m_renderY, a->m_renderWidth, a->m_renderHeight).normalized();
    EXPECT_TRUE(render.contains(QRectF(10, 20, 140, 70)));
    EXPECT_LT(render.left(), 10.0) << "the shadow lies left of the box";
}

TEST_F(ArtfontDraw, HighlightFollowsATextPath)
{
    // Along an arch the selected character's highlight is turned with it:
    // its cells are not an upright box.
    auto a = MakeArtfont("ABCDEFGH", "Arial", 30, 300, 150);
    a->SetArtShape(503);
    ASSERT_FALSE(a->m_outline.empty());
    a->m_selStartChar = 0;
    a->m_selEndChar = 1;
    a->Render(0, 0, 0, 0, 1.0f, nullptr, 1);
    const QImage& picture = a->CachedPicture();
    QRect box;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == 0xFFADD6FFu) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    ASSERT_GT(count, 30);
    // A turned quadrilateral fills clearly less of its bounding box.
    EXPECT_LT(count, box.width() * box.height() * 0.8);
}

// The layout is a result: a glyph box per drawn character, line by line,
// whose glyphs make up the extents; the painting only draws it.
TEST_F(ArtfontDraw, LayoutGivesEachLineItsGlyphBoxes)
{
    auto a = MakeArtfont("AB\r\nCDE", "Arial", 20, 300, 90);
    a->UpdateLayout(0);
    const CArtfont::TextLayout layout = a->LayOutText();
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].glyphs.size(), 2u);
    EXPECT_EQ(layout.lines[1].glyphs.size(), 3u);
    QRectF glyphs;
    for (const auto& line : layout.lines) {
        EXPECT_GT(line.height, 0);
        for (const auto& box : line.glyphs) {
            EXPECT_FALSE(box.glyph.isEmpty());
            EXPECT_NE(box.style, nullptr);
            glyphs |= box.glyph.boundingRect();
        }
    }
    EXPECT_EQ(layout.extents.glyphs, glyphs);
    EXPECT_TRUE(layout.lines[0].glyphs[0].startsLine);
    EXPECT_FALSE(layout.lines[0].glyphs[1].startsLine);
    const QRectF first = layout.lines[0].glyphs[0].glyph.boundingRect();
    const QRectF below = layout.lines[1].glyphs[0].glyph.boundingRect();
    EXPECT_GT(below.top(), first.bottom() - 1) << "the second line lies below the first";

    // Drawing the same layout twice paints the same pixels: painting
    // changes nothing the layout holds.
    QImage once(320, 120, QImage::Format_ARGB32), twice(320, 120, QImage::Format_ARGB32);
    for (QImage* image : {&once, &twice}) {
        image->fill(Qt::white);
        QPainter p(image);
        for (const auto& line : layout.lines)
            a->DrawTextLine(line, p, 0);
    }
    EXPECT_EQ(once, twice);
    EXPECT_LT(countColour(once, 0xFFFFFFFF), 320 * 120) << "the glyphs are drawn";
}
