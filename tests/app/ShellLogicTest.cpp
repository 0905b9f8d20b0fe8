/*
 * Tests three pieces of window logic on plain values: the mapping between zoom slider and zoom
 * index, the choice of ribbon category, and the rectangles of the view and its children. The
 * ribbon switcher remembers earlier calls, so its calls build on each other and their order
 * matters. The slider and layout functions are static and get their input as arguments.
 */
#include "app/RibbonTabSwitcher.h"
#include "app/ViewLayout.h"
#include "app/ZoomSliderMapping.h"
#include "document/CommandIds.h"

#include <gtest/gtest.h>

TEST(ZoomSliderMappingTest, SliderAndZoomIndex)
{
    struct Case {
        int position, zoom;
    };
    // Ten slider steps make one zoom index: position / 10 + 1, so 25 gives 3 and 49 still gives 5.
    for (const Case& c : {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{25, 3}, Case{49, 5}, Case{50, 6}})
        EXPECT_EQ(ZoomSliderMapping::ZoomForPosition(c.position), c.zoom) << c.position;
    EXPECT_EQ(ZoomSliderMapping::PositionForZoom(1, 5.0f), 0);
    EXPECT_EQ(ZoomSliderMapping::PositionForZoom(5, 5.0f), 40);
    // Index 6 takes its place from the rate, 3.27 * 10 = 32.7 cut to 32, while index 5 gives (5 -
    // 1) * 10 = 40. Index 7 has no place on the slider.
    EXPECT_EQ(ZoomSliderMapping::PositionForZoom(6, 3.27f), 32);
    EXPECT_EQ(ZoomSliderMapping::PositionForZoom(7, 5.0f), -1);
    EXPECT_EQ(ZoomSliderMapping::Label(5.0f), QStringLiteral("500%"));
    EXPECT_EQ(ZoomSliderMapping::Label(1.5f), QStringLiteral("150%"));
    EXPECT_EQ(ZoomSliderMapping::Label(1.0f), QStringLiteral("100%"));
}

TEST(RibbonTabSwitcherTest, FormatComesUpOnceAndTheEarlierCategoryReturns)
{
    RibbonTabSwitcher sw;
    RibbonTabSwitcher::Input in;
    in.activeCategory = 2;
    in.singleSelection = true;
    EXPECT_EQ(sw.Switch(in), 3);
    EXPECT_EQ(sw.PreviousCategory(), 2);
    // The user chooses 主页 by hand while the element stays selected.
    in.activeCategory = 1;
    // -1 means leave the ribbon as it is. The switch for this selection was already made, so the
    // user's own choice stands.
    EXPECT_EQ(sw.Switch(in), -1);
    // Deselecting with 格式 no longer active leaves the category alone.
    in.singleSelection = false;
    EXPECT_EQ(sw.Switch(in), -1);

    // A second round with the same object: the deselection before has to have reset it, or this
    // selection would bring no switch.
    in.activeCategory = 2;
    in.singleSelection = true;
    EXPECT_EQ(sw.Switch(in), 3);
    in.activeCategory = 3;
    in.singleSelection = false;
    EXPECT_EQ(sw.Switch(in), 2); // back where the user was
    EXPECT_EQ(sw.Switched(), 0);
}

TEST(RibbonTabSwitcherTest, MinimisedRibbonAndIgnoredKinds)
{
    RibbonTabSwitcher sw;
    RibbonTabSwitcher::Input in;
    in.singleSelection = true;
    in.minimised = true;
    EXPECT_EQ(sw.Switch(in), -1);
    EXPECT_TRUE(RibbonTabSwitcher::Ignored(true, 12));
    EXPECT_TRUE(RibbonTabSwitcher::Ignored(false, 1));
    EXPECT_FALSE(RibbonTabSwitcher::Ignored(true, 10));
    EXPECT_TRUE(RibbonTabSwitcher::DrawingInput(24));
    EXPECT_FALSE(RibbonTabSwitcher::DrawingInput(21));
    in.minimised = false;
    in.singleSelection = false;
    in.drawingInput = true;
    EXPECT_EQ(sw.Switch(in), 3);
}

TEST(ViewLayoutTest, CalcViewLayoutForBothStylesAndPlacements)
{
    struct Case {
        bool ribbon, listShown;
        int layoutMode;
        float rate;
        // A hidden list gives an empty rectangle. In layout mode 1 the list lies across the view,
        // 60 * rate + 49 high: rate 2 gives 169, from 2 to 171, and the canvas starts 2 below at
        // 173. In mode 0 it stands at the side, 80 * rate + 54 wide: rate 2 gives 214, and the
        // canvas starts at 216.
        IntRect canvas, list;
    };
    // Client 1000 x 700, scroll bar 16, arrow 16.
    const Case cases[] = {
        {true, false, 0, 2.0f, {0, 2, 1000, 698}, {}},
        {false, false, 0, 2.0f, {0, 54, 1000, 646}, {}},
        {true, true, 1, 1.0f, {0, 113, 1000, 698}, {0, 2, 1000, 111}},   // band 60
        {true, true, 1, 2.0f, {0, 173, 1000, 698}, {0, 2, 1000, 171}},   // band 120
        {false, true, 1, 3.0f, {0, 285, 1000, 646}, {0, 54, 1000, 283}}, // band 180
        {true, true, 0, 1.0f, {136, 2, 1000, 698}, {0, 2, 134, 698}},    // side 80
        {true, true, 0, 2.0f, {216, 2, 1000, 698}, {0, 2, 214, 698}},    // side 160
        {false, true, 0, 3.0f, {296, 54, 1000, 646}, {0, 54, 294, 646}}, // side 240
    };
    for (const Case& c : cases) {
        ViewLayout::Input in;
        in.width = 1000;
        in.height = 700;
        in.ribbonStyle = c.ribbon;
        in.listShown = c.listShown;
        in.layoutMode = c.layoutMode;
        in.listRate = c.rate;
        const auto areas = ViewLayout::CalcViewLayout(in, {});
        EXPECT_EQ(areas.canvas, c.canvas) << c.ribbon << c.listShown << c.layoutMode << c.rate;
        EXPECT_EQ(areas.list, c.list) << c.ribbon << c.listShown << c.layoutMode << c.rate;
    }
}

TEST(ViewLayoutTest, FullScreenAndEmptyClientKeepWhatTheyMust)
{
    const ViewLayout::Areas previous{{1, 2, 3, 4}, {5, 6, 7, 8}};
    ViewLayout::Input in;
    // The input still has its default, empty client size, so the previous canvas is kept rather
    // than replaced by an empty one.
    EXPECT_EQ(ViewLayout::CalcViewLayout(in, previous).canvas, previous.canvas);
    in.width = 800;
    in.height = 600;
    in.fullScreen = true;
    const auto areas = ViewLayout::CalcViewLayout(in, previous);
    EXPECT_EQ(areas.canvas, (IntRect{0, 0, 800, 600}));
    EXPECT_EQ(areas.list, previous.list);
}

TEST(ViewLayoutTest, ChildPlacements)
{
    const IntRect canvas{216, 54, 900, 646};
    EXPECT_EQ(ViewLayout::NavigationButton(canvas, 0), QRect(226, 57, 30, 18));
    EXPECT_EQ(ViewLayout::NavigationButton(canvas, 3), QRect(351, 57, 30, 18));
    EXPECT_EQ(ViewLayout::FormatToolbar(canvas), QRect(446, 55, 472, 22)); // x0 = cl + 680
    EXPECT_EQ(ViewLayout::FormatToolbar({0, 2, 1400, 600}).x(), 870);      // x0 = cr - 80
    EXPECT_EQ(ViewLayout::PageLabel(canvas, false), QRect(396, 56, 384, 18));
    EXPECT_EQ(ViewLayout::PageLabel(canvas, true), QRect(396, 56, 118, 18));
    EXPECT_EQ(ViewLayout::VerticalTab({0, 54, 214, 646}, 2), QRect(6, 186, 17, 36));
    EXPECT_EQ(ViewLayout::HorizontalTab({0, 2, 1000, 171}, 1), QRect(104, 5, 80, 20));
    EXPECT_EQ(ViewLayout::SkinnedButton(VIEW_CLOSE_BUTTON, 1000, 700), QRect(977, 5, 15, 15));
    EXPECT_EQ(ViewLayout::SkinnedButton(VIEW_PAGE_COUNT_MENU, 1000, 700), QRect(10, 663, 70, 21));
    EXPECT_TRUE(ViewLayout::SkinnedButton(9999, 1000, 700).isNull());
    ViewLayout::ListChildren children;
    ASSERT_TRUE(ViewLayout::PlaceListChildren(1, {0, 2, 1000, 171}, children));
    // 20 is left free on each side, 1000 - 40 = 960, and the pane ends at 25 + 144 = 169, 2 above
    // the list's bottom.
    EXPECT_EQ(children.pane, QRect(20, 25, 960, 144));
    EXPECT_FALSE(ViewLayout::PlaceListChildren(2, {0, 2, 1000, 171}, children));
}
