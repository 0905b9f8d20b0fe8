/*
 * Checks where CanvasController puts an album page in the view area and what follows from that:
 * the window and page rectangles, the page bitmap, the scroll position and the scale of the
 * elements. The view size, the ruler switch and the zoom factors come from the shared Env(), so a
 * test that builds its own controller calls ResetEnvironment first. PlacePage computes the
 * placement, and later calls such as RenderPage, ToggleRuler and UpdateScrollSizes work from it.
 */
#include "CanvasFixtures.h"

#include "document/CFolvexDoc.h"
#include "tests/support/ScopedEnvPointer.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Rectangles are left, top, right, bottom: {2, 25, 802, 425} is 800 x 400. The window lies in the
// view area and the page inside the window, so a ruler shows as a page offset.
struct FitCase {
    int ruler;
    IntRect window;
    IntRect page;
};

class WholeViewFit : public testing::TestWithParam<FitCase> {};

// The wide album's 400 x 200 mm page in the 804 x 427 view area: 25 pixels
// for the page buttons and 2 at the other edges leave exactly 800 x 400.
TEST_P(WholeViewFit, PlacesThePageInTheViewArea)
{
    const FitCase& c = GetParam();
    ResetEnvironment();
    Env().m_useRuler = c.ruler;
    auto album = WideAlbum();
    CanvasController canvas;
    const IntRect window = canvas.PlacePage(*album, 1, false);
    EXPECT_EQ(window, c.window);
    EXPECT_EQ(canvas.AlbumParam().m_windowRect, c.window);
    EXPECT_EQ(canvas.AlbumParam().m_spreadRect, c.page);
}

// With the ruler the page's left edge is at 12 + 20 = 32 in the view and its right edge at 12 +
// 780 = 792, which leaves 10 pixels on each side of the room from 22 to 802.
INSTANTIATE_TEST_SUITE_P(Ruler, WholeViewFit,
                         testing::Values(FitCase{0, {2, 25, 802, 425}, {0, 0, 800, 400}},
                                         // 780 x 380 of room: 760 x 380 centred, then 20 more to the left and top.
                                         FitCase{1, {12, 25, 792, 425}, {20, 20, 780, 400}}));

TEST(Placement, RulerTwiceRestoresThePlacement)
{
    ResetEnvironment();
    auto album = WideAlbum();
    CanvasController canvas;
    canvas.SetAlbum(album.get());
    canvas.PlacePage(*album, 1, false);
    const CAlbumParam before = canvas.AlbumParam();
    canvas.ToggleRuler();
    EXPECT_EQ(canvas.AlbumParam().m_spreadRect, (IntRect{20, 20, 780, 400}));
    canvas.ToggleRuler();
    EXPECT_EQ(canvas.AlbumParam().m_spreadRect, before.m_spreadRect);
    EXPECT_EQ(canvas.AlbumParam().m_windowRect, before.m_windowRect);
}

struct ZoomCase {
    int index;
    IntRect window; // the canvas window in the main view
    QSize bitmap;   // the page bitmap
};

class ZoomPlacement : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomPlacement, WindowAndPageBitmapFollowTheZoom)
{
    const ZoomCase& c = GetParam();
    CanvasFixture f;
    CanvasController& canvas = *f.controller;
    canvas.SetScrollBarExtent(16);
    canvas.SetZoomIndex(c.index);
    const IntRect window = canvas.PlacePage(*f.album, 1, true);
    EXPECT_EQ(window, c.window);
    EXPECT_EQ(canvas.AlbumParam().m_spreadRect, (IntRect{0, 0, 800, 400})) << "the page keeps its size in page units";
    canvas.RenderPage(0, 0, 1, 0);
    EXPECT_EQ(canvas.PageBitmap().size(), c.bitmap);
}

// The bitmap shows the factor of each index: 1200 / 800 is 1.5 for index 2, then 2.5, 3.5 and 4.5,
// while the window stays at the 800 x 400 of index 1.
INSTANTIATE_TEST_SUITE_P(Indexes, ZoomPlacement,
                         testing::Values(ZoomCase{1, {2, 25, 802, 425}, {800, 400}},
                                         // Larger than the view area: the window fills it, its
                                         // scroll bars show the rest.
                                         ZoomCase{2, {2, 25, 802, 425}, {1200, 600}},
                                         ZoomCase{3, {2, 25, 802, 425}, {2000, 1000}},
                                         ZoomCase{4, {2, 25, 802, 425}, {2800, 1400}},
                                         ZoomCase{5, {2, 25, 802, 425}, {3600, 1800}}));

TEST(Placement, SmallPageAboveZoomOneLeavesRoomForTheScrollBars)
{
    ResetEnvironment();
    Env().m_canvasArea = IntRect{0, 0, 2000, 1500};
    Env().m_zoomFactors[6] = 1.25f;
    auto album = WideAlbum();
    CanvasController canvas;
    canvas.SetScrollBarExtent(16);
    canvas.PlacePage(*album, 1, false); // whole view: 1995 x 997 at the float scale 4.99
    // Room is 2000 - 4 = 1996 by 1500 - 27 = 1473, so the width decides: 1996 / 400 = 4.99. The
    // float product falls just short of 1996 x 998 and is cut to 1995 x 997; the top is 25 + (1473
    // - 997) / 2 = 263.
    ASSERT_EQ(canvas.AlbumParam().m_windowRect, (IntRect{2, 263, 1997, 1260}));
    // The zoom multiplies this window size, and 1995 x 1.25 would no longer fit the view. From
    // 1000 x 500 it gives 1250 x 625, small enough to be centred with half of the bars' 16 pixels
    // on each side.
    canvastest::EditAlbumParam(canvas, [&](CAlbumParam& p) { p.m_windowRect = IntRect{0, 0, 1000, 500}; });
    canvas.SetZoomIndex(6);
    // 1250 x 625 in 2000 x 1500: centred (11 lower for the page buttons),
    // 8 px wider and higher on each side.
    EXPECT_EQ(canvas.PlacePage(*album, 1, false), (IntRect{367, 440, 1633, 1081}));
}

TEST(Placement, GrowingViewRescalesTheContent)
{
    CanvasFixture f;
    CanvasController& canvas = *f.controller;
    f.Add(Element(kElementPhoto, 10, 20, 100, 50));
    f.Add(Element(kElementPictureGroup, 0, 0, 10, 10));
    auto& style = *canvas.Elements()[0]->m_styles.emplace_back(std::make_unique<CFontstyle>());
    // Doubling would give 120, 160 and -140; the rescale holds the width at 100 and the offsets
    // between -100 and 100.
    style.m_lineWidth = 60;
    style.m_shadowOffsetX = 80;
    style.m_shadowOffsetY = -70;
    canvas.SetBackground(1, Element(kElementPhoto, 400, 0, 400, 400));
    canvas.SetGuides(40, 10);

    Env().m_canvasArea = IntRect{0, 0, 1604, 829}; // room for 1600 x 800: twice the page
    canvas.FitWholeView(true);
    ASSERT_EQ(canvas.AlbumParam().m_spreadRect, (IntRect{0, 0, 1600, 800}));
    const CRendImage& e = *canvas.Elements()[0];
    EXPECT_EQ(QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight), QRectF(20, 40, 200, 100));
    EXPECT_EQ(e.m_legacyScale, 2.0f);
    EXPECT_EQ(e.m_reRender, 1);
    EXPECT_EQ(style.m_lineWidth, 100.0f);
    EXPECT_EQ(style.m_shadowOffsetX, 100.0f);
    EXPECT_EQ(style.m_shadowOffsetY, -100.0f);
    EXPECT_EQ(canvas.Elements()[1]->m_legacyScale, 1.0f) << "a picture group keeps its scale value";
    EXPECT_EQ(canvas.Backgrounds()[1]->m_frameX, 800.0f);
    EXPECT_EQ(canvas.VerticalGuide(), 80.0f);
    EXPECT_EQ(canvas.HorizontalGuide(), 20.0f);
}

TEST(Placement, PageKindsOfADoublePageAlbum)
{
    ResetEnvironment();
    CAlbumData album;
    album.m_singlePage = 0;
    album.m_binding = 2;
    album.SetPageCount(20); // slots 0 .. 11
    CanvasController canvas;
    struct {
        // The last slot is recorded as 1000, not as 11, so m_slotNumber cannot serve as a slot
        // index without a check for that value.
        int slot, kind, recorded;
    } cases[] = {{0, 1, 0}, {1, 3, 1}, {5, 1, 5}, {11, 2, 1000}};
    for (const auto& c : cases) {
        canvas.PlacePage(album, c.slot, false);
        EXPECT_EQ(canvas.AlbumParam().m_pageKind, c.kind) << "slot " << c.slot;
        EXPECT_EQ(canvas.AlbumParam().m_slotNumber, c.recorded) << "slot " << c.slot;
    }
    album.m_binding = 1;
    canvas.PlacePage(album, 1, false);
    EXPECT_EQ(canvas.AlbumParam().m_pageKind, 1) << "butterfly binding shows whole spreads";
}

TEST(Placement, ZoomChangesNothingForTheSameOrAnUnknownIndex)
{
    CanvasFixture f;
    for (int index : {1, 7, 0}) {
        f.controller->SetZoom(index);
        EXPECT_EQ(f.controller->ZoomIndex(), 1);
        EXPECT_EQ(f.controller->UndoPosition(), 0);
        EXPECT_TRUE(f.host.Deliver().empty());
    }
}

TEST(Placement, WholeViewScrollsNothingAndCentresThePage)
{
    CanvasFixture f;
    CanvasController& canvas = *f.controller;
    canvas.SetZoomIndex(3);
    canvas.PlacePage(*f.album, 1, false);
    canvas.SetViewCentre(QPointF(300, 150)); // mm: the lower right part
    canvas.UpdateScrollSizes();
    EXPECT_EQ(canvas.ScrollTotal(), QSize(2000, 1000));
    // 300 mm is 600 units, 1500 pixels at 2.5, less half the 804 wide area;
    // 150 mm is 750 pixels, less half of 427.
    EXPECT_EQ(canvas.ScrollPosition(), QPoint(1098, 536));
    // Back in the whole view the centre of the earlier zoom must be dropped: (200, 100) mm is the
    // middle of the 400 x 200 mm page.
    canvas.SetZoomIndex(1);
    canvas.UpdateScrollSizes();
    EXPECT_EQ(canvas.ScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(canvas.ViewCentre(), QPointF(200, 100));
}

TEST(Placement, FirstPaintOfANewAlbumAsksForItsPages)
{
    CanvasFixture f;
    EXPECT_FALSE(f.controller->BeginPaint(96, 96)) << "no album: nothing to paint";
    CFolvexDoc doc;
    // Declared after doc and so destroyed before it; Env() must not keep the address of a local
    // that is gone.
    ScopedEnvPointer<CFolvexDoc> documentGuard(Env().m_pDocument, &doc);
    doc.m_state = CFolvexDoc::StateNewAlbum;
    EXPECT_FALSE(f.controller->BeginPaint(96, 96));
    // Two paints while the pages are awaited send the request once, so repeated repaints do not
    // flood the host.
    EXPECT_FALSE(f.controller->BeginPaint(96, 96));
    EXPECT_EQ(f.host.Deliver(), (std::vector<Message>{{"1131", 0, 0}}));
    doc.m_state = CFolvexDoc::StateReady;
    EXPECT_TRUE(f.controller->BeginPaint(120, 120));
    EXPECT_EQ(Env().m_screenDpiX, 120.0f);
}

} // namespace
