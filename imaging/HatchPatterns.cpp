/*
 * Turns a hatch style number into an 8 × 8 one-bit pattern, and that into a two-coloured image or
 * a texture brush. The patterns come from two sources, text drawings and thresholds on a dither
 * matrix, which are packed into one table indexed by style number the first time a pattern is
 * asked for. Brushes are made from images and images from that table, so a bad style number is
 * dealt with in a single place for all three. The style names are a separate list indexed by the
 * same numbers.
 */
#include "imaging/HatchPatterns.h"

#include <QPixmap>

#include <cmath>

namespace {

// Patterns drawn as text: '#' foreground, '.' background. The percent
// patterns are not listed: they are ordered dithers (below).
struct DrawnPattern {
    // Picks the slot of the table the drawing goes to, so the order of the entries in kDrawn does
    // not matter.
    HatchStyle style;
    // Top row first. The table reads exactly eight characters from each of the eight strings, so a
    // missing or shorter row would be read out of bounds.
    const char* rows[8];
};

// clang-format off
const DrawnPattern kDrawn[] = {
    {HatchStyle::Horizontal, {"########", "........", "........", "........", "........", "........", "........", "........"}},
    {HatchStyle::Vertical, {"#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
    {HatchStyle::ForwardDiagonal, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
    {HatchStyle::BackwardDiagonal, {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
    {HatchStyle::LargeGrid, {"########", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
    {HatchStyle::DiagonalCross, {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
    {HatchStyle::LightDownwardDiagonal, {"#...#...", ".#...#..", "..#...#.", "...#...#", "#...#...", ".#...#..", "..#...#.", "...#...#"}},
    {HatchStyle::LightUpwardDiagonal, {"...#...#", "..#...#.", ".#...#..", "#...#...", "...#...#", "..#...#.", ".#...#..", "#...#..."}},
    {HatchStyle::DarkDownwardDiagonal, {"##..##..", ".##..##.", "..##..##", "#..##..#", "##..##..", ".##..##.", "..##..##", "#..##..#"}},
    {HatchStyle::DarkUpwardDiagonal, {"..##..##", ".##..##.", "##..##..", "#..##..#", "..##..##", ".##..##.", "##..##..", "#..##..#"}},
    {HatchStyle::WideDownwardDiagonal, {"###.....", ".###....", "..###...", "...###..", "....###.", ".....###", "#.....##", "##.....#"}},
    {HatchStyle::WideUpwardDiagonal, {".....###", "....###.", "...###..", "..###...", ".###....", "###.....", "##.....#", "#.....##"}},
    {HatchStyle::LightVertical, {"#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#...", "#...#..."}},
    {HatchStyle::LightHorizontal, {"########", "........", "........", "........", "########", "........", "........", "........"}},
    {HatchStyle::NarrowVertical, {"#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#.", "#.#.#.#."}},
    {HatchStyle::NarrowHorizontal, {"########", "........", "########", "........", "########", "........", "########", "........"}},
    {HatchStyle::DarkVertical, {"##..##..", "##..##..", "##..##..", "##..##..", "##..##..", "##..##..", "##..##..", "##..##.."}},
    {HatchStyle::DarkHorizontal, {"########", "########", "........", "........", "########", "########", "........", "........"}},
    {HatchStyle::DashedDownwardDiagonal, {"#...#...", ".#...#..", "..#...#.", "...#...#", "........", "........", "........", "........"}},
    {HatchStyle::DashedUpwardDiagonal, {"...#...#", "..#...#.", ".#...#..", "#...#...", "........", "........", "........", "........"}},
    {HatchStyle::DashedHorizontal, {"####....", "........", "........", "........", "....####", "........", "........", "........"}},
    {HatchStyle::DashedVertical, {"#.......", "#.......", "#.......", "#.......", "....#...", "....#...", "....#...", "....#..."}},
    {HatchStyle::SmallConfetti, {"#.......", "....#...", ".#......", "......#.", "...#....", ".......#", "..#.....", ".....#.."}},
    {HatchStyle::LargeConfetti, {"##....#.", "##......", ".....##.", "#....##.", "..##....", "..##..##", "......##", ".##....."}},
    {HatchStyle::ZigZag, {"#......#", ".#....#.", "..#..#..", "...##...", "#......#", ".#....#.", "..#..#..", "...##..."}},
    {HatchStyle::Wave, {"........", "...##...", "..#..#.#", "##....#.", "........", "........", "........", "........"}},
    {HatchStyle::DiagonalBrick, {".......#", "......#.", ".....#..", "....#...", "...##...", "..#..#..", ".#....#.", "#......#"}},
    {HatchStyle::HorizontalBrick, {"########", "#.......", "#.......", "#.......", "########", "....#...", "....#...", "....#..."}},
    {HatchStyle::Weave, {"#...#...", ".#.#.#..", "..#...#.", ".#.#...#", "#...#...", "...#.#.#", "..#...#.", ".#...#.#"}},
    {HatchStyle::Plaid, {"#.#.#.#.", ".#.#.#.#", "#.#.#.#.", ".#.#.#.#", "####....", "####....", "####....", "####...."}},
    {HatchStyle::Divot, {"........", "...#....", "....#...", "...#....", "........", "#.......", ".......#", "#......."}},
    {HatchStyle::DottedGrid, {"#.#.#.#.", "........", "#.......", "........", "#.......", "........", "#.......", "........"}},
    {HatchStyle::DottedDiamond, {"#.......", "........", "..#...#.", "........", "....#...", "........", "..#...#.", "........"}},
    {HatchStyle::Shingle, {"......##", "#....#..", ".#..#...", "..##....", "...#....", "....#...", ".....#..", "......#."}},
    {HatchStyle::Trellis, {"########", ".##..##.", "########", "##..##..", "########", ".##..##.", "########", "##..##.."}},
    {HatchStyle::Sphere, {".###.###", "#..##..#", "#..##..#", "#.###.##", ".###.###", "##..#..#", "##..#..#", "#.###.##"}},
    {HatchStyle::SmallGrid, {"########", "#...#...", "#...#...", "#...#...", "########", "#...#...", "#...#...", "#...#..."}},
    {HatchStyle::SmallCheckerBoard, {"#..##..#", ".##..##.", ".##..##.", "#..##..#", "#..##..#", ".##..##.", ".##..##.", "#..##..#"}},
    {HatchStyle::LargeCheckerBoard, {"####....", "####....", "####....", "####....", "....####", "....####", "....####", "....####"}},
    {HatchStyle::OutlinedDiamond, {"#.....#.", ".#...#..", "..#.#...", "...#....", "..#.#...", ".#...#..", "#.....#.", "........"}},
    {HatchStyle::SolidDiamond, {"...#....", "..###...", ".#####..", "#######.", ".#####..", "..###...", "...#....", "........"}},
};

// clang-format on

// Share of foreground pixels, in 64ths, of the percent patterns 5 % .. 90 %.
constexpr int kPercentPixels[12] = {3, 6, 13, 16, 19, 26, 32, 38, 45, 48, 51, 58};

// The 8 × 8 ordered-dither matrix, built by recursive doubling: every
// threshold count n switches on the n most evenly spread pixels.
int ditherRank(int x, int y)
{
    // Each step takes one bit of x and the same bit of y and makes a base-4 digit of them. The
    // four bit pairs give four different digits, so the 64 pixels get the ranks 0..63 once each,
    // and a threshold of n sets exactly n pixels.
    int rank = 0;
    for (int bit = 0; bit < 3; ++bit) {
        // Goes from the highest coordinate bit (pixels 4 apart) down to the lowest (neighbours).
        const int xb = (x >> (2 - bit)) & 1;
        const int yb = (y >> (2 - bit)) & 1;
        // The digit is 0 for (0,0), 1 for (1,1), 2 for (1,0) and 3 for (0,1) as (xb,yb). The
        // diagonal partner comes second, which is why 32 pixels make a checkerboard.
        rank |= ((xb ^ yb) << 1 | yb) << (2 * (2 - bit));
    }
    // Reverse the significance so that the coarsest grid is filled first.
    int reversed = 0;
    // Swaps the first and last base-4 digits. For x = 4, y = 1 the digits 2,0,3 (rank 35) become
    // 3,0,2 (rank 50). Without this the low ranks would crowd into one 4 × 4 quarter; with it
    // ranks 0 to 3 are (0,0), (4,4), (4,0) and (0,4).
    for (int i = 0; i < 3; ++i)
        reversed |= ((rank >> (2 * i)) & 3) << (2 * (2 - i));
    return reversed;
}

// The patterns of all styles, packed to bits once in the constructor and only read afterwards.
struct PatternTable {
    // Zeroed at the start, which the percent patterns need as they only OR bits in. A style that
    // neither loop fills would come out as plain background.
    std::array<HatchBits, kHatchStyleCount> bits{};
    PatternTable()
    {
        for (const DrawnPattern& p : kDrawn) {
            HatchBits& b = bits[size_t(p.style)];
            for (int y = 0; y < 8; ++y) {
                uint8_t row = 0;
                // The leftmost character goes to the highest bit: "#...#..." becomes 0x88.
                for (int x = 0; x < 8; ++x)
                    if (p.rows[y][x] == '#')
                        row |= uint8_t(0x80 >> x);
                b[size_t(y)] = row;
            }
        }
        // Relies on Percent05 to Percent90 having consecutive numbers in the order of
        // kPercentPixels: i = 6 is style 12, Percent50, with 32 pixels.
        for (int i = 0; i < 12; ++i) {
            HatchBits& b = bits[size_t(int(HatchStyle::Percent05) + i)];
            // All twelve compare the same ranks with a growing threshold, so each denser pattern
            // contains the pixels of the lighter ones. At 16, for instance, the pixels set are
            // those with both x and y even.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    if (ditherRank(x, y) < kPercentPixels[i])
                        b[size_t(y)] |= uint8_t(0x80 >> x);
        }
    }
};

// Built on the first call; C++ makes that initialisation happen once even when several threads
// arrive together. References into the table stay valid from then on.
const PatternTable& table()
{
    static const PatternTable t;
    return t;
}

} // namespace

const HatchBits& HatchPattern(int style)
{
    // Must come before the cast to size_t, which would turn a negative number into a huge index.
    if (style < 0 || style >= kHatchStyleCount)
        style = 0;
    return table().bits[size_t(style)];
}

QImage HatchPatternImage(int style, QColor foreground, QColor background)
{
    const HatchBits& bits = HatchPattern(style);
    // Starts with undefined pixels; the loops below write all 64.
    QImage image(8, 8, QImage::Format_ARGB32);
    // Takes the alpha along, so a translucent or fully transparent background stays so in the
    // image.
    const QRgb fg = foreground.rgba();
    const QRgb bg = background.rgba();
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask moves from 0x80 at x = 0 to 0x01 at x = 7, matching the way the table packs its
        // rows.
        for (int x = 0; x < 8; ++x)
            line[x] = (bits[size_t(y)] & (0x80 >> x)) ? fg : bg;
    }
    return image;
}

// An image given to QBrush makes a texture brush, which repeats the 8 × 8 tile. The colours are
// fixed in its pixels, so other colours need a new brush.
QBrush CreateHatchBrush(int style, QColor foreground, QColor background)
{
    return QBrush(HatchPatternImage(style, foreground, background));
}

const char* HatchStyleName(int style)
{
    // Indexed by style number, so the order must follow HatchStyle, and styles without a name (0
    // to 3 and 5) need their empty entry to keep the later ones in place. An entry left out at the
    // end would be a null pointer, not an empty string.
    static const char* const kNames[kHatchStyleCount] = {
        "",
        "",
        "",
        "",
        "大网格",
        "",
        "%5",
        "%10",
        "%20",
        "%25",
        "%30",
        "%40",
        "%50",
        "%60",
        "%70",
        "%75",
        "%80",
        "%90",
        "浅色下对角线",
        "浅色上对角线",
        "深色下对角线",
        "深色上对角线",
        "宽下对角线",
        "宽上对角线",
        "浅色竖线",
        "浅色横线",
        "窄竖线",
        "窄横线",
        "深色竖线",
        "深色横线",
        "下对角虚线",
        "上对角虚线",
        "横虚线",
        "竖虚线",
        "小纸屑",
        "大纸屑",
        "之形字",
        "波浪线",
        "对角砖形",
        "横向砖形",
        "编织物",
        "苏格兰方格尼",
        "草皮",
        "虚线网格",
        "点式菱形",
        "瓦形",
        "棚架",
        "球体",
        "小网格",
        "小棋盘",
        "大棋盘",
        "轮廓式菱形",
        "实心菱形",
    };
    // Unlike HatchPattern, an unknown number does not fall back to style 0 here. The strings are
    // literals: the caller must not free them.
    if (style < 0 || style >= kHatchStyleCount)
        return "";
    return kNames[style];
}
