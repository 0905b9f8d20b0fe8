/*
 * Checks how a grid of photos is placed on a page, first through the bare calculation and then
 * through the object that holds the user's choices. Presets, arrangements and typed texts change
 * that object's values, and texts outside their range are refused as a whole.
 */
#include "library/PageLayout.h"

#include <gtest/gtest.h>

// The grid's borders and spacings on a spread of 420 x 297 mm.
TEST(PageLayout, BordersAndSpacingsByStyleAndArrangement)
{
    struct Case {
        const char* what;
        int32_t single, borderStyle, arrangement, across, down;
        float photoW, photoH, typedBorderX;
        float borderX, borderY, spacingX, spacingY;
    };
    // With the single page layout the width is half the spread, 210. Three photos of 26 leave 132,
    // so tight and centred gives borders of 132 / 2 = 66, and even gives four equal gaps of 33. A
    // typed border of 10 leaves 112 for two gaps of 56. Nine photos need 234, more than 210, so
    // borders and gaps become 0 instead of negative.
    const Case cases[] = {
        {"defaults: centred, tight", 1, 0, 0, 3, 3, 26, 37, 0, 66, 93, 0, 0},
        {"even, centred: borders equal the gaps", 1, 0, 1, 3, 3, 26, 37, 0, 33, 46.5f, 33, 46.5f},
        {"even, typed border 10", 1, 1, 1, 3, 3, 26, 37, 10, 10, 0, 56, 93},
        {"more photos than fit", 1, 0, 1, 9, 9, 26, 37, 0, 0, 0, 0, 0},
        {"one photo across and down", 1, 0, 1, 1, 1, 26, 37, 0, 92, 130, 0, 0},
        {"over the whole spread", 0, 0, 0, 3, 3, 26, 37, 0, 171, 93, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageLayoutValues v;
        v.singlePageLayout = c.single;
        v.borderStyle = c.borderStyle;
        v.arrangement = c.arrangement;
        v.across = c.across;
        v.down = c.down;
        v.photoWidth = c.photoW;
        v.photoHeight = c.photoH;
        v.borderX = c.typedBorderX;
        PageLayout::UpdateLayout(v, 420, 297);
        EXPECT_FLOAT_EQ(v.borderX, c.borderX);
        EXPECT_FLOAT_EQ(v.borderY, c.borderY);
        EXPECT_FLOAT_EQ(v.spacingX, c.spacingX);
        EXPECT_FLOAT_EQ(v.spacingY, c.spacingY);
    }
}

TEST(PageLayout, PresetsArrangementsAndRanges)
{
    PageLayout layout(420, 297, false);
    EXPECT_EQ(layout.Values().singlePageLayout, 1);
    EXPECT_FALSE(layout.SizeEditable());
    layout.ChoosePreset(7);
    EXPECT_EQ(layout.Values().photoWidth, 152.0f);
    EXPECT_EQ(layout.Values().photoHeight, 101.0f);
    layout.ChoosePreset(PageLayout::kCustomPreset);
    EXPECT_TRUE(layout.SizeEditable());
    EXPECT_EQ(layout.Values().photoWidth, 152.0f) << "the custom size starts from the last";

    layout.ChooseArrangement(2);
    EXPECT_TRUE(layout.SpacingEditable());
    PageLayoutTexts texts = layout.Texts();
    texts[4] = "5";
    texts[6] = "1";
    // ReadTexts returns nothing when the texts are accepted and an error otherwise, so false means
    // success here.
    ASSERT_FALSE(layout.ReadTexts(texts));
    EXPECT_EQ(layout.Values().spacingX, 5.0f);
    layout.ChooseArrangement(0);
    EXPECT_EQ(layout.Values().spacingX, 0.0f) << "tight: no spacing";

    texts = layout.Texts();
    // One above the upper limit of 100. The error names the control and the allowed range, and the
    // old value of 3 stays.
    texts[7] = "101";
    const auto error = layout.ReadTexts(texts);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->controlId, 997);
    EXPECT_EQ(error->message, QStringLiteral("请输入一个介于 1 和 100 之间的整数。"));
    EXPECT_EQ(layout.Values().down, 3) << "nothing taken";

    // An album of single pages: the whole page, and the choice is not offered.
    PageLayout single(210, 297, true);
    EXPECT_EQ(single.Values().singlePageLayout, 0);
    single.ChooseSinglePageLayout(true);
    EXPECT_EQ(single.Values().singlePageLayout, 0);
    // The same border as in the first row of the table above: there the 210 is half of a 420
    // spread, here it is the whole page.
    EXPECT_FLOAT_EQ(single.Values().borderX, 66);
}
