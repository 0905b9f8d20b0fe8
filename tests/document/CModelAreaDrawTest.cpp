/*
 * Draws placeholder slots onto transparent canvases and judges the result by single pixels. A slot
 * is given in units of a 100 by 100 design page, which DrawModelArea fits into the target
 * rectangle. The rendered picture is kept in the slot between draws, so a test that changes a
 * drawn slot drops that picture before drawing again. The later tests compare the placeholder with
 * the page background, with computed shadow sizes and with a real photo of the same outline.
 */
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/ShadowUnit.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"
#include "platform/Gbk.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PlaceholderTest : public testing::Test {
protected:
    // The environment is shared by the whole process, so it is put back to its constructed state
    // before and after a test.
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }

    // A negative width with x at the right edge describes a mirrored slot: x 100 and width -100
    // cover the same area as x 0 and width 100.
    static std::unique_ptr<CModelArea> Slot(float x, float y, float w, float h, int layout = 4)
    {
        auto slot = std::make_unique<CModelArea>();
        slot->m_x = x;
        slot->m_y = y;
        slot->m_width = w;
        slot->m_height = h;
        slot->m_designWidth = 100;
        slot->m_designHeight = 100;
        slot->m_layoutCode = layout;
        return slot;
    }
    static QImage Canvas(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        // A new QImage has undefined contents, and the checks rely on untouched pixels having
        // alpha 0.
        image.fill(Qt::transparent);
        return image;
    }
    // The whole canvas is the target rectangle, so its size against the design page of 100 sets
    // the scale. The slot isn't constant because drawing stores the picture and the render
    // rectangle in it.
    static QImage Draw(CModelArea& slot, int w, int h, float zoom, int oneShot = 0, bool single = false,
                       const QImage* background = nullptr)
    {
        QImage canvas = Canvas(w, h);
        QPainter p(&canvas);
        DrawModelArea(slot, p, zoom, background, oneShot, 0, 0, w, h, single);
        // The painter has to finish before the canvas it paints on is returned.
        p.end();
        return canvas;
    }
    // The threshold lies below 255 so that slightly smoothed pixels still count as painted.
    static bool Painted(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 200; }
};

} // namespace

TEST_F(PlaceholderTest, CachedPictureIsReusedAtAnotherZoom)
{
    auto slot = Slot(25, 25, 50, 50);
    // On a canvas of 200 the slot from 25 to 75 covers pixels 50 to 150. So 60 and 140 lie inside,
    // 40 and 160 outside, and the picture is 100 pixels wide.
    const QImage first = Draw(*slot, 200, 200, 1.0f);
    ASSERT_FALSE(slot->m_cachedPicture.isNull());
    EXPECT_EQ(slot->m_cachedPicture.size(), QSize(100, 100));
    // Qt gives an image a new key when its contents change, so an unchanged key after the second
    // draw proves that the picture was not rendered again.
    const qint64 key = slot->m_cachedPicture.cacheKey();
    EXPECT_TRUE(Painted(first, 60, 60));
    EXPECT_TRUE(Painted(first, 140, 140));
    EXPECT_FALSE(Painted(first, 40, 100));
    EXPECT_FALSE(Painted(first, 160, 100));

    // Twice the zoom: the same picture, drawn twice as large.
    const QImage second = Draw(*slot, 400, 400, 2.0f);
    EXPECT_EQ(slot->m_cachedPicture.cacheKey(), key);
    EXPECT_TRUE(Painted(second, 110, 110));
    EXPECT_TRUE(Painted(second, 290, 290));
    EXPECT_FALSE(Painted(second, 90, 200));
    EXPECT_FALSE(Painted(second, 310, 200));

    // A one-shot draw drops the picture afterwards.
    Draw(*slot, 200, 200, 1.0f, 1);
    EXPECT_TRUE(slot->m_cachedPicture.isNull());
}

TEST_F(PlaceholderTest, OnePageSlotFitsTheLeftHalfOfADoubleSpread)
{
    auto slot = Slot(0, 0, 100, 100, 3);
    QImage image = Draw(*slot, 400, 200, 1.0f, 0, false);
    // Layout 3 takes one page of the spread, here the left 200 of 400 pixels, so the slot fills
    // that half and nothing appears at 300.
    EXPECT_TRUE(Painted(image, 100, 100));
    EXPECT_FALSE(Painted(image, 300, 100));

    // Without this the next draw could reuse the picture made for the other page mode.
    slot->m_cachedPicture = QImage();
    // The square page is fitted into 400 by 200 at twice its size and centred, so it covers x from
    // 100 to 300: 50 stays clear and 250 is painted.
    image = Draw(*slot, 400, 200, 1.0f, 0, true);
    EXPECT_FALSE(Painted(image, 50, 100)) << "single pages: the whole rectangle, fitted and centred";
    EXPECT_TRUE(Painted(image, 250, 100));

    image = Draw(*slot, 400, 200, 1.0f, 1, false);
    EXPECT_FALSE(Painted(image, 50, 100)) << "one-shot: the whole rectangle";
    EXPECT_TRUE(Painted(image, 250, 100));
}

TEST_F(PlaceholderTest, GreyStyleAndCheckeredStyle)
{
    auto slot = Slot(0, 0, 100, 100);
    slot->m_placeholderStyle = 1;
    QImage image = Draw(*slot, 100, 100, 1.0f);
    EXPECT_EQ(image.pixel(50, 50), 0xFFC0C0C0u);

    auto checkered = Slot(0, 0, 100, 100);
    image = Draw(*checkered, 100, 100, 1.0f);
    // Sixty pixels span about three tiles, so both square colours must occur. More than two are
    // allowed, because scaling may blend the edges between squares.
    QSet<QRgb> colours;
    for (int x = 0; x < 60; ++x)
        colours.insert(image.pixel(x, 30));
    EXPECT_GE(colours.size(), 2) << "white and grey squares";
    EXPECT_TRUE(colours.contains(0xFFFFFFFF));
}

TEST_F(PlaceholderTest, MirroredSlotMirrorsItsFrame)
{
    QTemporaryDir dir;
    QImage frame(20, 10, QImage::Format_ARGB32);
    frame.fill(0xFFFF0000);
    // The left half stays red and the right half turns blue, so a flip from left to right can be
    // told from the pixels at 20 and 80.
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            frame.setPixel(x, y, 0xFF0000FF);
    const QString path = dir.filePath("frame.png");
    ASSERT_TRUE(frame.save(path));

    auto plain = Slot(0, 0, 100, 100);
    plain->m_frame.m_name = platform::LocalPathToStored(path);
    plain->m_frame.m_mode = 2;
    QImage image = Draw(*plain, 100, 100, 1.0f);
    EXPECT_EQ(image.pixel(20, 50), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(80, 50), 0xFF0000FFu);

    // Covers the same area as the plain slot but is measured from the right edge, so red must now
    // appear on the right.
    auto mirrored = Slot(100, 0, -100, 100);
    mirrored->m_frame.m_name = plain->m_frame.m_name;
    mirrored->m_frame.m_mode = 2;
    image = Draw(*mirrored, 100, 100, 1.0f);
    EXPECT_EQ(image.pixel(20, 50), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(80, 50), 0xFFFF0000u);
}

TEST_F(PlaceholderTest, OutlineShapesAndShadowWidensTheRenderRectangle)
{
    auto slot = Slot(0, 0, 100, 100);
    slot->m_placeholderStyle = 1;
    // A triangle with its apex at the top centre.
    auto triangle = std::make_unique<CFontPolyline>(std::vector<QPointF>{{150, 0}, {300, 300}, {0, 300}, {150, 0}});
    // The design box maps the outline onto the slot: 300 units become 100 pixels, which puts the
    // apex at (50, 0). The point (5, 5) is then outside the triangle and (50, 80) inside.
    triangle->m_designBox = QRectF(0, 0, 300, 300);
    slot->m_outline.push_back(std::move(triangle));
    QImage image = Draw(*slot, 100, 100, 1.0f);
    EXPECT_FALSE(Painted(image, 5, 5));
    EXPECT_TRUE(Painted(image, 50, 80));
    slot->m_clipCombineMode = 4;
    // The new combine mode becomes visible only when the picture is rendered again.
    slot->m_cachedPicture = QImage();
    image = Draw(*slot, 100, 100, 1.0f);
    EXPECT_TRUE(Painted(image, 5, 5)) << "combine mode 4 keeps the outside";
    EXPECT_FALSE(Painted(image, 50, 80));

    auto shadowed = Slot(20, 20, 60, 60);
    shadowed->m_placeholderStyle = 1;
    auto style = std::make_unique<CFontstyle>();
    style->m_shadowOn = 1;
    style->m_shadowSoftness = 0;
    style->m_shadowOffsetX = 40;
    style->m_shadowOffsetY = 40;
    style->m_lineDash = 5;
    shadowed->m_styles.push_back(std::move(style));
    image = Draw(*shadowed, 100, 100, 1.0f);
    EXPECT_GT(shadowed->m_renderWidth, 60.0f);
    // The shadow falls to the right and down, so the render rectangle grows on those sides and its
    // origin stays at the slot's own corner.
    EXPECT_EQ(shadowed->m_renderX, 0.0f);
    EXPECT_EQ(image.pixel(50, 50), 0xFFC0C0C0u);
    // The slot ends at 80. Starting from 79 and moving on by half of the growth in each direction
    // lands in the strip that only the shadow covers.
    const QRgb shade =
        image.pixel(79 + int(shadowed->m_renderWidth - 60) / 2, 79 + int(shadowed->m_renderHeight - 60) / 2);
    EXPECT_GT(qAlpha(shade), 0) << "shadow beyond the slot's lower right corner";
    EXPECT_LT(qRed(shade), 0xC0);
}

TEST_F(PlaceholderTest, BackgroundOverlayIsDrawnOverTheSlot)
{
    QImage background(100, 100, QImage::Format_ARGB32);
    background.fill(0xFF00FF00);
    auto slot = Slot(25, 25, 50, 50);
    slot->m_backgroundOverlay = 1;
    // The background has the size of the canvas, so a background pixel and a canvas pixel with the
    // same coordinates belong together.
    const QImage image = Draw(*slot, 100, 100, 1.0f, 0, false, &background);
    EXPECT_EQ(image.pixel(50, 50), 0xFF00FF00u);
    EXPECT_FALSE(Painted(image, 10, 10)) << "only inside the slot";
}

TEST_F(PlaceholderTest, DamagedSizesDrawNothing)
{
    struct Case {
        const char* what;
        float width;
        float lineWidth;
    };
    // NaN makes every ordered comparison false, so a plain "too large" check would let it pass; it
    // needs a case of its own beside the huge sizes.
    const Case cases[] = {
        {"huge slot", 1e9f, 1.0f},
        {"not a number", std::nanf(""), 1.0f},
        {"huge line", 50.0f, 1e30f},
    };
    for (const Case& c : cases) {
        auto slot = Slot(0, 0, c.width, 50);
        auto style = std::make_unique<CFontstyle>();
        style->m_lineWidth = c.lineWidth;
        // With the shadow on, the damaged values also enter the calculation of the enlarged render
        // rectangle.
        style->m_shadowOn = 1;
        slot->m_styles.push_back(std::move(style));
        const QImage image = Draw(*slot, 100, 100, 1.0f);
        // Either no picture was made or it stayed within 8192 pixels, so a damaged record can't
        // ask for an enormous image.
        EXPECT_TRUE(slot->m_cachedPicture.isNull() || slot->m_cachedPicture.width() <= 8192) << c.what;
        EXPECT_FALSE(Painted(image, 25, 25)) << c.what;
    }
}

TEST_F(PlaceholderTest, CheckerTilesRepeatEveryNineteenPixels)
{
    // The 150-pixel checkerboard is tiled at 0.127 of its size: 19 pixels.
    auto slot = Slot(0, 0, 100, 100);
    const QImage image = Draw(*slot, 100, 100, 1.0f);
    // With tiles of 19 pixels, row 3 lies in the first row of squares, row 14 in the second, and
    // row 40 two pixels into the third tile. Swapping the coordinates tests the vertical repeat
    // with the same numbers.
    for (int y : {3, 14, 40}) {
        QSet<QRgb> colours;
        for (int x = 0; x < 60; ++x) {
            EXPECT_EQ(image.pixel(x, y), image.pixel(x + 19, y)) << x << "," << y;
            EXPECT_EQ(image.pixel(y, x), image.pixel(y, x + 19)) << y << "," << x;
            colours.insert(image.pixel(x, y));
        }
        EXPECT_GE(colours.size(), 2) << y;
    }
    // Half a tile on, the squares swap colours.
    EXPECT_NE(image.pixel(3, 3), image.pixel(13, 3));
    // A shift of half a tile along both axes changes the colour twice, which gives the first
    // colour again.
    EXPECT_EQ(image.pixel(3, 3), image.pixel(13, 13));
}

TEST_F(PlaceholderTest, SlotIsTurnedAboutItsCentre)
{
    auto slot = Slot(25, 25, 50, 50);
    slot->m_placeholderStyle = 1;
    slot->m_rotation = 45;
    // Half the diagonal of the 50-pixel square is 25 times 1.414, about 35. The points at 19 and
    // 81 are 31 from the centre and so inside; (28, 28) is 22 off on both axes, and 22 + 22 is
    // more than 35, so it is outside.
    const QImage image = Draw(*slot, 100, 100, 1.0f);
    EXPECT_EQ(image.pixel(50, 50), 0xFFC0C0C0u);
    // The diamond reaches 35 pixels from the centre along the axes...
    for (const QPoint& p : {QPoint(50, 19), QPoint(50, 81), QPoint(19, 50), QPoint(81, 50)})
        EXPECT_TRUE(Painted(image, p.x(), p.y())) << p.x() << "," << p.y();
    // ...and leaves the corners of the unturned square.
    for (const QPoint& p : {QPoint(28, 28), QPoint(72, 28), QPoint(28, 72), QPoint(72, 72)})
        EXPECT_FALSE(Painted(image, p.x(), p.y())) << p.x() << "," << p.y();
}

TEST_F(PlaceholderTest, MaskHidesWhereItIsDark)
{
    QTemporaryDir dir;
    QImage mask(20, 20, QImage::Format_ARGB32);
    mask.fill(0xFFFFFFFF);
    // The left half of the mask is black. Stretched over the slot, pixel 20 falls on mask column
    // 4, which is dark, and pixel 80 on column 16, which is white.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            mask.setPixel(x, y, 0xFF000000);
    const QString path = dir.filePath("mask.png");
    ASSERT_TRUE(mask.save(path));

    auto slot = Slot(0, 0, 100, 100);
    slot->m_placeholderStyle = 1;
    slot->m_mask.m_name = platform::LocalPathToStored(path);
    slot->m_mask.m_mode = 2;
    const QImage image = Draw(*slot, 100, 100, 1.0f);
    EXPECT_EQ(qAlpha(image.pixel(20, 50)), 0);
    EXPECT_EQ(image.pixel(80, 50), 0xFFC0C0C0u);

    // A mask that can't be loaded is skipped.
    auto missing = Slot(0, 0, 100, 100);
    missing->m_placeholderStyle = 1;
    missing->m_mask.m_name = platform::LocalPathToStored(dir.filePath("none.png"));
    missing->m_mask.m_mode = 2;
    // The same point was fully hidden by the mask that did load, so grey here shows that the slot
    // was drawn without one.
    EXPECT_EQ(Draw(*missing, 100, 100, 1.0f).pixel(20, 50), 0xFFC0C0C0u);
}

TEST_F(PlaceholderTest, BackgroundOverlayLinesUpWithThePageWhenTurnedOrMirrored)
{
    // Four quadrants of the page background, each its own colour.
    QImage background(100, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            background.setPixel(x, y, x < 50 ? (y < 50 ? 0xFFFF0000 : 0xFF00FF00) : (y < 50 ? 0xFF0000FF : 0xFFFFFF00));
    struct Case {
        float x;
        float width;
        double rotation;
    };
    // The last two cases are mirrored slots over the same area, 25 to 75, so one set of sample
    // points serves all five.
    const Case cases[] = {{25, 50, 0}, {25, 50, 30}, {25, 50, 90}, {75, -50, 0}, {75, -50, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " turned " + std::to_string(c.rotation));
        auto slot = Slot(c.x, 25, c.width, 50);
        slot->m_backgroundOverlay = 1;
        slot->m_rotation = c.rotation;
        const QImage image = Draw(*slot, 100, 100, 1.0f, 0, false, &background);
        // The points are 12 pixels from the centre on both axes, about 17 in a straight line. That
        // is less than the slot's half width of 25, so they stay inside at any angle. A background
        // turned along with the slot would show another quadrant's colour at 90 degrees.
        for (const QPoint& p : {QPoint(38, 38), QPoint(62, 38), QPoint(38, 62), QPoint(62, 62)})
            EXPECT_EQ(image.pixel(p), background.pixel(p)) << p.x() << "," << p.y();
    }
}

TEST_F(PlaceholderTest, ShadowOffsetIsInTenthsOfTheLetterHeightTimesHalfTheSlotHeight)
{
    const float unit = ShadowUnitHeight();
    // The expected offsets are divided by this height, so a zero must stop the test here.
    ASSERT_GT(unit, 0.0f);
    struct Case {
        float offsetX;
        float offsetY;
    };
    // The first case has both offsets positive, the second a negative x, which moves the origin of
    // the render rectangle as well as its size.
    for (const Case& c : {Case{30, 10}, Case{-20, 25}}) {
        SCOPED_TRACE(std::to_string(c.offsetX) + "," + std::to_string(c.offsetY));
        // A slot 60 wide and 40 high: the offsets scale with half its height.
        auto slot = Slot(20, 30, 60, 40);
        slot->m_placeholderStyle = 1;
        auto style = std::make_unique<CFontstyle>();
        style->m_shadowOn = 1;
        style->m_shadowSoftness = 0;
        style->m_shadowOffsetX = c.offsetX;
        style->m_shadowOffsetY = c.offsetY;
        // With this dash value the expected sizes contain no share for the line, and the rectangle
        // grows by the shadow alone.
        style->m_lineDash = 5;
        slot->m_styles.push_back(std::move(style));
        Draw(*slot, 100, 100, 1.0f);
        // The 20 is half the slot's height, used for both directions although the slot is 60 wide.
        // An offset of 30 gives 60 / unit pixels, and -20 gives -40 / unit.
        const float dx = c.offsetX * 20 / unit / 10;
        const float dy = c.offsetY * 20 / unit / 10;
        // A negative offset pulls the left edge out to dx and a positive one leaves it at 0; in
        // both cases the width grows by the absolute offset.
        EXPECT_NEAR(slot->m_renderX, std::min(0.0f, dx), 1e-3);
        EXPECT_NEAR(slot->m_renderY, std::min(0.0f, dy), 1e-3);
        EXPECT_NEAR(slot->m_renderWidth, 60 + std::abs(dx), 1e-3);
        EXPECT_NEAR(slot->m_renderHeight, 40 + std::abs(dy), 1e-3);
    }
}

TEST_F(PlaceholderTest, SlotAndPhotoWithTheSameOutlineDrawTheSameEdge)
{
    // The slot stands in for the photo that will fill it: where the photo
    // would paint, and only there, the slot paints too.
    QTemporaryDir dir;
    // The photo has the same grey as the placeholder style, but the comparison below looks at
    // alpha alone: it asks where something is drawn.
    QImage grey(10, 10, QImage::Format_RGB32);
    grey.fill(0xFFC0C0C0);
    const QString file = dir.path() + "/grey.png";
    ASSERT_TRUE(grey.save(file, "PNG"));
    // Returns a new outline on each call because the slot and the photo each own theirs.
    auto outline = [] {
        auto triangle =
            std::make_unique<CFontPolyline>(std::vector<QPointF>{{150, 20}, {290, 280}, {10, 280}, {150, 20}});
        triangle->m_designBox = QRectF(0, 0, 300, 300);
        return triangle;
    };
    auto style = [](int dash) {
        auto s = std::make_unique<CFontstyle>();
        s->m_lineWidth = 6;
        s->m_lineDash = dash;
        return s;
    };
    for (int mode : {0, 2, 3, 4, 5}) {
        for (int dash : {0, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " dash " << dash);
            auto slot = Slot(10, 10, 100, 100);
            // A design page of 120 on a canvas of 120 makes one unit one pixel, so the slot lies
            // at 10 to 110, exactly where the photo's frame is set below.
            slot->m_designWidth = slot->m_designHeight = 120; // the page drawn on
            slot->m_placeholderStyle = 1;
            slot->m_outline.push_back(outline());
            slot->m_clipCombineMode = mode;
            slot->m_styles.push_back(style(dash));
            const QImage placeholder = Draw(*slot, 120, 120, 1.0f);

            CRendImage photo;
            photo.m_name = platform::LocalPathToStored(file);
            // These are the dimensions of the grey file saved above.
            photo.m_pixelWidth = photo.m_pixelHeight = 10;
            photo.m_frameX = photo.m_frameY = 10;
            photo.m_photoWidth = photo.m_cropWidth = photo.m_frameWidth = 100;
            photo.m_photoHeight = photo.m_cropHeight = photo.m_frameHeight = 100;
            photo.m_outline.push_back(outline());
            photo.m_clipCombineMode = mode;
            photo.m_styles.push_back(style(dash));
            photo.m_reRender = 1;
            QImage drawn = Canvas(120, 120);
            {
                // The inner block destroys the painter before the pixels are read.
                QPainter p(&drawn);
                photo.Draw(p, 1.0f, nullptr, 1, 0);
            }

            // Both edges are smoothed, and the photo's picture is one pixel
            // wider than its frame: a pixel differs when one draws it fully
            // and the other leaves it and its neighbours clear.
            auto solid = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 220; };
            // The bounds check lets pixels on the canvas border be tested with the neighbours they
            // have. The gap between 35 here and 220 for a solid pixel leaves smoothed edge pixels
            // out of the count.
            auto clearAround = [](const QImage& image, int x, int y) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (image.valid(x + dx, y + dy) && qAlpha(image.pixel(x + dx, y + dy)) > 35)
                            return false;
                return true;
            };
            int differing = 0;
            // Counts both directions: the placeholder solid where the photo is clear, and the
            // photo solid where the placeholder is clear.
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 120; ++x)
                    differing += (solid(placeholder, x, y) && clearAround(drawn, x, y)) ||
                                 (solid(drawn, x, y) && clearAround(placeholder, x, y));
            EXPECT_EQ(differing, 0);
            // Two empty images would also agree, so this makes sure that something was drawn. In
            // pixels the triangle has its apex near (60, 17) and its base near y 103: (60, 80)
            // lies inside it and (15, 20) outside but within the frame, and which of them is
            // painted depends on the mode.
            if (mode != 5) { // complement: nothing of the picture is left
                EXPECT_TRUE(Painted(drawn, 60, 80) || Painted(drawn, 15, 20)) << "the photo drew something";
            }
        }
    }
}
