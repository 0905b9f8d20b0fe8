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
