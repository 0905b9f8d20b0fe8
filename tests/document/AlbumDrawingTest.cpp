/*
 * Draws spread outlines and book previews onto white in-memory images and checks hatching, lines
 * and the middle shadow by reading pixels. A test fills a CAlbumData, for previews also a
 * CAlbumParam with the spread's geometry, and reads the image after its painter has ended. The
 * environment is shared between tests, so the fixture resets it on both sides of each one.
 */
#include "document/AlbumDrawing.h"
#include "document/CAlbumData.h"
#include "document/CAlbumParam.h"
#include "document/CEnvParam.h"
#include "platform/NamedStorage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class AlbumDrawingTest : public testing::Test {
protected:
    // Previews record stream names in the environment and heed its fly page switch, so leftovers
    // would change the next test's result.
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }

    static QImage Canvas(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    }
    // Counts the pixels that are not opaque white, the colour Canvas fills with; x1 and y1
    // themselves are left out.
    static int Marked(const QImage& image, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += image.pixel(x, y) != 0xFFFFFFFFu;
        return n;
    }
};

} // namespace

TEST_F(AlbumDrawingTest, SpreadOutlineHatchesTheHalfWithoutAPage)
{
    CAlbumData album; // 210 x 290 double pages: a 420 x 290 spread
    album.m_binding = 3;
    // One pixel wider than the 420 x 290 spread on each side, so the frame starts at x = 1 and the
    // centre line falls at 1 + 210 = 211.
    QImage image = Canvas(422, 292);
    {
        QPainter p(&image);
        DrawSpreadOutline(p, album, 1, 0, 0, 422, 292, false);
    }
    // The sampled area stays clear of the frame and the centre line, so just the hatching is
    // counted.
    EXPECT_GT(Marked(image, 20, 20, 200, 270), 1000) << "left half hatched";
    EXPECT_EQ(Marked(image, 220, 20, 400, 270), 0);
    EXPECT_EQ(image.pixel(211, 100), 0xFF646464u) << "centre line";
    EXPECT_EQ(image.pixel(1, 100), 0xFF646464u) << "frame";

    image = Canvas(422, 292);
    {
        QPainter p(&image);
        DrawSpreadOutline(p, album, 1000, 0, 0, 422, 292, false);
    }
    EXPECT_EQ(Marked(image, 20, 20, 200, 270), 0);
    EXPECT_GT(Marked(image, 220, 20, 400, 270), 1000);

    // Butterfly binding and editable fly pages leave both halves clear.
    for (int binding : {1, 3}) {
        album.m_binding = binding;
        image = Canvas(422, 292);
        QPainter p(&image);
        // The last argument is true for binding 3 alone, so the loop tries binding 1 without fly
        // page editing and binding 3 with it.
        DrawSpreadOutline(p, album, 1, 0, 0, 422, 292, binding == 3);
        p.end();
        EXPECT_EQ(Marked(image, 20, 20, 200, 270), 0) << binding;
        EXPECT_EQ(image.pixel(211, 100), 0xFF646464u);
    }

    album.m_singlePage = 1;
    image = Canvas(422, 292);
    {
        QPainter p(&image);
        DrawSpreadOutline(p, album, 1, 0, 0, 422, 292, false);
    }
    // Single pages: a 210 x 290 frame in the middle, nothing inside it.
    EXPECT_EQ(image.pixel(106, 100), 0xFF646464u);
    EXPECT_EQ(image.pixel(316, 100), 0xFF646464u);
    EXPECT_EQ(Marked(image, 108, 3, 315, 289), 0);
}

TEST_F(AlbumDrawingTest, BookPreviewKeepsItsMiddleShadowInTheStorage)
{
    auto storage = platform::NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    CAlbumData album;
    album.m_binding = 3;
    CAlbumParam geometry;
    // Two pages of 210, a spine of 10 and an allowance of 3 on both sides make 436; the height is
    // 290 + 2 x 3 = 296.
    geometry.m_spreadRect = IntRect{0, 0, 436, 296};
    geometry.m_spreadWidth = 436;
    geometry.m_spreadHeight = 296;
    geometry.m_allowance = 3;
    geometry.m_spineWidth = 10;
    geometry.m_slotNumber = 4;

    QImage image = Canvas(500, 320);
    {
        QPainter p(&image);
        DrawBookPreview(p, 1, geometry, 0, 0, album, storage.get());
    }
    EXPECT_TRUE(storage->StreamExists("~midshadowimage.~png"));
    EXPECT_EQ(Env().m_streamNames, std::vector<std::string>{"~midshadowimage.~png"});
    // The middle of the spread is at 436 / 2 = 218.
    EXPECT_LT(qGray(image.pixel(218, 150)), 200) << "shadow down the middle";
    EXPECT_EQ(image.pixel(100, 150), 0xFFFFFFFFu) << "page area left alone";
    // The trim line lies inside the edge by the allowance of 3.
    EXPECT_EQ(image.pixel(3, 150), 0xFF969696u) << "trim line";
    EXPECT_EQ(image.pixel(435, 150), 0xFF969696u) << "outer line";

    // The stream is found again rather than made again...
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(0xFFFF0000);
    {
        // The stored shadow is replaced with plain red, so red in the middle of the next preview
        // proves that the stream was read. The block closes the stream before that.
        auto stream = storage->CreateStream("~midshadowimage.~png");
        ASSERT_TRUE(stream);
        ASSERT_TRUE(red.save(stream.get(), "PNG"));
    }
    image = Canvas(500, 320);
    {
        QPainter p(&image);
        DrawBookPreview(p, 1, geometry, 0, 0, album, storage.get());
    }
    EXPECT_EQ(image.pixel(218, 150), 0xFFFF0000u);
    // ...and made again when it cannot be opened.
    ASSERT_TRUE(storage->DeleteStream("~midshadowimage.~png"));
    image = Canvas(500, 320);
    {
        QPainter p(&image);
        DrawBookPreview(p, 1, geometry, 0, 0, album, storage.get());
    }
    EXPECT_TRUE(storage->StreamExists("~midshadowimage.~png"));
    EXPECT_LT(qGray(image.pixel(218, 150)), 200);
}

TEST_F(AlbumDrawingTest, BookPreviewOfTheCoverMarksSpineAndReservedArea)
{
    CAlbumData album;
    album.m_binding = 1;
    CAlbumParam geometry;
    geometry.m_spreadRect = IntRect{0, 0, 462, 322};
    // Here 2 x 210 + 10 + 2 x 16 = 462 across and 290 + 2 x 16 = 322 down.
    geometry.m_spreadWidth = 462;
    geometry.m_spreadHeight = 322;
    geometry.m_allowance = 16;
    geometry.m_spineWidth = 10;
    geometry.m_slotNumber = 0;
    geometry.m_reservedArea = IntRect{165, 286, 215, 306};

    QImage image = Canvas(470, 330);
    {
        QPainter p(&image);
        DrawBookPreview(p, 1, geometry, 0, 0, album, nullptr);
    }
    EXPECT_EQ(image.pixel(226, 100), 0xFF969696u) << "spine edge at (462 - 10) / 2";
    EXPECT_EQ(image.pixel(236, 100), 0xFF969696u) << "spine edge at (462 + 10) / 2";
    EXPECT_EQ(image.pixel(231, 100), 0xFFFFFFFFu) << "no centre line on the cover";
    EXPECT_GT(Marked(image, 166, 290, 225, 305), 50) << "reserved area hatched";

    // The geometry stays the same and just the slot changes from the cover to an inner spread,
    // whose centre line is at 462 / 2 = 231.
    geometry.m_slotNumber = 3;
    image = Canvas(470, 330);
    {
        QPainter p(&image);
        DrawBookPreview(p, 1, geometry, 0, 0, album, nullptr);
    }
    EXPECT_EQ(image.pixel(231, 100), 0xFF969696u) << "butterfly binding: the centre line";
}

TEST_F(AlbumDrawingTest, BookPreviewHatchesLockedFlyPages)
{
    CAlbumData album;
    album.m_binding = 3;
    CAlbumParam geometry;
    geometry.m_spreadRect = IntRect{0, 0, 420, 290};
    geometry.m_spreadWidth = 420;
    geometry.m_spreadHeight = 290;
    geometry.m_allowance = 3;
    struct Case {
        int slot;
        int allowFly;
        bool left;
        bool right;
    };
    // Slot 1 locks the left half and slot 1000 the right one; allowing the edit or taking an inner
    // slot such as 5 leaves both clear.
    const Case cases[] = {{1, 0, true, false}, {1000, 0, false, true}, {1, 1, false, false}, {5, 0, false, false}};
    for (const Case& c : cases) {
        geometry.m_slotNumber = c.slot;
        Env().m_allowFlyPageEdit = c.allowFly;
        QImage image = Canvas(430, 300);
        QPainter p(&image);
        DrawBookPreview(p, 1, geometry, 0, 0, album, nullptr);
        p.end();
        // Comparing the two truth values checks both ways: hatching where it is expected and none
        // where it is not.
        EXPECT_EQ(Marked(image, 20, 20, 180, 270) > 1000, c.left) << c.slot << " " << c.allowFly;
        EXPECT_EQ(Marked(image, 240, 20, 400, 270) > 1000, c.right) << c.slot << " " << c.allowFly;
    }
}

TEST_F(AlbumDrawingTest, MiddleShadowIsOurOwnPicture)
{
    const QImage picture = QImage::fromData(MiddleShadowPng(), "PNG");
    ASSERT_FALSE(picture.isNull());
    // Clear at its side and dark in its middle column, the picture can lie over a spread without
    // covering the pages.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(picture.pixel(picture.width() / 2, 0)), 80);
}
