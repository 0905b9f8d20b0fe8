/*
 * Draws pages and checks sample pixels, in the canvas bitmap that RenderPage leaves in PageBitmap
 * and in the output image that RenderPageBitmap returns. The pictures are plain-coloured files
 * written to a temporary folder, so one pixel tells which picture, background or bare page is on
 * top. A page is 800 x 400 units, which is also the canvas bitmap's size here; in output at
 * another size the sample points are scaled along. Some tests render from several threads or
 * change Env() meanwhile, and expect images equal to those of a single quiet thread.
 */
#include "CanvasFixtures.h"

#include "document/CCanvasUndo.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/OutputRenderingScope.h"
#include "elements/text/CArtfont.h"
#include "imaging/PictureBufferPool.h"
#include "platform/Gbk.h"
#include "tests/document/AlbumFixtures.h"

#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

bool IsRed(QRgb p)
{
    return qAlpha(p) == 255 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

bool IsWhite(QRgb p)
{
    return qAlpha(p) == 255 && qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245;
}

// A red photo read from a file, framed at (x, y) w x h.
std::unique_ptr<CRendImage> RedPhoto(const QString& folder, float x, float y, float w, float h)
{
    // Each call writes the same file again and the element refers to it by path, so the folder
    // must outlive the renders of the element.
    const QString path = folder + "/red.jpg";
    doctest::WriteFile(path, doctest::JpegBytes(Qt::red, 64, 64));
    auto e = doctest::Photo(platform::LocalPathToStored(path), kImageFromFile);
    e->m_frameX = x;
    e->m_frameY = y;
    e->m_frameWidth = w;
    e->m_frameHeight = h;
    e->m_pixelWidth = e->m_pixelHeight = 64;
    // Photo, crop and fit sizes all equal the frame, so the whole picture fills the frame and no
    // edge of it is bare.
    e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = w;
    e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = h;
    e->m_reRender = 1;
    return e;
}

// An empty slot over a quarter of the page, drawn as a grey placeholder.
std::unique_ptr<CModelArea> Slot()
{
    auto slot = std::make_unique<CModelArea>();
    // Design units, half the size of the canvas's: on the 800 x 400 page the slot covers 200 to
    // 400 across and 100 to 200 down, with (300, 150) at its middle.
    slot->m_designWidth = 400;
    slot->m_designHeight = 200;
    slot->m_layoutCode = 4;
    slot->m_x = 100;
    slot->m_y = 50;
    slot->m_width = 100;
    slot->m_height = 50;
    slot->m_placeholderStyle = 1;
    return slot;
}

TEST(PageRender, OutputAtTheAlbumResolutionWithoutEmptySlots)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    c.AddSlot(Slot());
    c.RenderPage(0, 0, 1, 0);
    ASSERT_EQ(c.PageBitmap().size(), QSize(800, 400));
    EXPECT_FALSE(IsWhite(c.PageBitmap().pixel(300, 150))) << "the empty slot shows on the canvas";

    // 400 x 200 mm at 100 dpi.
    const QImage out = c.RenderPageBitmap(0, 0, 0, 1, 0);
    // 400 / 25.4 x 100 is 1574.8 and 200 / 25.4 x 100 is 787.4, both cut to whole pixels. At 1574
    // / 800 = 1.97 pixels a unit, the slot's middle moves from (300, 150) to (590, 295).
    ASSERT_EQ(out.size(), QSize(1574, 787));
    EXPECT_EQ(out.dotsPerMeterX(), qRound(100 / 25.4 * 1000));
    EXPECT_TRUE(IsWhite(out.pixel(590, 295))) << "an empty slot never reaches the output";
    EXPECT_EQ(Env().m_outputRendering, 0);

    // With 1 as the fourth argument the size is a limit and the page keeps its 2 : 1 shape, so 400
    // x 400 gives 400 x 200. With 0 the size is taken as it is, even 300 x 100.
    const QImage limited = c.RenderPageBitmap(400, 400, 0, 1, 0);
    EXPECT_EQ(limited.size(), QSize(400, 200));
    EXPECT_EQ(c.RenderPageBitmap(300, 100, 0, 0, 0).size(), QSize(300, 100));
}

TEST(PageRender, TransparentOutputLeavesOnlyAPlainWhiteFillOut)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    // The last argument asks for transparent output; the plain white fill is then skipped and the
    // pixel keeps alpha 0.
    QImage out = c.RenderPageBitmap(200, 100, 0, 0, 1);
    EXPECT_EQ(qAlpha(out.pixel(10, 10)), 0);
    out = c.RenderPageBitmap(200, 100, 0, 0, 0);
    EXPECT_TRUE(IsWhite(out.pixel(10, 10)));
    canvastest::EditPageStyle(c, [&](CFontstyle& s) { s.m_fillColor = MakeColorRef(255, 0, 0); });
    out = c.RenderPageBitmap(200, 100, 0, 0, 1);
    EXPECT_TRUE(IsRed(out.pixel(10, 10))) << "any other fill is drawn";
    out = c.RenderPageBitmap(200, 100, 0, 0, 0);
    EXPECT_TRUE(IsRed(out.pixel(10, 10))) << "on opaque output too";
}

// Output pages, photo pictures and decoded photos reuse memory that held
// other pictures: every pixel is drawn anew, so the page comes out as on
// fresh memory.
TEST(PageRender, OutputIsTheSameOnReusedPictureMemory)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    QTemporaryDir dir;
    const QString green = dir.path() + "/green.jpg";
    doctest::WriteFile(green, doctest::JpegBytes(Qt::green, 64, 64));
    // Builds one of two pages with the same frames: red photos on a bare page, or green ones on
    // blue. The second leaves other colours in the reused memory wherever the first draws.
    const auto place = [&](bool other) {
        c.ClearElements();
        f.Add(RedPhoto(dir.path(), 100, 60, 500, 250));
        auto faded = RedPhoto(dir.path(), 300, 200, 450, 180);
        // A faded photo is blended with what lies under it, so stale pixels below would show
        // through.
        faded->m_transparency = 40;
        f.Add(std::move(faded));
        if (other) {
            for (auto& e : c.Elements())
                e->m_name = platform::LocalPathToStored(green);
        }
        canvastest::EditPageStyle(c, [&](CFontstyle& s) {
            s.m_fillMode = other ? CFontstyle::kSolidFill : CFontstyle::kNoFill;
            s.m_fillColor = MakeColorRef(0, 0, 255);
        });
    };
    PictureBufferPool::Instance().Clear();
    place(false);
    const QImage fresh = c.RenderPageBitmap(0, 0, 0, 1, 0);
    ASSERT_EQ(fresh.size(), QSize(1574, 787));
    ASSERT_TRUE(IsRed(fresh.pixel(300, 200)));
    ASSERT_TRUE(IsWhite(fresh.pixel(5, 5)));
    place(true);
    EXPECT_FALSE(IsRed(c.RenderPageBitmap(0, 0, 0, 1, 0).pixel(300, 200)));
    // If the pool kept nothing, the last render would get new memory and prove nothing.
    EXPECT_GT(PictureBufferPool::Instance().KeptBytes(), 0);
    place(false);
    EXPECT_EQ(c.RenderPageBitmap(0, 0, 0, 1, 0), fresh);
}

// A photo laid over the page's background shows the background through it
// in output; a photo beside it on the same page shows its own pixels, and so
// do photos of a page where none is laid over the background.
TEST(PageRender, OutputShowsTheBackgroundThroughOnlyAPhotoLaidOverIt)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    QTemporaryDir dir;
    const QString white = dir.path() + "/white.jpg";
    doctest::WriteFile(white, doctest::JpegBytes(Qt::white, 64, 64));
    const auto whitePhoto = [&](float x, bool overlay) {
        auto e = RedPhoto(dir.path(), x, 100, 200, 200);
        // RedPhoto sets up the frame; the white picture replaces the red one, so red at its place
        // can only come from the background.
        e->m_name = platform::LocalPathToStored(white);
        e->m_backgroundOverlay = overlay ? 1 : 0;
        return e;
    };
    c.SetBackground(0, RedPhoto(dir.path(), 0, 0, 800, 400));
    for (const bool overlay : {true, false}) {
        c.ClearElements();
        f.Add(whitePhoto(50, overlay));
        f.Add(whitePhoto(500, false));
        const QImage out = c.RenderPageBitmap(0, 0, 0, 1, 0);
        ASSERT_EQ(out.size(), QSize(1574, 787));
        // Page units 800 x 400 on 1574 x 787 pixels.
        EXPECT_TRUE(IsRed(out.pixel(20, 20))) << "the background";
        // (295, 394) is about (150, 200) in page units, the middle of the first photo; (1180, 394)
        // is the middle of the second, at (600, 200).
        EXPECT_EQ(IsRed(out.pixel(295, 394)), overlay) << "the first photo, laid over the background: " << overlay;
        EXPECT_TRUE(IsWhite(out.pixel(1180, 394))) << "the photo beside it";
    }
}

// Twenty pages of 200 mm square, edited two at a time, with no cover
// allowance or widening.
void MakeSpreadsOf200mmPages(CAlbumData& album)
{
    album.m_singlePage = 0;
    album.m_binding = 3;
    // Two pages side by side are 400 x 200 mm, like the wide album's page, so the spread is 800 x
    // 400 units with the fold at 400.
    album.m_pageWidth = 200;
    album.m_pageHeight = 200;
    album.m_softCoverAllowance = 0;
    album.m_hardCoverWidening = 0;
    album.SetPageCount(20);
}

struct FoldCase {
    int slot;
    int crossPage;
    bool cutAtFold;
};

class FoldClip : public testing::TestWithParam<FoldCase> {};

// A left-page photo across the fold of a spread edited a page at a time.
TEST_P(FoldClip, ElementsKeepToTheirPage)
{
    const FoldCase& fc = GetParam();
    ResetEnvironment();
    QTemporaryDir dir;
    CAlbumData album;
    album.m_separatePages = 1;
    album.m_spineWidth = 0;
    MakeSpreadsOf200mmPages(album);
    CanvasController c;
    c.PlacePage(album, fc.slot, false);
    ASSERT_EQ(c.AlbumParam().m_spreadRect, (IntRect{0, 0, 800, 400}));
    c.SetCrossPageEditing(fc.crossPage);
    // Runs from 350 to 450: pixel 390 is on the left page and must be drawn in each case, pixel
    // 410 lies past the fold and tells whether the photo was cut.
    c.AppendElement(RedPhoto(dir.path(), 350, 100, 100, 100));
    c.SetDrawingOrder({0});
    c.RenderPage(0, 0, 1, 0);
    EXPECT_TRUE(IsRed(c.PageBitmap().pixel(390, 150)));
    EXPECT_EQ(IsWhite(c.PageBitmap().pixel(410, 150)), fc.cutAtFold);
    const QImage out = c.RenderPageBitmap(800, 400, 0, 0, 0);
    EXPECT_EQ(IsWhite(out.pixel(410, 150)), fc.cutAtFold) << "the output clips as the canvas does";
}

// Slot 2 cuts at the fold unless cross-page editing is on; slot 0 does not cut even with it off.
INSTANTIATE_TEST_SUITE_P(Spreads, FoldClip,
                         testing::Values(FoldCase{2, 0, true}, FoldCase{2, 1, false}, FoldCase{0, 0, false}));

// A worker's canvas renders with the fly-page setting copied when it was
// made, while the window's setting changes.
TEST(PageRender, AWorkersCanvasKeepsTheFlyPageSettingItWasGiven)
{
    ResetEnvironment();
    QTemporaryDir dir;
    CAlbumData album;
    MakeSpreadsOf200mmPages(album);
    CanvasViewSettings settings = CanvasViewSettings::FromEnv();
    settings.allowFlyPageEdit = 0;
    CanvasController c;
    c.UseSettings(settings);
    c.PlacePage(album, 1, false);
    ASSERT_EQ(c.AlbumParam().m_pageKind, 3) << "the first inner spread holds its right page only";
    c.AppendElement(RedPhoto(dir.path(), 100, 100, 100, 100)); // where its left page would be
    c.SetDrawingOrder({0});
    const auto render = [&] { return c.RenderPageBitmap(800, 400, 1, 0, 0); };
    // The first render has Env() agree with the copied settings. The next one has it at 1, and a
    // render that read Env() would then differ.
    Env().m_allowFlyPageEdit = 0;
    const QImage expected = render();
    EXPECT_FALSE(IsRed(expected.pixel(150, 150)));
    // Row 300 is below the photo, which ends at 200, so what is not white there is the hatching.
    // Lines with gaps are expected, hence a minimum of 5 marks in 80 pixels.
    int marked = 0;
    for (int x = 10; x < 90; ++x)
        marked += !IsWhite(expected.pixel(x, 300));
    EXPECT_GE(marked, 5) << "the missing page is hatched";

    Env().m_allowFlyPageEdit = 1;
    EXPECT_EQ(render(), expected);
    std::atomic<bool> done{false};
    std::vector<QImage> results;
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            results.push_back(render());
        done = true;
    });
    for (int i = 0; !done; ++i)
        Env().m_allowFlyPageEdit = i % 2;
    worker.join();
    for (const QImage& result : results)
        EXPECT_EQ(result, expected);
}

TEST(PageRender, LeftOutMultipleSelectionAndKeptCaches)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    QTemporaryDir dir;
    f.Add(RedPhoto(dir.path(), 100, 100, 100, 100));
    c.SetSelected(0);
    // uint32_t(-1) stands for the element chosen with SetSelected, here 0. With 0 as its third
    // argument RenderPage leaves the selection out.
    c.SetMultiSelection({uint32_t(-1)});
    c.RenderPage(0, 0, 0, 0);
    EXPECT_TRUE(IsWhite(c.PageBitmap().pixel(150, 150))) << "a dragged selection is left out";
    c.RenderPage(0, 0, 1, 0);
    EXPECT_TRUE(IsRed(c.PageBitmap().pixel(150, 150)));
    // A QImage's cacheKey changes when its pixels are altered, so an equal key afterwards means
    // the output render did not touch the canvas's cached picture.
    const qint64 cached = c.Elements()[0]->CachedPicture().cacheKey();
    c.RenderPageBitmap(0, 0, 0, 1, 0);
    EXPECT_EQ(c.Elements()[0]->CachedPicture().cacheKey(), cached) << "output renders copies";
}

// A loop that moved on by a tile width cut to 0 would never reach the page's edge; the smallest
// step has to be one pixel.
TEST(PageRender, TinyTilesOfTheBasePictureStillEnd)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    QTemporaryDir dir;
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    const QString path = dir.path() + "/dot.png";
    ASSERT_TRUE(dot.save(path));
    canvastest::EditBasePicture(c, [&](CResImage& b) {
        b.m_name = platform::LocalPathToStored(path);
        b.m_sourceKind = kImageFromFile;
        b.m_mode = 0;
    });
    c.SetBasePicture(c.BasePicture(), 3);
    c.SetResolutionIndex(0); // a tile of 0.25 pixel steps one pixel
    c.RenderPage(0, 0, 1, 0);
    const QRgb p = c.PageBitmap().pixel(401, 201);
    EXPECT_GT(qBlue(p), 200);
    EXPECT_LT(qRed(p), 60);
}

TEST(PageRender, NotifiesPreviewAndSelectionKind)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementShape, 10, 10, 50, 50));
    c.SetSelected(0);
    c.SetMultiSelection({0});
    c.RenderPage(1, 0, 1, 1);
    // The 1125 message carries 100 twice, as 0x0064 in each half of its first number. The
    // comparison also fixes the order of the messages; the second call, with 0 as its first
    // argument, sends no 1124.
    EXPECT_EQ(f.host.messages, (std::vector<Message>{{"1124", 0, 1}, {"1130", 3, 0}, {"1125", 0x00640064, 0x10001}}));
    f.host.messages.clear();
    c.SetSelected(-1);
    c.RenderPage(0, 0, 1, 1);
    EXPECT_EQ(f.host.Deliver(), (std::vector<Message>{{"1130", 0, 0}, {"1125", 0x00640064, 0x10000}}));
}

} // namespace

namespace {

// Workers render pages through controllers of their own, at the same time,
// and get what one thread gets.
TEST(PageRender, PagesRenderOnSeveralThreadsAtOnce)
{
    ResetEnvironment();
    QTemporaryDir dir;
    auto album = WideAlbum();
    CCanvasUndo record;
    record.m_pageRect = IntRect{0, 0, 800, 400};
    record.m_pageWidth = 400;
    record.m_pageHeight = 200;
    record.m_elements.push_back(RedPhoto(dir.path(), 100, 100, 300, 200));
    record.m_elements.push_back(RedPhoto(dir.path(), 500, 50, 100, 300));
    record.m_drawOrder = {0, 1};
    auto render = [&] {
        // Each call makes its own controller and clones the record, so no two threads draw the
        // same element objects.
        CanvasController c(nullptr, nullptr);
        c.SetAlbum(album.get());
        c.LoadPage(ClonePageRecord(record));
        return c.RenderPageBitmap(400, 200, 0, 0, 0);
    };
    const QImage expected = render();
    ASSERT_TRUE(IsRed(expected.pixel(100, 100)));
    // Sized before the threads start: each worker writes to its own element, and growing the
    // vector would move them.
    std::vector<QImage> results(4);
    std::vector<std::thread> workers;
    for (QImage& result : results)
        workers.emplace_back([&] { result = render(); });
    for (std::thread& w : workers)
        w.join();
    for (const QImage& result : results)
        EXPECT_EQ(result, expected);
    EXPECT_EQ(Env().m_outputRendering, 0);
}

} // namespace

// Output leaves out the placeholders of empty titles, also where the
// renderer's helper threads render the elements.
TEST(PageRender, EmptyTitlesLeaveNoPlaceholderInOutput)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    const QRect frames[] = {QRect(100, 100, 200, 60), QRect(450, 220, 200, 60)};
    for (const QRect& r : frames) {
        auto title = std::make_unique<CArtfont>();
        title->m_cellKind = CArtfont::kTitleBoxCell;
        title->m_frameX = float(r.x());
        title->m_frameY = float(r.y());
        title->m_frameWidth = float(r.width());
        title->m_frameHeight = float(r.height());
        f.Add(std::move(title));
    }
    // Counts pixels that are not white, leaving out two at each side of the frame: for 100 to 299
    // it looks at 102 to 297.
    const auto marked = [&](const QImage& image, const QRect& r) {
        int n = 0;
        for (int y = r.top() + 2; y < r.bottom() - 1; ++y)
            for (int x = r.left() + 2; x < r.right() - 1; ++x)
                n += IsWhite(image.pixel(x, y)) ? 0 : 1;
        return n;
    };
    c.RenderPage(0, 0, 1, 0);
    const QImage out = c.RenderPageBitmap(800, 400, 0, 0, 0);
    ASSERT_EQ(out.size(), QSize(800, 400));
    for (const QRect& r : frames) {
        EXPECT_GT(marked(c.PageBitmap(), r), 0) << "the canvas shows the placeholder";
        EXPECT_EQ(marked(out, r), 0) << "output shows none";
    }
}

// An empty picture title keeps a dashed box on the canvas while it has no
// text and is not selected; output pages never show it.
TEST(PageRender, AnEmptyPictureTitleShowsADashedBoxOnTheCanvasOnly)
{
    // Gives pixels 120 to 139 of row 100, the title's top edge, as 20 characters with # for dark,
    // so a dashed line shows both signs.
    const auto topEdge = [](const QImage& image) {
        std::string marks;
        for (int x = 120; x < 140; ++x)
            marks += qGray(image.pixel(x, 100)) < 60 ? '#' : '.';
        return marks;
    };
    const std::string none(20, '.');
    CanvasFixture f;
    CanvasController& c = *f.controller;
    auto title = std::make_unique<CArtfont>();
    title->m_cellKind = CArtfont::kTitleBoxCell;
    title->m_frameX = 100;
    title->m_frameY = 100;
    title->m_frameWidth = 200;
    title->m_frameHeight = 60;
    CArtfont* t = title.get();
    f.Add(std::move(title));

    c.RenderPage(0, 0, 1, 0);
    const std::string dashed = topEdge(c.PageBitmap());
    EXPECT_NE(dashed.find('#'), std::string::npos) << dashed;
    EXPECT_NE(dashed.find('.'), std::string::npos) << "dashed, not solid: " << dashed;
    EXPECT_LT(qGray(c.PageBitmap().pixel(100, 130)), 60) << "the left side";
    EXPECT_EQ(topEdge(c.RenderPageBitmap(800, 400, 0, 0, 0)), none) << "not in output";
    {
        // Another thread's output render leaves the canvas's as it is.
        std::promise<void> holding, rendered;
        // held tells the main thread that the output scope is open, done keeps it open until the
        // canvas is drawn. rendered must be set before join, or both threads would wait for each
        // other.
        std::future<void> held = holding.get_future(), done = rendered.get_future();
        std::thread output([&] {
            const OutputRenderingScope scope;
            holding.set_value();
            done.wait();
        });
        held.wait();
        // Without a new render mark the canvas could show the picture from before the scope
        // opened, and the check would prove nothing.
        t->m_reRender = 1;
        c.RenderPage(0, 0, 1, 0);
        rendered.set_value();
        output.join();
        EXPECT_EQ(topEdge(c.PageBitmap()), dashed) << "while another thread renders output";
    }

    c.SetSelected(0);
    c.SetMultiSelection({uint32_t(-1)});
    c.RenderPage(0, 0, 1, 0);
    EXPECT_EQ(topEdge(c.PageBitmap()), none) << "a selected title shows its selection frame instead";

    c.SetSelected(-1);
    c.SetMultiSelection({});
    t->m_text = "A";
    t->m_reRender = 1;
    c.RenderPage(0, 0, 1, 0);
    EXPECT_EQ(topEdge(c.PageBitmap()), none) << "a title with text";
}
