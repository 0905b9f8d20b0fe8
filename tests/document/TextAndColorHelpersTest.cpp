/*
 * Checks the helpers that split and join text lines in GBK bytes, and the conversions between
 * COLORREF and hue, saturation and lightness. The text tests rely on a GBK character taking two
 * bytes that must stay together. The colour tests use hue in degrees, with -1 standing for no hue,
 * and fractions from 0 to 1 for the other two.
 */
#include "imaging/ColorHelpers.h"
#include "document/TextHelpers.h"

#include "platform/Gbk.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(TextHelpers, SplitTextLines)
{
    const std::string zhong = platform::Gbk("中");
    ASSERT_EQ(zhong.size(), 2u);
    struct Case {
        std::string text;
        int mode;
        Lines want;
    };
    // The results follow the two low bits of the mode: bit 0 reverses the characters in a line,
    // bit 1 the order of the lines. Hence -1 acts like 3 and -2 like 2. A line ends at the pair
    // \r\n alone, and a break at the end yields a last empty line.
    const Case cases[] = {
        {"ab\r\ncd\r\n", 0, {"ab", "cd", ""}},
        {"ab\r\ncd\r\n", 2, {"", "cd", "ab"}},
        {"ab\r\ncd\r\n", -2, {"", "cd", "ab"}},
        {"ab\r\ncd\r\n", 1, {"ba", "dc", ""}},
        {"ab\r\ncd", 3, {"dc", "ba"}},
        {"ab\r\ncd", -1, {"ba", "dc"}},
        {"", 0, {""}},
        {"a\rb\n", 0, {"a\rb\n"}},
        {"x" + zhong + "y", 1, {"y" + zhong + "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << ' ' << c.text);
        // The old content must be gone afterwards, not appended to.
        Lines lines{"stale"};
        SplitTextLines(c.text, c.mode, lines);
        EXPECT_EQ(lines, c.want);
    }
}

TEST(TextHelpers, JoinTextLines)
{
    EXPECT_EQ(JoinTextLines({}), "");
    EXPECT_EQ(JoinTextLines({"a"}), "a");
    EXPECT_EQ(JoinTextLines({"a", "", "b"}), "a\r\n\r\nb");
    // Since the final break became an empty line, joining restores the text exactly.
    Lines lines;
    SplitTextLines("one\r\ntwo\r\n", 0, lines);
    EXPECT_EQ(JoinTextLines(lines), "one\r\ntwo\r\n");
}

TEST(TextHelpers, IsCharEndByte)
{
    const std::string text = platform::Gbk("中") + "a";
    EXPECT_FALSE(IsCharEndByte(text, 0));
    EXPECT_TRUE(IsCharEndByte(text, 1));
    // A single-byte character ends at its own byte; indexes outside the text, here 3 and -1, give
    // false.
    EXPECT_TRUE(IsCharEndByte(text, 2));
    EXPECT_FALSE(IsCharEndByte(text, 3));
    EXPECT_FALSE(IsCharEndByte(text, -1));
    // A second byte that looks like a lead byte belongs to the character before it.
    const std::string two = platform::Gbk("中文");
    EXPECT_FALSE(IsCharEndByte(two, 2));
    EXPECT_TRUE(IsCharEndByte(two, 3));
}

TEST(ColorHelpers, RgbToHsl)
{
    struct Case {
        uint32_t rgb;
        double h, s, l;
    };
    // Greys have no hue and report -1. Lightness is the mean of the largest and smallest channel,
    // so full red gives 0.5.
    const Case cases[] = {
        {0xFF0000, 0, 1, 0.5},
        {0x00FF00, 120, 1, 0.5},
        {0x0000FF, 240, 1, 0.5},
        {0x808080, -1, 0, 128 / 255.0},
        {0xFF00FF, 300, 1, 0.5},
        {0x000000, -1, 0, 0},
        {0xFFFFFF, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgb);
        double h = 0, s = 0, l = 0;
        RgbToHsl(ColorRefFromRgb(c.rgb), h, s, l);
        EXPECT_NEAR(h, c.h, 1e-9);
        EXPECT_NEAR(s, c.s, 1e-9);
        EXPECT_NEAR(l, c.l, 1e-9);
    }
}

TEST(ColorHelpers, HslToRgb)
{
    // Grey is requested by hue -1; 0.5 * 255 is cut to 127. Saturation 0 with a real hue gives
    // black, so the -1 from RgbToHsl must be passed on unchanged.
    EXPECT_EQ(HslToRgb(-1, 0, 0.5), MakeColorRef(127, 127, 127));
    EXPECT_EQ(HslToRgb(30, 0, 0.5), MakeColorRef(0, 0, 0));
    EXPECT_EQ(HslToRgb(0, 1, 0.5), MakeColorRef(255, 0, 0));
    EXPECT_EQ(HslToRgb(120, 1, 0.5), MakeColorRef(0, 255, 0));
    EXPECT_EQ(HslToRgb(240, 1, 0.25), MakeColorRef(0, 0, 127));
    // Round trip within truncation.
    for (uint32_t rgb : {0x1F497Du, 0xF79646u, 0x9BBB59u}) {
        double h, s, l;
        RgbToHsl(ColorRefFromRgb(rgb), h, s, l);
        const COLORREF back = HslToRgb(h, s, l);
        EXPECT_NEAR(RedOf(back), RedOf(ColorRefFromRgb(rgb)), 1);
        EXPECT_NEAR(GreenOf(back), GreenOf(ColorRefFromRgb(rgb)), 1);
        EXPECT_NEAR(BlueOf(back), BlueOf(ColorRefFromRgb(rgb)), 1);
    }
}

TEST(ColorHelpers, HueToComponent)
{
    // The value rises up to 60 degrees, stays high to 180, falls until 240 and then stays low: at
    // 30 it is 0.2 + 0.6 * 30 / 60 = 0.5. Hues outside the circle wrap, so 390 and -330 both count
    // as 30.
    EXPECT_DOUBLE_EQ(HueToComponent(0.2, 0.8, 30), 0.5);
    EXPECT_DOUBLE_EQ(HueToComponent(0.2, 0.8, 100), 0.8);
    EXPECT_DOUBLE_EQ(HueToComponent(0.2, 0.8, 210), 0.5);
    EXPECT_DOUBLE_EQ(HueToComponent(0.2, 0.8, 300), 0.2);
    EXPECT_DOUBLE_EQ(HueToComponent(0.2, 0.8, 390), 0.5);
    EXPECT_DOUBLE_EQ(HueToComponent(0.2, 0.8, -330), 0.5);
}

} // namespace
