/*
 * Checks the geometry of a turning page, then the preview dialog that plays the turn. The dialog
 * tests hand CAlbumPrev a picture source that paints each slot in its own colour, so a single
 * pixel of Screen() tells which slot is shown. They send commands with OnCommand and play a turn
 * by calling StepTurn until it returns false. The window has to be exposed and repainted before
 * its pixels are read.
 */
#include "app/PageFold.h"
#include "app/ui/CAlbumPrev.h"
#include "platform/ui/CBmpButtonST.h"
#include "document/CEnvParam.h"
#include "document/CommandIds.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// True when the bounding box has no width or no height, as when the points of a fold fall together
// at its start.
bool Empty(const QPolygonF& p)
{
    return p.boundingRect().width() == 0 || p.boundingRect().height() == 0;
}

TEST(PageFoldTest, FoldGeometryTable)
{
    // The two halves of a spread, each 300 x 400, which meet at x = 400. Their bottom edge is at y
    // = 450.
    const QRect L(100, 50, 300, 400), R(400, 50, 300, 400);
    // The flap is given relative to the fold point, the revealed region in the same coordinates as
    // L and R.
    struct Case {
        int d;
        bool forward;
        int X, k;
        double rotation;
        QPolygonF flap;
        QPolygonF revealed;
    };
    // The numbers follow from d. At d = 60 the rotation is 90 * (1 - 60 / 300) = 72 degrees, and X
    // is 60 * tan(54°) = 82.6, cut to 82; the fold meets the outer edge at 450 - 82 = 368. At d =
    // 240, X is 1515, more than the height of 400, so the fold leaves through the top edge
    // instead, at k = 400 / tan(81°) = 63 beyond the fold point: 460 + 63 = 523. The flap then has
    // four corners, not three.
    const Case cases[] = {
        // Forward from the bottom right corner.
        {60, true, 82, 0, 72, QPolygonF({{-60, 0}, {-60, -82}, {0, 0}}),
         QPolygonF({{640, 450}, {700, 368}, {700, 450}})},
        {240, true, 1515, 63, 18, QPolygonF({{0, 0}, {-240, 0}, {-240, -400}, {-63, -400}}),
         QPolygonF({{460, 450}, {523, 50}, {700, 50}, {700, 450}})},
        // Backward from the bottom left corner.
        {60, false, 82, 0, -72, QPolygonF({{0, 0}, {60, 0}, {60, -82}}),
         QPolygonF({{100, 450}, {160, 450}, {100, 368}})},
        {240, false, 1515, 63, -18, QPolygonF({{0, 0}, {240, 0}, {240, -400}, {63, -400}}),
         QPolygonF({{100, 450}, {340, 450}, {277, 50}, {100, 50}})},
    };
    for (const Case& c : cases) {
        const FoldFrame f = PageFold::Frame(c.d, 300, 400, L, R, c.forward);
        EXPECT_EQ(f.X, c.X) << c.d << " " << c.forward;
        EXPECT_EQ(f.k, c.k) << c.d << " " << c.forward;
        EXPECT_NEAR(f.rotation, c.rotation, 1e-9) << c.d << " " << c.forward;
        EXPECT_EQ(f.flap, c.flap) << c.d << " " << c.forward;
        EXPECT_EQ(f.revealed, c.revealed) << c.d << " " << c.forward;
    }
    // The fold point moves in from the outer edge by d: 700 - 60 = 640 going forward, 100 + 60 =
    // 160 going backward.
    EXPECT_EQ(PageFold::Frame(60, 300, 400, L, R, true).foldPoint, QPointF(640, 450));
    EXPECT_EQ(PageFold::Frame(60, 300, 400, L, R, false).foldPoint, QPointF(160, 450));

    // At 0 the flap and the revealed region are empty; at H the revealed
    // region is the whole half and the flap the other half, upright.
    const FoldFrame start = PageFold::Frame(0, 300, 400, L, R, true);
    EXPECT_TRUE(Empty(start.flap));
    EXPECT_TRUE(Empty(start.revealed));
    const FoldFrame end = PageFold::Frame(300, 300, 400, L, R, true);
    EXPECT_EQ(end.rotation, 0.0);
    EXPECT_EQ(end.revealed.boundingRect(), QRectF(R));
    // With no rotation left, moving the flap to the fold point is enough to bring it into page
    // coordinates, where it has to cover the other half exactly.
    EXPECT_EQ(QTransform().translate(end.foldPoint.x(), end.foldPoint.y()).map(end.flap).boundingRect(), QRectF(L));
    const FoldFrame back = PageFold::Frame(300, 300, 400, L, R, false);
    EXPECT_EQ(back.rotation, 0.0);
    EXPECT_EQ(QTransform().translate(back.foldPoint.x(), back.foldPoint.y()).map(back.flap).boundingRect(), QRectF(R));
}

TEST(PageFoldTest, TurnLengthFollowsTheSpeed)
{
    std::vector<int> steps;
    for (int d = 0; d < 300;) {
        // Each step is twice the speed, 60 for a speed of 30.
        d = PageFold::Advance(d, 30, 300);
        steps.push_back(d);
    }
    EXPECT_EQ(steps, (std::vector<int>{60, 120, 180, 240, 300}));
    // 290 + 10 would be 300; the step stops at the end value, 295, so a turn never runs past it.
    EXPECT_EQ(PageFold::Advance(290, 5, 295), 295);
}

TEST(AlbumPreviewTest, LastSlotOfSingleAndDoublePages)
{
    // Slots count from 0, so 20 single pages end at 19. With double pages the last is 11, which
    // fits 20 / 2 + 1.
    EXPECT_EQ(CAlbumPrev::LastSlot(20, true), 19);
    EXPECT_EQ(CAlbumPrev::LastSlot(20, false), 11);
}

// Slot pictures in one colour each; slot 3 cannot be rendered.
class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are shared by the whole program; without the reset, a value left by another
        // test could change the length of the turns.
        Env().ResetToConstructed();
        Env().m_pageTurnSpeed = 30;
    }
    CAlbumPrev::PictureSource Source()
    {
        return [this](int slot, QSize size) {
            // Counted before the check for slot 3, so a failed rendering counts too.
            ++renders[slot];
            if (slot == 3)
                return QImage();
            // Keeps the 3:2 shape inside the size asked for: 800 x 600 gives 800 x 533.
            QImage page(QSize(600, 400).scaled(size, Qt::KeepAspectRatio), QImage::Format_RGB32);
            page.fill(QColor::fromHsv(slot * 40, 255, 255));
            return page;
        };
    }
    std::map<int, int> renders;
};

TEST_F(PreviewFixture, EachSlotIsRenderedOnceAndTurnsPlayToTheEnd)
{
    // Starts at slot 1, with slot 4 as the last.
    CAlbumPrev preview(Source(), 1, 4);
    preview.resize(800, 600);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.repaint();
    // The picture is fitted on black: 800 x 533, 33 pixels of black above.
    EXPECT_EQ(preview.Screen().pixel(400, 10), QColor(Qt::black).rgb());
    EXPECT_EQ(preview.Screen().pixel(400, 300), QColor::fromHsv(40, 255, 255).rgb());

    preview.OnCommand(CAlbumPrev::PREVIEW_NEXT);
    EXPECT_EQ(preview.Current(), 2);
    EXPECT_TRUE(preview.Turning());
    EXPECT_FALSE(preview.ButtonsShown()) << "the buttons hide while the page turns";
    int frames = 0;
    // The half is 400 wide, so the seventh step covers only the 40 left after 360.
    while (preview.StepTurn())
        ++frames;
    EXPECT_EQ(frames, 7) << "H = 400 at speed 30: 60, 120, ... 400";
    EXPECT_TRUE(preview.ButtonsShown());
    preview.repaint();
    // Both halves are probed, because a turn that stopped short could leave the old slot on one of
    // them.
    EXPECT_EQ(preview.Screen().pixel(100, 300), QColor::fromHsv(80, 255, 255).rgb());
    EXPECT_EQ(preview.Screen().pixel(700, 300), QColor::fromHsv(80, 255, 255).rgb());

    preview.OnCommand(CAlbumPrev::PREVIEW_PREVIOUS);
    while (preview.StepTurn()) {
    }
    preview.OnCommand(CAlbumPrev::PREVIEW_NEXT);
    while (preview.StepTurn()) {
    }
    // The whole map is compared, so this also shows that no neighbouring slot was rendered ahead
    // of time.
    EXPECT_EQ(renders, (std::map<int, int>{{1, 1}, {2, 1}})) << "a slot is rendered once per preview";

    // Slot 3 has no picture: no turn, the slot stays black.
    preview.OnCommand(CAlbumPrev::PREVIEW_NEXT);
    // The current slot moves on even though there is nothing to turn to.
    EXPECT_EQ(preview.Current(), 3);
    EXPECT_FALSE(preview.Turning());
    preview.repaint();
    EXPECT_EQ(preview.Screen().pixel(400, 300), QColor(Qt::black).rgb());
}

TEST_F(PreviewFixture, EndsDoNothingAndFirstAndLastStillTurn)
{
    CAlbumPrev preview(Source(), 0, 4);
    preview.resize(800, 600);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.OnCommand(CAlbumPrev::PREVIEW_PREVIOUS);
    EXPECT_FALSE(preview.Turning()) << "previous at the cover does nothing";
    preview.OnCommand(CAlbumPrev::PREVIEW_FIRST);
    EXPECT_TRUE(preview.Turning()) << "first at the cover still turns";
    // The turn has to finish before the buttons are checked, since they are hidden while a page
    // turns.
    while (preview.StepTurn()) {
    }
    EXPECT_FALSE(preview.Button(CAlbumPrev::PREVIEW_PREVIOUS)->isVisible());
    EXPECT_TRUE(preview.Button(CAlbumPrev::PREVIEW_LAST)->isVisible());
    // Goes from slot 0 straight to slot 4. Slot 3, which has no picture, lies between them and
    // does not prevent the turn.
    preview.OnCommand(CAlbumPrev::PREVIEW_LAST);
    while (preview.StepTurn()) {
    }
    EXPECT_EQ(preview.Current(), 4);
    EXPECT_FALSE(preview.Button(CAlbumPrev::PREVIEW_NEXT)->isVisible());
    EXPECT_TRUE(preview.Button(CAlbumPrev::PREVIEW_FIRST)->isVisible());
    preview.OnCommand(CAlbumPrev::PREVIEW_NEXT);
    EXPECT_FALSE(preview.Turning()) << "next at the last slot does nothing";
    preview.OnCommand(CAlbumPrev::PREVIEW_LAST);
    EXPECT_TRUE(preview.Turning());
    // Sent while a turn is still running: closing does not wait for its end.
    preview.OnCommand(CAlbumPrev::PREVIEW_CLOSE);
    EXPECT_EQ(preview.result(), QDialog::Accepted);
}

} // namespace

namespace {

// A preview first shown small (before a window manager maximises it) asks
// for its pictures again at the larger size instead of blowing up the small
// ones; at the screen's pixel density.
TEST_F(PreviewFixture, AnEnlargedPreviewIsRenderedAgainAtItsSize)
{
    std::vector<QSize> asked;
    CAlbumPrev preview(
        [&](int slot, QSize size) {
            asked.push_back(size);
            // Only the width asked for is used, so at 100 x 30 the picture is 66 high and the
            // preview has to fit it by itself.
            QImage page(size.width(), size.width() * 2 / 3, QImage::Format_RGB32);
            page.fill(QColor::fromHsv(slot * 40, 255, 255));
            return page;
        },
        1, 4);
    // Sized before it is shown, so that the first paint asks for the small picture.
    preview.resize(100, 30);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.repaint();
    preview.resize(800, 600);
    preview.repaint();
    const qreal ratio = preview.devicePixelRatioF();
    ASSERT_EQ(asked.size(), 2u);
    // Sizes are asked for in device pixels: at a ratio of 2, a window of 800 x 600 asks for 1600 x
    // 1200.
    EXPECT_EQ(asked[0], (QSizeF(100, 30) * ratio).toSize());
    EXPECT_EQ(asked[1], (QSizeF(800, 600) * ratio).toSize());
    preview.repaint();
    EXPECT_EQ(asked.size(), 2u) << "the same size is not rendered twice";
    // The screen image carries the ratio: its logical size is the window's, and the pixel count in
    // the next line is the larger one.
    EXPECT_EQ(preview.Screen().deviceIndependentSize().toSize(), QSize(800, 600));
    EXPECT_EQ(preview.Screen().size(), (QSizeF(800, 600) * ratio).toSize());
}

} // namespace
