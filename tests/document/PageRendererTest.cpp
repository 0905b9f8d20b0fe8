/*
 * Draws a page with a green base picture and one red photo into a square target, then samples
 * pixels to check scaling, centring and drawing order. Both pictures come from the storage of a
 * document, which therefore has to outlive the drawing.
 */
#include "AlbumFixtures.h"

#include "document/PageRenderer.h"
#include "document/StorageBlobs.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace doctest;

TEST(PageRenderer, BasePictureAndElementsFittedIntoTheTarget)
{
    CFolvexDoc doc; // its storage holds the pictures
    doc.GetWorkingStorage()->CreateStream("p.jpg")->write(JpegBytes(Qt::red));
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(SaveBitmapToStream("bg.png", "image/png", doc.GetWorkingStorage(), green));

    CCanvasUndo page;
    page.m_pageRect = IntRect{0, 0, 400, 300};
    page.m_basePicture.m_name = "bg.png";
    page.m_basePicture.m_sourceKind = kImageFromStorage;
    page.m_basePicture.m_mode = 0;
    page.m_basePictureLayout = 2;
    auto photo = Photo("p.jpg", kImageFromStorage);
    photo->m_frameX = 20;
    photo->m_frameY = 30;
    page.m_elements.push_back(std::move(photo));
    page.m_drawOrder = {0};
    // cacheKey() identifies the image data itself, so even an identical picture decoded anew would
    // be noticed at the end.
    const QImage before = page.m_elements[0]->CachedPicture();

    QImage target(200, 200, QImage::Format_RGB32);
    target.fill(Qt::black);
    QPainter painter(&target);
    PageRenderer::DrawFitted(page, painter, QRectF(0, 0, 200, 200));
    painter.end();

    // 400 x 300 units into 200 x 150 at y 25: the photo's frame (20, 30)
    // 160 x 120 lands at (10, 40) 80 x 60.
    EXPECT_EQ(target.pixelColor(100, 10), QColor(Qt::black)); // outside the page
    // Right of the photo, which ends at x 90, and above the page's lower edge at y 175, so only
    // the base picture shows.
    const QColor base = target.pixelColor(150, 150);
    EXPECT_LT(base.red(), 40);
    EXPECT_GT(base.green(), 200);
    // The centre of the photo. Limits are used instead of exact colours because JPEG shifts them
    // slightly.
    const QColor photoColor = target.pixelColor(50, 70);
    EXPECT_GT(photoColor.red(), 200);
    EXPECT_LT(photoColor.green(), 60);
    // The page's own element keeps its cached picture.
    EXPECT_EQ(page.m_elements[0]->CachedPicture().cacheKey(), before.cacheKey());
}
