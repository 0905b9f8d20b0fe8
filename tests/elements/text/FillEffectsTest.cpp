/*
 * Checks the rules behind the fill effects dialog as plain functions, with no window involved.
 * They cover which tab opens, how sliders turn requests into percentages, and how a mouse position
 * maps to a variant, hatch or texture tile. Most tests run a table of inputs and expected results,
 * with values picked at the edges of ranges and tiles. Only the texture scrolling keeps state, so
 * the order of its calls matters.
 */
#include "elements/text/FillEffects.h"
#include "document/CFontstyle.h"

#include <gtest/gtest.h>

namespace fe = fill_effects;

TEST(FillEffectsRules, TheDialogOpensOnTheTabOfTheFill)
{
    struct Case {
        int fill;
        int tab;
        int after;
    };
    for (const Case& c : {Case{CFontstyle::kSolidFill, 0, CFontstyle::kGradientFill},
                          Case{CFontstyle::kNoFill, 0, CFontstyle::kGradientFill},
                          Case{CFontstyle::kGradientFill, 0, CFontstyle::kGradientFill},
                          Case{CFontstyle::kTextureFill, 1, CFontstyle::kTextureFill},
                          Case{CFontstyle::kHatchFill, 2, CFontstyle::kHatchFill}, Case{0, -1, 0}}) {
        CFontstyle s;
        s.m_fillMode = c.fill;
        // OpenOn returns the tab and may also change the style: solid and empty fills become
        // gradients, since they have no tab of their own. An unknown mode gives -1 and is left as
        // it was.
        EXPECT_EQ(fe::OpenOn(s), c.tab) << c.fill;
        EXPECT_EQ(s.m_fillMode, c.after) << c.fill;
    }
    EXPECT_EQ(fe::FillModeForTab(1), CFontstyle::kTextureFill);
}

TEST(FillEffectsRules, SliderArithmetic)
{
    struct Case {
        int value;
        fe::SliderRequest request;
        int thumb;
        int expected;
    };
    // A line step is 2 and a page step 20, held within 0 to 100: 99 + 2 stops at 100 and 10 - 20
    // at 0. RightEnd moves by one line step, 50 to 52. A thumb position runs from 0 to 80, so 40
    // means 50 percent, while ThumbTrack leaves the value alone.
    for (const Case& c :
         {Case{50, fe::LineLeft, 0, 48}, Case{99, fe::LineRight, 0, 100}, Case{1, fe::LeftEnd, 0, 0},
          Case{50, fe::RightEnd, 0, 52}, Case{10, fe::PageLeft, 0, 0}, Case{30, fe::PageRight, 0, 50},
          Case{0, fe::ThumbPosition, 40, 50}, Case{0, fe::ThumbPosition, 80, 100}, Case{33, fe::ThumbTrack, 70, 33}}) {
        EXPECT_EQ(fe::SliderValue(c.value, c.request, c.thumb), c.expected) << c.value << " " << c.request;
    }
    EXPECT_EQ(fe::BarPosition(100), 80);
    EXPECT_EQ(fe::BarPosition(50), 40);
    EXPECT_EQ(fe::ClampPercent(150), 100);
    EXPECT_EQ(fe::ClampPercent(-1), 0);
}

TEST(FillEffectsRules, VariantTilesAndShadingButtons)
{
    struct Case {
        int x, y, variant;
    };
    // Variants 1 and 2 form the upper row, 3 and 4 the lower; 0 means no tile was hit. The
    // neighbours 206 and 207, and 256 and 257, pin down the edges.
    for (const Case& c : {Case{160, 230, 1}, Case{205, 230, 0}, Case{206, 230, 0}, Case{207, 230, 2}, Case{256, 300, 4},
                          Case{257, 300, 0}, Case{160, 275, 0}, Case{160, 300, 3}, Case{154, 230, 0}}) {
        EXPECT_EQ(fe::VariantAt(QPoint(c.x, c.y)), c.variant) << c.x << "," << c.y;
    }
    // The ids of styles 5 and 6 run against the style numbers, so the mapping cannot be a fixed
    // offset throughout; ShadingStyleOf has to undo it.
    EXPECT_EQ(fe::ShadingButton(5), 1187);
    EXPECT_EQ(fe::ShadingButton(6), 1186);
    EXPECT_EQ(fe::ShadingStyleOf(1186), 6);
    EXPECT_EQ(fe::PresetNames()[23], std::string("蓝宝石"));
}

TEST(FillEffectsRules, HatchEntriesAndTiles)
{
    struct Case {
        int entry;
        int style;
    };
    // The samples follow entry + 6 up to entry 42, then entry 43 breaks the run with style 4, and
    // from 44 on they follow entry + 5, so 47 gives 52.
    for (const Case& c : {Case{0, 6}, Case{11, 17}, Case{42, 48}, Case{43, 4}, Case{44, 49}, Case{47, 52}})
        EXPECT_EQ(fe::HatchEntries()[std::size_t(c.entry)].hatchStyle, c.style) << c.entry;
    EXPECT_EQ(fe::HatchEntries()[43].name, std::string("大网格"));
    // Entry 7: column 1, row 1.
    EXPECT_EQ(fe::HatchTile(7), QRect(39, 54, 32, 22));
    EXPECT_EQ(fe::HatchAt(QPoint(39, 54)), 7);
    // The tile starts at 39 and is 32 wide, so 70 is its last column and 71 is already outside.
    EXPECT_EQ(fe::HatchAt(QPoint(71, 54)), -1) << "the gap between tiles";
    EXPECT_EQ(fe::HatchEntryOf(4), 43);
}

TEST(FillEffectsRules, TextureScrollingSnapsToRows)
{
    using R = fe::TextureScroll;
    R s;
    // One line is 50 positions and one row of four textures. The 24 built-in textures fill six
    // rows of which four show, so entry 8 is the last possible first one.
    ASSERT_TRUE(s.Scroll(R::LineDown));
    EXPECT_EQ(std::make_pair(s.position, s.first), std::make_pair(50, 4)) << "entries 4 to 19";
    s.Scroll(R::LineDown);
    EXPECT_EQ(std::make_pair(s.position, s.first), std::make_pair(100, 8)) << "entries 8 to 23";
    EXPECT_FALSE(s.Scroll(R::PageDown)) << "nothing changes";
    EXPECT_FALSE(s.Scroll(R::Top)) << "the ends are not taken";
    s.Scroll(R::ThumbPosition, 69);
    EXPECT_EQ(s.first, 4);
    s.Scroll(R::PageUp);
    EXPECT_EQ(s.first, 0);

    // The user's picture is entry 24 and needs a seventh row. The range becomes 120 with three
    // stops of 40, and the view jumps to the end, where entry 12 comes first.
    s.ShowUserEntry();
    EXPECT_EQ(std::make_pair(s.range, s.first), std::make_pair(120, 12));
    s.Scroll(R::LineUp);
    EXPECT_EQ(std::make_pair(s.position, s.first), std::make_pair(80, 8));
    s.Scroll(R::ThumbPosition, 61);
    EXPECT_EQ(s.first, 8);
    // Snapping does not simply pick the nearest stop: 30 lies closer to 40 than to 0, yet the top
    // row is expected.
    s.Scroll(R::ThumbPosition, 30);
    EXPECT_EQ(s.first, 0);
}

TEST(FillEffectsRules, TextureEntriesAndTiles)
{
    EXPECT_EQ(fe::TextureAt(QPoint(10, 30), 0, 24), 0);
    EXPECT_EQ(fe::TextureAt(QPoint(190, 210), 8, 24), 23);
    // The result is the first visible entry plus the tile's place: 12 + 12 = 24, the last of 25.
    // One tile further would be 25, which does not exist.
    EXPECT_EQ(fe::TextureAt(QPoint(10, 210), 12, 25), 24);
    EXPECT_EQ(fe::TextureAt(QPoint(70, 210), 12, 25), -1) << "past the user's picture";
    EXPECT_EQ(fe::TextureAt(QPoint(68, 30), 0, 24), -1) << "between tiles";
    const CResImage t = fe::BuiltInTexture(5);
    EXPECT_EQ(t.m_name, "system_texture_resource5");
    EXPECT_EQ(t.m_sourceKind, kImageBuiltInTexture);
    EXPECT_TRUE(fe::IsSelectedTexture(t, 5));
    EXPECT_FALSE(fe::IsSelectedTexture(t, 24));
    const CResImage user = fe::UserTexture(QStringLiteral("/tmp/纸.png"));
    // Number 24 comes right after the built-in textures 0 to 23, so one number is enough to tell
    // the user's picture from them.
    EXPECT_EQ(user.m_number, 24);
    EXPECT_EQ(user.m_mode, 2);
    EXPECT_TRUE(fe::IsSelectedTexture(user, 24));
}
