/*
 * Pins down when PictureBufferPool reuses a buffer, when a buffer comes back and how many idle
 * bytes it keeps. The tests watch two things: the address of a picture's pixels, which shows
 * reuse, and KeptBytes, which counts idle buffers and not those in use. A buffer returns when the
 * last QImage sharing it goes, so the inner scopes and the resize calls on vectors are what drive
 * the pool. Most sums rest on one size: 1000 x 600 pixels of 4 bytes are 2,400,000 bytes.
 */
#include "imaging/PictureBufferPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(PictureBufferPool, AReturnedBufferIsHandedOutAgainForAboutTheSameSize)
{
    PictureBufferPool pool;
    const uchar* first = nullptr;
    {
        QImage a = pool.NewImage(1000, 600, QImage::Format_ARGB32);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.bytesPerLine(), 4000);
        EXPECT_EQ(a.format(), QImage::Format_ARGB32);
        a.fill(0xFF102030);
        EXPECT_EQ(a.pixel(999, 599), 0xFF102030u);
        // Kept only to compare addresses later; it is not read through once the picture is gone.
        // constBits doesn't detach, so it gives the address of the shared pixels.
        first = a.constBits();
        EXPECT_EQ(pool.KeptBytes(), 0);
    }
    EXPECT_GE(pool.KeptBytes(), 2400000);
    // Each picture dies at the end of its pass, so the buffer is back for the next one. 400 rows
    // need 1,600,000 of its 2,400,000 bytes and still get it.
    for (const int rows : {590, 400}) {
        const QImage smaller = pool.NewImage(1000, rows, QImage::Format_RGB32);
        EXPECT_EQ(smaller.constBits(), first) << rows;
        EXPECT_EQ(smaller.size(), QSize(1000, rows));
    }
    {
        const QImage half = pool.NewImage(1000, 300, QImage::Format_RGB32);
        EXPECT_NE(half.constBits(), first) << "a buffer twice the size stays for its own size";
    }
    const QImage small = pool.NewImage(100, 100, QImage::Format_ARGB32);
    EXPECT_EQ(small.size(), QSize(100, 100)) << "small pictures are plain ones";
    EXPECT_TRUE(pool.NewImage(0, 10, QImage::Format_ARGB32).isNull());
}

TEST(PictureBufferPool, TheBufferComesBackWithTheLastCopyAndCopiesDetach)
{
    PictureBufferPool pool;
    QImage a = pool.NewImage(800, 500, QImage::Format_ARGB32_Premultiplied);
    a.fill(0xFFFF0000);
    QImage b = a;
    a = QImage();
    EXPECT_EQ(pool.KeptBytes(), 0) << "a copy still holds it";
    QImage c = b;
    // Filling detaches c into pixels of its own, which leaves b as the last holder of the pool's
    // buffer.
    c.fill(0xFF0000FF);
    EXPECT_EQ(b.pixel(3, 3), 0xFFFF0000u) << "writing on a copy leaves the other as it was";
    EXPECT_NE(c.constBits(), b.constBits());
    b = QImage();
    EXPECT_GT(pool.KeptBytes(), 0);
}

// Kept: up to the budget, or while more is out, as much as is out.
TEST(PictureBufferPool, KeepsNoMoreThanItsBudgetOrWhatIsOut)
{
    // 5 << 20 is 5,242,880 bytes: room for two of these buffers, not for three.
    PictureBufferPool pool(5 << 20);
    {
        std::vector<QImage> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(pool.NewImage(1000, 600, QImage::Format_ARGB32));
    }
    EXPECT_GT(pool.KeptBytes(), 0);
    EXPECT_LE(pool.KeptBytes(), 5 << 20);
    pool.SetKeepBytes(0);
    EXPECT_EQ(pool.KeptBytes(), 0);

    // The budget is 0 from here on, so whatever is kept is kept only because other pictures are
    // still out.
    std::vector<QImage> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(pool.NewImage(1000, 600, QImage::Format_ARGB32));
    out.resize(3);
    EXPECT_GE(pool.KeptBytes(), 3 * 2400000) << "three out: three kept";
    out.resize(1);
    EXPECT_GE(pool.KeptBytes(), 2400000);
    EXPECT_LE(pool.KeptBytes(), 2 * 2400000 + 1024);
    out.clear();
    EXPECT_EQ(pool.KeptBytes(), 0);
}

// Pictures of a new size while others came back: the process never holds
// more than was out at once, however large the budget for idle buffers.
TEST(PictureBufferPool, KeptAndOutTogetherStayWithinTheMostOutAtOnce)
{
    // The same bounds must hold with no budget and with the default one.
    for (const int64_t budget : {int64_t(0), PictureBufferPool::kDefaultKeepBytes}) {
        PictureBufferPool pool(budget);
        std::vector<QImage> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(pool.NewImage(1000, 600, QImage::Format_ARGB32));
        out.resize(2);
        EXPECT_GE(pool.KeptBytes(), 2 * 2400000) << "two of four out: two kept for the next pictures; " << budget;
        // Twice the size: no kept buffer fits.
        for (int i = 0; i < 2; ++i)
            out.push_back(pool.NewImage(1000, 1200, QImage::Format_ARGB32));
        EXPECT_EQ(pool.KeptBytes(), 0) << "more is out now than ever: nothing more is kept; " << budget;
        // Drops one large picture: 9,600,000 bytes stay out, and keeping its 4,800,000 just
        // reaches the peak of 14,400,000.
        out.resize(3);
        EXPECT_GE(pool.KeptBytes(), 4800000) << budget;
        EXPECT_LE(pool.KeptBytes(), 4800000 + 4096) << budget;
    }
}

// Pictures made, written, checked and dropped on many threads at once: no
// buffer is ever handed to two pictures.
TEST(PictureBufferPool, PicturesComeAndGoOnManyThreads)
{
    PictureBufferPool pool(16 << 20);
    std::atomic<int> damaged{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                // Widths of 600, 640 and 680 are closer to each other than the 400 and 600 rows
                // that share a buffer in the first test, so buffers can pass between sizes.
                QImage image = pool.NewImage(600 + 40 * (i % 3), 500, QImage::Format_ARGB32);
                // The colour names the thread and the pass. If two pictures shared a buffer, one
                // would find the other's colour after the yield.
                const QRgb mine = qRgba(t, i, 7, 255);
                image.fill(mine);
                std::this_thread::yield();
                if (image.pixel(image.width() - 1, 499) != mine || image.pixel(0, 0) != mine)
                    ++damaged;
            }
        });
    }
    // Joining comes first: the threads use the pool and the counter by reference, and the checks
    // below need all pictures returned.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_LE(pool.KeptBytes(), 16 << 20);
}
