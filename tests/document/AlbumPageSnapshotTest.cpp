/*
 * Renders album pages from a snapshot of the album and checks single pixels, then checks the
 * helper that makes such pages on several threads. MakeSpreadAlbum puts the same red photo in each
 * slot, so a red or white pixel tells whether a half of the spread is drawn. The snapshot keeps
 * the pages as they were when it was made, which lets ProduceInOrder call RenderSlot for several
 * slots at once. The last two tests drive ProduceInOrder and PagesInFlight with plain numbers,
 * without an album.
 */
#include "AlbumFixtures.h"

#include "document/AlbumPageSnapshot.h"
#include "document/SlotsInOrder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace doctest;

namespace {

// A spread album (hard shell binding 2, four pages: slots 0..3) whose every
// slot holds one red photo covering the whole 400 x 300 spread.
void MakeSpreadAlbum(CFolvexDoc& doc)
{
    doc.GetWorkingStorage()->CreateStream("r.jpg")->write(JpegBytes(Qt::red, 40, 30));
    CAlbumData& album = *doc.GetAlbum();
    album.m_singlePage = 0;
    album.m_binding = 2;
    album.m_pageWidth = 100.0f;
    album.m_pageHeight = 150.0f;
    album.m_resolutionX = album.m_resolutionY = 127.0f; // five pixels a millimetre
    album.m_pageCount = 4;
    // Sizes the table from the page count and page kind set above, 4 / 2 + 2 = 4 slots, so it must
    // come after them and before the loop.
    album.ResetPages();
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        auto photo = Photo("r.jpg", kImageFromStorage);
        photo->m_frameX = photo->m_frameY = 0;
        photo->m_frameWidth = photo->m_photoWidth = photo->m_cropWidth = photo->m_fitWidth = 400;
        photo->m_frameHeight = photo->m_photoHeight = photo->m_cropHeight = photo->m_fitHeight = 300;
        photo->m_pixelWidth = 40;
        photo->m_pixelHeight = 30;
        PutPage(album, slot, std::move(photo));
    }
}

// The limits leave room for JPEG loss; an even blend of red and white passes neither this nor
// IsWhite.
bool IsRed(QColor c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

bool IsWhite(QColor c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

} // namespace

TEST(AlbumPageSnapshot, RendersEachSlotLaidOutAsTheCanvasLaysItOut)
{
    CFolvexDoc doc;
    MakeSpreadAlbum(doc);
    Env().m_allowFlyPageEdit = 0;
    const AlbumPageSnapshot snapshot(*doc.GetAlbum());
    ASSERT_EQ(snapshot.SlotCount(), 4);

    // The cover spread: two pages, the spine and two widenings of 16 mm.
    EXPECT_EQ(snapshot.AlbumPixelSize(0), QSize(5 * (2 * 100 + 10 + 32), 5 * (150 + 32)));
    // An inner spread has no spine or widening: 2 * 100 mm by 150 mm at five pixels a millimetre.
    EXPECT_EQ(snapshot.AlbumPixelSize(1), QSize(1000, 750));
    const QImage cover = snapshot.RenderSlot(0);
    ASSERT_EQ(cover.size(), QSize(1210, 910));
    EXPECT_TRUE(IsRed(cover.pixelColor(100, 450)));
    EXPECT_TRUE(IsRed(cover.pixelColor(1100, 450)));

    // The first inner spread of a bound album holds only its right page, the
    // last only its left page.
    const struct {
        int slot;
        bool leftRed, rightRed;
    } cases[] = {{1, false, true}, {2, true, true}, {3, true, false}};
    for (const auto& c : cases) {
        // 100 x 75 keeps the 4:3 shape of the inner spread, so column 20 samples the left page and
        // column 80 the right one.
        const QImage page = snapshot.RenderSlot(c.slot, QSize(100, 75));
        ASSERT_EQ(page.size(), QSize(100, 75)) << c.slot;
        EXPECT_EQ(IsRed(page.pixelColor(20, 37)), c.leftRed) << c.slot;
        EXPECT_EQ(IsWhite(page.pixelColor(20, 37)), !c.leftRed) << c.slot;
        EXPECT_EQ(IsRed(page.pixelColor(80, 37)), c.rightRed) << c.slot;
    }
    EXPECT_TRUE(snapshot.RenderSlot(4).isNull());
    EXPECT_TRUE(snapshot.RenderSlot(-1).isNull());
}

TEST(AlbumPageSnapshot, KeepsThePagesAsTheyWereWhenTaken)
{
    CFolvexDoc doc;
    MakeSpreadAlbum(doc);
    CAlbumData& album = *doc.GetAlbum();
    const AlbumPageSnapshot snapshot(album);
    // The user interface goes on with its own pages.
    album.GetCurrentPage(2)->m_elements[0]->m_disabled = 1;
    // Puts a ring with no current page in the slot, so the album no longer has the photo that the
    // snapshot still has to draw.
    album.SetPageSlot(3, CAlbumData::MakeRing());
    EXPECT_TRUE(IsRed(snapshot.RenderSlot(2, QSize(100, 75)).pixelColor(50, 37)));
    EXPECT_TRUE(IsRed(snapshot.RenderSlot(3, QSize(100, 75)).pixelColor(20, 37)));
    // A slot never edited is a blank page of its spread, as the canvas shows it.
    const AlbumPageSnapshot later(album);
    const QImage blank = later.RenderSlot(3);
    ASSERT_EQ(blank.size(), later.AlbumPixelSize(3));
    EXPECT_TRUE(IsWhite(blank.pixelColor(100, 375)));
    EXPECT_TRUE(IsWhite(blank.pixelColor(900, 375)));
}

TEST(AlbumPageSnapshot, SlotsRenderSideBySideAndArriveInOrder)
{
    CFolvexDoc doc;
    MakeSpreadAlbum(doc);
    const AlbumPageSnapshot snapshot(*doc.GetAlbum());
    std::atomic<bool> keepGoing{true};
    std::vector<int> order;
    std::vector<QSize> sizes;
    // Three pages may be under way at once. The width 60 + slot marks each page as belonging to
    // its slot. The consumer appends without a lock, which needs its calls not to overlap.
    const bool complete = ProduceInOrder<QImage>(
        snapshot.SlotCount(), 3, [&](int slot) { return snapshot.RenderSlot(slot, QSize(60 + slot, 40)); },
        [&](int slot, QImage&& page) {
            order.push_back(slot);
            sizes.push_back(page.size());
            return true;
        },
        keepGoing);
    EXPECT_TRUE(complete);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(sizes, (std::vector<QSize>{{60, 40}, {61, 40}, {62, 40}, {63, 40}}));
}

// Counts items under way and items alive, meaning begun but not yet consumed. The sleep of (count
// - i) % 4 ms upsets the finishing order: of 20 items, item 1 sleeps 3 ms and item 3 only 1 ms.
TEST(ProduceInOrder, HoldsNoMoreThanInFlightItemsAndStopsWhenTold)
{
    struct Case {
        int count, inFlight, waiting, refuseAt, cancelAt;
        bool complete;
        // The exact number of consumed items, or an upper bound where cancelAt is set. A refused
        // item counts, as the consumer already has it: refuseAt 5 gives 6.
        int consumed;
    } cases[] = {
        {20, 4, 0, -1, -1, true, 20}, // all, in order
        {20, 1, 0, -1, -1, true, 20}, // one at a time
        {20, 4, 0, 5, -1, false, 6},  // the consumer refuses item 5
        {20, 4, 0, -1, 7, false, 7},  // cancelled while item 7 runs: at most 0..6
        {0, 4, 0, -1, -1, true, 0},
        {20, 3, 5, -1, -1, true, 20}, // finished items wait beside those under way
        {20, 3, 5, 5, -1, false, 6},
    };
    for (const Case& c : cases) {
        std::atomic<bool> keepGoing{true};
        std::mutex mutex;
        int alive = 0, mostAlive = 0, underWay = 0, mostUnderWay = 0, produced = 0;
        std::vector<int> order;
        const bool complete = ProduceInOrder<int>(
            c.count, c.inFlight,
            [&](int i) {
                {
                    std::lock_guard lock(mutex);
                    mostAlive = std::max(mostAlive, ++alive);
                    mostUnderWay = std::max(mostUnderWay, ++underWay);
                    ++produced;
                }
                // Later items finish first.
                std::this_thread::sleep_for(std::chrono::milliseconds((c.count - i) % 4));
                // The flag is cleared before the item is handed back, so the item itself must not
                // reach the consumer.
                if (i == c.cancelAt)
                    keepGoing = false;
                std::lock_guard lock(mutex);
                --underWay;
                return i * 10;
            },
            [&](int i, int&& v) {
                EXPECT_EQ(v, i * 10);
                order.push_back(i);
                std::lock_guard lock(mutex);
                --alive;
                return i != c.refuseAt;
            },
            keepGoing, c.waiting);
        // The workers have to be finished by now, since the counters are read from here on without
        // the lock.
        EXPECT_EQ(complete, c.complete) << c.count << " " << c.refuseAt << " " << c.cancelAt;
        if (c.cancelAt >= 0) {
            EXPECT_LE(int(order.size()), c.consumed);
        } else {
            EXPECT_EQ(int(order.size()), c.consumed) << c.refuseAt;
        }
        for (int i = 0; i < int(order.size()); ++i)
            EXPECT_EQ(order[size_t(i)], i);
        EXPECT_LE(mostUnderWay, c.inFlight);
        EXPECT_LE(mostAlive, c.inFlight + c.waiting);
        if (c.refuseAt >= 0) {
            // With item 5 refused, four in flight and none waiting, at most 5 + 1 + 4 = 10 of the
            // 20 items may have been started.
            EXPECT_LE(produced, c.refuseAt + 1 + c.inFlight + c.waiting);
        }
    }
}

TEST(ProduceInOrder, PagesInFlightFollowMemory)
{
    // 192 MiB / 64 MiB a page = 3 pages. The second argument caps the quotient, so 192 becomes 16
    // in the next line, and a page larger than the budget still gives 1.
    EXPECT_EQ(PagesInFlight(int64_t(64) << 20, 16, int64_t(192) << 20), 3);
    EXPECT_EQ(PagesInFlight(int64_t(1) << 20, 16, int64_t(192) << 20), 16);
    EXPECT_EQ(PagesInFlight(int64_t(1) << 30, 16, int64_t(192) << 20), 1);
    EXPECT_EQ(PagesInFlight(0, 8), 8);
    // What every page shares is taken from the budget first.
    EXPECT_EQ(PagesInFlight(int64_t(32) << 20, 16, int64_t(192) << 20, int64_t(64) << 20), 4);
    // The shared 256 MiB exceed the budget, and one page is still allowed; in the line above, (192
    // - 64) / 32 = 4.
    EXPECT_EQ(PagesInFlight(int64_t(32) << 20, 16, int64_t(192) << 20, int64_t(256) << 20), 1);
}
