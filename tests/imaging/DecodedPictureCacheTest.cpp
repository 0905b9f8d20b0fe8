/*
 * Checks the decoded picture cache from three sides: direct loads, whose decode, hit and byte
 * counters prove sharing and eviction; changes to storages and disk files, after which a held
 * picture must go or be decoded afresh; and page rendering, which goes through the process-wide
 * instance. The fixture gives each test a temporary storage and registers it as the document's
 * working storage, and the tests fill it with small encoded pictures before they load or render
 * them. The instance and its counters outlive a single test, so tests that count on them clear the
 * cache first or compare values taken before and after.
 */
#include "tests/document/AlbumFixtures.h"

#include "document/CurrentWorkingStorage.h"
#include "imaging/DecodedPictureCache.h"
#include "document/PageRenderer.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace doctest;

namespace {

// Owns the storage behind a test's pictures. The working storage is registered as a raw pointer,
// so it has to be unregistered before the owner lets go of it.
class DecodedPictureCacheTest : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so the bodies can use the
    // storage without checking it.
    void SetUp() override
    {
        storage = platform::NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        SetDocumentWorkingStorage(storage.get());
    }
    // Runs before the fixture's members are destroyed, so the registered pointer is cleared while
    // the storage still exists. Clearing it twice does no harm, which lets a test do it earlier
    // itself.
    void TearDown() override { SetDocumentWorkingStorage(nullptr); }

    // Creates the named stream, or replaces its content if the name is taken. The QFile is
    // destroyed on return, which flushes and closes it, so a load that follows sees the complete
    // bytes. The ASSERT only leaves this helper; the calling test goes on.
    void writeStream(const std::string& name, const QByteArray& bytes)
    {
        std::unique_ptr<QFile> stream = storage->CreateStream(name);
        ASSERT_TRUE(stream);
        stream->write(bytes);
    }
    // PNG is lossless, so tests can compare the decoded pixels with the colour exactly, which they
    // can't do with a JPEG.
    static QByteArray pngBytes(QColor colour, int width, int height)
    {
        return PictureBytes(colour, width, height, "PNG");
    }
    // A running total of the shared instance, not of one test: take it before and after a step and
    // compare the two.
    static uint64_t decodes() { return DecodedPictureCache::Instance().Statistics().decodes; }

    std::unique_ptr<platform::NamedStorage> storage;
};

} // namespace

// Four loads make two decodes and two hits: the first load at reduction 1 and the first at 2
// decode, and each repeat hits. Equal cache keys show that a repeat returns the same pixel data.
TEST_F(DecodedPictureCacheTest, JpegIsDecodedOncePerReductionStepAndShared)
{
    writeStream("p.jpg", JpegBytes(Qt::red, 64, 48));
    DecodedPictureCache cache;
    const auto first = cache.Load("p.jpg", kImageFromStorage, storage.get(), 1);
    const auto again = cache.Load("p.jpg", kImageFromStorage, storage.get(), 1);
    const auto half = cache.Load("p.jpg", kImageFromStorage, storage.get(), 2);
    const auto halfAgain = cache.Load("p.jpg", kImageFromStorage, storage.get(), 2);
    EXPECT_EQ(first.image.size(), QSize(64, 48));
    // Reduction 2 halves both sides, 64 x 48 to 32 x 24, while fullSize still reports the
    // unreduced picture.
    EXPECT_EQ(half.image.size(), QSize(32, 24));
    EXPECT_EQ(half.fullSize, QSize(64, 48));
    EXPECT_EQ(half.format, "jpeg");
    EXPECT_EQ(again.image.cacheKey(), first.image.cacheKey()); // shared, not copied
    EXPECT_EQ(halfAgain.image.cacheKey(), half.image.cacheKey());
    EXPECT_EQ(cache.Statistics().decodes, 2u);
    EXPECT_EQ(cache.Statistics().hits, 2u);
    // The two reductions are separate entries and both count; the hits add no bytes.
    EXPECT_EQ(cache.Bytes(), first.image.sizeInBytes() + half.image.sizeInBytes());
}

// For a PNG the reduction is no part of what tells entries apart: the load at 1 decodes, and those
// at 2, 4 and 8 get the same 40 x 20 picture. Callers must therefore not assume that the image has
// the reduced size.
TEST_F(DecodedPictureCacheTest, OtherFormatsAreHeldOnceWholeForEveryStep)
{
    writeStream("p.png", pngBytes(Qt::green, 40, 20));
    DecodedPictureCache cache;
    for (int reduction : {1, 2, 4, 8})
        EXPECT_EQ(cache.Load("p.png", kImageFromStorage, storage.get(), reduction).image.size(), QSize(40, 20));
    EXPECT_EQ(cache.Statistics().decodes, 1u);
}

TEST_F(DecodedPictureCacheTest, RewrittenStreamsAndReplacedFilesAreDecodedAgain)
{
    writeStream("p.png", pngBytes(Qt::red, 8, 8));
    // Uses the shared instance because the first half depends on the cache being told when a
    // stream is rewritten through the storage.
    DecodedPictureCache& cache = DecodedPictureCache::Instance();
    EXPECT_EQ(cache.Load("p.png", kImageFromStorage, storage.get(), 1).image.pixelColor(0, 0), QColor(Qt::red));
    // Rewritten through the storage: the cache is told.
    writeStream("p.png", pngBytes(Qt::blue, 8, 8));
    EXPECT_EQ(cache.Load("p.png", kImageFromStorage, storage.get(), 1).image.pixelColor(0, 0), QColor(Qt::blue));

    // Behind the storage's back, and a file on disk: the file's identity tells.
    DecodedPictureCache own;
    EXPECT_EQ(own.Load("p.png", kImageFromStorage, storage.get(), 1).image.pixelColor(0, 0), QColor(Qt::blue));
    // Writes straight to the stream's file, so the storage has no part in it. The new picture is 8
    // x 9 instead of 8 x 8 and so differs in more than its colour.
    WriteFile(storage->StreamFilePath("p.png"), pngBytes(Qt::yellow, 8, 9));
    EXPECT_EQ(own.Load("p.png", kImageFromStorage, storage.get(), 1).image.pixelColor(0, 0), QColor(Qt::yellow));

    QTemporaryDir dir;
    const QString path = dir.filePath("disk.png");
    WriteFile(path, pngBytes(Qt::red, 8, 8));
    const std::string stored = platform::LocalPathToStored(path);
    EXPECT_EQ(own.Load(stored, kImageFromFile, nullptr, 1).image.pixelColor(0, 0), QColor(Qt::red));
    // Removing the file first makes the green picture a new file under the old path rather than
    // the old file rewritten. Its dimensions are the same as before.
    QFile::remove(path);
    WriteFile(path, pngBytes(Qt::green, 8, 8));
    EXPECT_EQ(own.Load(stored, kImageFromFile, nullptr, 1).image.pixelColor(0, 0), QColor(Qt::green));
    QFile::remove(path);
    // The green picture was decoded a moment ago, yet with its file gone the load gives a null
    // image: an entry is not served once its file is missing.
    EXPECT_TRUE(own.Load(stored, kImageFromFile, nullptr, 1).image.isNull());
}

TEST_F(DecodedPictureCacheTest, DeletedStreamsAndReleasedStoragesLeaveTheCache)
{
    DecodedPictureCache& cache = DecodedPictureCache::Instance();
    // The byte counts below are absolute, so pictures that earlier tests left in the shared
    // instance have to go first.
    cache.Clear();
    writeStream("a.png", pngBytes(Qt::red, 8, 8));
    writeStream("b.png", pngBytes(Qt::red, 8, 8));
    cache.Load("a.png", kImageFromStorage, storage.get(), 1);
    cache.Load("b.png", kImageFromStorage, storage.get(), 1);
    // 8 x 8 pixels at four bytes each are 256 bytes, so the two pictures make 512 and deleting one
    // leaves 256.
    const int64_t one = 8 * 8 * 4;
    EXPECT_EQ(cache.Bytes(), 2 * one);
    ASSERT_TRUE(storage->DeleteStream("a.png"));
    EXPECT_EQ(cache.Bytes(), one);
    // The same name deleted in another storage leaves this one's picture.
    auto other = platform::NamedStorage::CreateTemporary();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->CreateStream("b.png"));
    // The stream made on the line before was a temporary, already destroyed and closed when the
    // delete runs. The count must stay at 256, so a deletion is matched by storage as well as by
    // name.
    ASSERT_TRUE(other->DeleteStream("b.png"));
    EXPECT_EQ(cache.Bytes(), one);
    // Held again after its storage had none left: still dropped when deleted.
    ASSERT_TRUE(storage->DeleteStream("b.png"));
    EXPECT_EQ(cache.Bytes(), 0);
    // The cache holds nothing of this storage at this point. Loading again must also restore
    // whatever makes a later deletion reach the cache.
    writeStream("a.png", pngBytes(Qt::red, 8, 8));
    cache.Load("a.png", kImageFromStorage, storage.get(), 1);
    EXPECT_EQ(cache.Bytes(), one);
    ASSERT_TRUE(storage->DeleteStream("a.png"));
    EXPECT_EQ(cache.Bytes(), 0);
    writeStream("a.png", pngBytes(Qt::red, 8, 8));
    cache.Load("a.png", kImageFromStorage, storage.get(), 1);
    // The registered pointer has to go before the storage it points to is destroyed. Destroying
    // the storage with a picture still held must then bring the byte count back to 0.
    SetDocumentWorkingStorage(nullptr);
    storage.reset();
    EXPECT_EQ(cache.Bytes(), 0);
}

// Order of use decides what goes, not order of loading: a and b fill the budget, a is touched
// again, and so c pushes out b although a was loaded first.
TEST_F(DecodedPictureCacheTest, BudgetDropsTheLeastRecentlyUsed)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        writeStream(name, pngBytes(Qt::red, 16, 16));
    const int64_t one = 16 * 16 * 4;
    // Each picture takes 16 x 16 x 4 = 1024 bytes, so the budget of 2048 holds exactly two of the
    // three.
    DecodedPictureCache cache(2 * one);
    auto load = [&](const char* name) { cache.Load(name, kImageFromStorage, storage.get(), 1); };
    load("a.png");
    load("b.png");
    load("a.png"); // a is now the most recent
    load("c.png"); // b goes
    EXPECT_EQ(cache.Bytes(), 2 * one);
    // The byte total can't tell which two pictures remain. The decode counter can: a and c must
    // leave it alone, and b must raise it by one.
    const uint64_t before = cache.Statistics().decodes;
    load("a.png");
    load("c.png");
    EXPECT_EQ(cache.Statistics().decodes, before);
    load("b.png");
    EXPECT_EQ(cache.Statistics().decodes, before + 1);
    // A lowered budget takes effect at once, without waiting for a load. At 512 bytes a picture of
    // 1024 can't be kept, so the load after it leaves the cache empty too.
    cache.SetBudget(one / 2); // nothing fits
    EXPECT_EQ(cache.Bytes(), 0);
    load("a.png");
    EXPECT_EQ(cache.Bytes(), 0);
}

// Four threads load six photos 50 times each from one cache. Each photo has its own colour, so a
// picture handed out under the wrong name shows in a single pixel.
TEST_F(DecodedPictureCacheTest, WorkersShareOnePicturePerPhoto)
{
    constexpr int kPhotos = 6;
    const QColor colours[kPhotos] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < kPhotos; ++i)
        writeStream("p" + std::to_string(i) + ".png", pngBytes(colours[i], 32, 32));
    // 6 x 32 x 32 x 4 = 24576 bytes hold all six photos, so no eviction can add decodes and spoil
    // the limit checked at the end.
    DecodedPictureCache cache(6 * 32 * 32 * 4);
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // The loop variable t is captured by value because it changes while the threads run. The
        // rest is shared by reference and stays alive until the joins below.
        workers.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Worker t starts at photo t, so the workers begin on different photos and then
                // walk the same ring of six.
                const int i = (round + t) % kPhotos;
                const auto p = cache.Load("p" + std::to_string(i) + ".png", kImageFromStorage, storage.get(), 1);
                if (p.image.pixelColor(5, 5) != colours[i])
                    ++wrong;
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(wrong.load(), 0);
    // Two workers may miss the same photo at the same moment and both decode it, so the count
    // isn't pinned to 6. A worker's later rounds must hit, which gives the limit of 4 x 6 = 24.
    EXPECT_LE(cache.Statistics().decodes, uint64_t(4 * kPhotos)); // at most one per worker and photo
}

// Transparency is applied after decoding, so changing it needs a new render but no new decode. The
// counter is read after the first render, which has already put the photo in the cache.
TEST_F(DecodedPictureCacheTest, ReRenderAfterAStyleChangeDecodesNothing)
{
    writeStream("p.jpg", JpegBytes(Qt::red, 64, 48));
    auto element = Photo("p.jpg", kImageFromStorage);
    element->m_pixelWidth = 64;
    element->m_pixelHeight = 48;
    element->m_reRender = 1;
    ASSERT_TRUE(element->Render(0, 0, 0, 0, 1.0f, nullptr, 0));
    const uint64_t before = decodes();
    element->m_transparency = 50;
    // Marks the element's picture as due again; the changed transparency is then taken up by the
    // next Render.
    element->m_reRender = 1;
    const QImage* faded = element->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(faded);
    EXPECT_LT(qAlpha(faded->pixel(80, 60)), 255);
    EXPECT_EQ(decodes(), before);

    // A clone shares the cached picture instead of copying it.
    const std::unique_ptr<CRendImage> clone = element->Clone();
    EXPECT_EQ(clone->CachedPicture().cacheKey(), element->CachedPicture().cacheKey());
}

// A picture rendered at zoom 1 serves smaller zooms but not larger ones, where it would have to be
// enlarged. Drawing the fitted page must neither decode nor replace the element's own picture.
TEST_F(DecodedPictureCacheTest, FittedPageDrawsCachedPicturesMadeAtItsZoomOrLarger)
{
    writeStream("p.jpg", JpegBytes(Qt::red, 64, 48));
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_elements.push_back(Photo("p.jpg", kImageFromStorage));
    // The draw order holds indices into m_elements, so it must grow along with that list.
    page.m_drawOrder = {0};
    CRendImage& element = *page.m_elements[0];
    element.m_pixelWidth = 64;
    element.m_pixelHeight = 48;
    QImage canvas(400, 300, QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        element.Draw(painter, 1.0f, nullptr, 1, 0); // the canvas's render at zoom 1
    }
    const qint64 cached = element.CachedPicture().cacheKey();
    ASSERT_TRUE(element.HasCachedPictureFor(0.5f));
    EXPECT_FALSE(element.HasCachedPictureFor(2.0f));

    const uint64_t before = decodes();
    QImage thumbnail(200, 200, QImage::Format_RGB32);
    thumbnail.fill(Qt::black);
    {
        QPainter painter(&thumbnail);
        // The 400 x 300 page fits into 200 x 200 at scale 0.5 and becomes 200 x 150, centred with
        // a band of (200 - 150) / 2 = 25 pixels above and below.
        PageRenderer::DrawFitted(page, painter, QRectF(0, 0, 200, 200));
    }
    EXPECT_EQ(decodes(), before);
    EXPECT_EQ(element.CachedPicture().cacheKey(), cached);
    // The frame (20, 30) 160 x 120 at half size below a 25-pixel band.
    const QColor inside = thumbnail.pixelColor(50, 70);
    // The frame lands at (10, 40) and is 80 x 60, so (50, 70) is its centre. JPEG shifts colours a
    // little, hence limits instead of equality. The point (5, 100) is on the page but left of the
    // frame, so it is white.
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_EQ(thumbnail.pixelColor(5, 100), QColor(Qt::white));

    // Changed since its render: the page draws a fresh copy, and the
    // element keeps its picture for the canvas to replace.
    element.m_transparency = 100;
    element.m_reRender = 1;
    EXPECT_FALSE(element.HasCachedPictureFor(0.5f));
    thumbnail.fill(Qt::black);
    {
        QPainter painter(&thumbnail);
        PageRenderer::DrawFitted(page, painter, QRectF(0, 0, 200, 200));
    }
    EXPECT_EQ(thumbnail.pixelColor(50, 70), QColor(Qt::white));
    EXPECT_EQ(element.CachedPicture().cacheKey(), cached);
}

// A page shown on screen renders its photos due for a picture on several
// threads first: each photo is decoded once and the page is the one drawn
// from the same pictures made one after another.
TEST_F(DecodedPictureCacheTest, ScreenPageRendersItsDuePhotosOnceAndAsDrawnOneByOne)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        writeStream(name, JpegBytes(colours[i], 64, 48));
        auto photo = Photo(name, kImageFromStorage);
        photo->m_pixelWidth = 64;
        photo->m_pixelHeight = 48;
        // Frames start at 10, 100, 190 and 280 and are 80 wide, so they don't overlap and the last
        // ends at 360 on the 400-wide page.
        photo->m_frameX = 10.0f + 90 * i;
        photo->m_frameWidth = 80;
        photo->m_frameHeight = 60;
        // Transparencies of 0, 20, 40 and 60 make the photos differ in style as well as colour, so
        // a mix-up between threads would change the page.
        photo->m_transparency = 20 * i;
        photo->m_reRender = 1;
        page.m_elements.push_back(std::move(photo));
        page.m_drawOrder.push_back(uint32_t(i));
    }
    // With the cache empty, each of the four photos has to be decoded, which makes the difference
    // of exactly 4 below meaningful.
    DecodedPictureCache::Instance().Clear();
    const uint64_t before = decodes();
    ScreenRenderOptions options;
    options.zoom = 1.5f;
    PageContent content = PageContentOf(page, nullptr);
    const QImage shown = PageRenderer::RenderPage(content, options);
    EXPECT_EQ(decodes() - before, 4u);
    for (const auto& e : page.m_elements)
        EXPECT_EQ(e->m_reRender, 0);

    for (const auto& e : page.m_elements) {
        // Renders the photos again one at a time on this thread, at the zoom the page used, so
        // that the second page is put together from pictures made in sequence.
        e->m_reRender = 1;
        ASSERT_TRUE(e->Render(0, 0, 0, 0, options.zoom, nullptr, 0));
    }
    PageContent again = PageContentOf(page, nullptr);
    EXPECT_EQ(PageRenderer::RenderPage(again, options), shown);
}

// Output pages decode their photos at print size once each: they take a
// picture held already but keep none they decode, on any of their threads.
TEST_F(DecodedPictureCacheTest, OutputPagesFindHeldPicturesAndKeepNoneOfTheirOwn)
{
    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    // The page's own width and height equal the pixel size asked for below, so one page unit is
    // one output pixel.
    page.m_pageWidth = 400;
    page.m_pageHeight = 300;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "o" + std::to_string(i) + ".jpg";
        writeStream(name, JpegBytes(QColor::fromHsv(60 * i, 200, 200), 64, 48));
        auto photo = Photo(name, kImageFromStorage);
        photo->m_pixelWidth = 64;
        photo->m_pixelHeight = 48;
        photo->m_frameX = 10.0f + 90 * i;
        photo->m_frameWidth = 80;
        photo->m_frameHeight = 60;
        page.m_elements.push_back(std::move(photo));
        page.m_drawOrder.push_back(uint32_t(i));
    }
    DecodedPictureCache& cache = DecodedPictureCache::Instance();
    cache.Clear();
    // At 400 x 300 pixels an 80-unit frame gets 80 pixels of the 64: whole.
    OutputRenderOptions options;
    options.width = 400;
    options.height = 300;
    const auto render = [&] {
        PageContent content = PageContentOf(page, nullptr);
        return PageRenderer::RenderPageBitmap(content, options);
    };
    // Each render of the four photos must add four decodes, 4 and then 8, because the first one
    // leaves nothing behind to find.
    const uint64_t before = decodes();
    const QImage first = render();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(decodes() - before, 4u);
    EXPECT_EQ(cache.Bytes(), 0) << "nothing kept";
    EXPECT_EQ(render(), first);
    EXPECT_EQ(decodes() - before, 8u) << "decoded again";

    // Held by the canvas before: found, not decoded.
    ASSERT_FALSE(cache.Load("o2.jpg", kImageFromStorage, storage.get(), 1).image.isNull());
    // The load just before asked for reduction 1, the size these frames need, so the render can
    // use it. The counter is read after that load: the remaining three photos are decoded and the
    // held bytes don't change.
    const int64_t held = cache.Bytes();
    const uint64_t beforeHeld = decodes();
    EXPECT_EQ(render(), first);
    EXPECT_EQ(decodes() - beforeHeld, 3u);
    EXPECT_EQ(cache.Bytes(), held);
    {
        // The object works by scope: the state is active from its construction to the end of this
        // block.
        const DecodedPictureCache::NotKeptHere notKept;
        EXPECT_TRUE(DecodedPictureCache::NotKeptHere::Active());
    }
    EXPECT_FALSE(DecodedPictureCache::NotKeptHere::Active());
    // Outside an output page, pictures are kept again.
    cache.Load("o3.jpg", kImageFromStorage, storage.get(), 1);
    // The renders above decoded o3 without keeping it, so this ordinary load adds its bytes to
    // those held for o2.
    EXPECT_GT(cache.Bytes(), held);
}

// A std::string can carry a NUL in its middle, where a C string would end. The full stored name
// has to count, or the load would quietly open a different file from the one named.
TEST_F(DecodedPictureCacheTest, AStoredFileNameWithANulNamesNoFile)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("p.jpg");
    WriteFile(photo, JpegBytes(Qt::red, 16, 16));
    const std::string stored = platform::LocalPathToStored(photo);
    DecodedPictureCache cache;
    // Proves that the plain name loads, so the null image expected next comes from the NUL and
    // what follows it, not from a bad path.
    ASSERT_FALSE(cache.Load(stored, kImageFromFile, nullptr, 1).image.isNull());
    // Up to the NUL it names the photo; the whole name names nothing.
    EXPECT_TRUE(cache.Load(stored + std::string(1, '\0') + ".png", kImageFromFile, nullptr, 1).image.isNull());
}
