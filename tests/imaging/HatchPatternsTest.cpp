/*
 * Checks the 8 x 8 hatch patterns as bits, as two-colour pictures and as a tiling brush. A pattern
 * is eight bytes, one per row, with set bits for the foreground; the tests on bits count or
 * compare them directly, and the others probe pixels that tell a pattern from its neighbours.
 * Pattern numbers start at 0, and a number outside the range falls back to pattern 0.
 */
#include "imaging/HatchPatterns.h"

#include <gtest/gtest.h>

#include <bitset>
#include <set>

namespace {

// Adds up the set bits of the eight rows, so the result lies between 0 and 64.
int foregroundPixels(int style)
{
    int n = 0;
    for (uint8_t row : HatchPattern(style))
        n += int(std::bitset<8>(row).count());
    return n;
}

} // namespace

TEST(HatchPatterns, PercentPatternsHaveTheirShareOfForeground)
{
    // Counts out of 64 pixels: 3 is just under 5 percent, and 32 is exactly half.
    const int expected[12] = {3, 6, 13, 16, 19, 26, 32, 38, 45, 48, 51, 58};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(foregroundPixels(int(HatchStyle::Percent05) + i), expected[i]) << i;
    // Each denser pattern covers the pixels of the lighter ones.
    for (int i = 1; i < 12; ++i) {
        const HatchBits& light = HatchPattern(int(HatchStyle::Percent05) + i - 1);
        const HatchBits& dark = HatchPattern(int(HatchStyle::Percent05) + i);
        // A bit set in light & ~dark would be a foreground pixel that the denser pattern lost, so
        // each row must give 0.
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(light[size_t(y)] & ~dark[size_t(y)], 0) << i;
    }
    // 50 % is an even checkerboard of single pixels.
    for (uint8_t row : HatchPattern(int(HatchStyle::Percent50)))
        EXPECT_TRUE(row == 0xAA || row == 0x55);
}

TEST(HatchPatterns, PicturesProbe)
{
    const QColor fg(255, 0, 0);
    const QColor bg(0, 0, 255);
    const QImage horizontal = HatchPatternImage(int(HatchStyle::Horizontal), fg, bg);
    ASSERT_EQ(horizontal.size(), QSize(8, 8));
    EXPECT_EQ(horizontal.pixel(5, 0), fg.rgba());
    EXPECT_EQ(horizontal.pixel(5, 1), bg.rgba());
    // The line runs from top left to bottom right: (i, i) is foreground, and the pixel four
    // columns on, wrapped at 8, is background.
    const QImage forward = HatchPatternImage(int(HatchStyle::ForwardDiagonal), fg, bg);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(forward.pixel(i, i), fg.rgba());
        EXPECT_EQ(forward.pixel((i + 4) % 8, i), bg.rgba());
    }
    // The squares are 4 x 4, so stepping four pixels sideways changes the colour and stepping four
    // down as well changes it back.
    const QImage checker = HatchPatternImage(int(HatchStyle::LargeCheckerBoard), fg, bg);
    EXPECT_EQ(checker.pixel(0, 0), fg.rgba());
    EXPECT_EQ(checker.pixel(4, 0), bg.rgba());
    EXPECT_EQ(checker.pixel(4, 4), fg.rgba());
    // A fully transparent background must keep its alpha of 0, so that what lies beneath a hatch
    // can show through.
    const QImage grid = HatchPatternImage(int(HatchStyle::LargeGrid), fg, QColor(0, 0, 0, 0));
    EXPECT_EQ(grid.pixel(3, 0), fg.rgba());
    EXPECT_EQ(grid.pixel(0, 3), fg.rgba());
    EXPECT_EQ(qAlpha(grid.pixel(3, 3)), 0);
    // Out of range numbers fall back to the first pattern.
    EXPECT_EQ(HatchPattern(99), HatchPattern(0));
    EXPECT_EQ(HatchPattern(-1), HatchPattern(0));
}

TEST(HatchPatterns, EveryNumberHasItsOwnPatternAndTheDialogNames)
{
    // Insertion into the set fails for a pattern that is already there, which catches two numbers
    // sharing the same rows.
    std::set<HatchBits> seen;
    for (int s = 0; s < kHatchStyleCount; ++s) {
        EXPECT_GT(foregroundPixels(s), 0) << s;
        EXPECT_LT(foregroundPixels(s), 64) << s;
        EXPECT_TRUE(seen.insert(HatchPattern(s)).second) << "pattern " << s << " repeats another";
    }
    EXPECT_STREQ(HatchStyleName(6), "%5");
    EXPECT_STREQ(HatchStyleName(4), "大网格");
    EXPECT_STREQ(HatchStyleName(41), "苏格兰方格尼");
    EXPECT_STREQ(HatchStyleName(52), "实心菱形");
    EXPECT_STREQ(HatchStyleName(0), "");
    EXPECT_STREQ(HatchStyleName(53), "");
}

TEST(HatchPatterns, BrushTilesThePattern)
{
    // The texture must be the bare 8 x 8 tile, as the brush repeats it. Columns 1 and 2 of one row
    // differ, as vertical lines require.
    const QBrush brush = CreateHatchBrush(int(HatchStyle::DarkVertical), Qt::black, Qt::white);
    EXPECT_EQ(brush.style(), Qt::TexturePattern);
    const QImage tile = brush.textureImage();
    EXPECT_EQ(tile.size(), QSize(8, 8));
    EXPECT_EQ(tile.pixel(1, 3), QColor(Qt::black).rgba());
    EXPECT_EQ(tile.pixel(2, 3), QColor(Qt::white).rgba());
}
