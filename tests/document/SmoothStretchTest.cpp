#include "document/SmoothStretch.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

QImage noise(int w, int h, unsigned seed, bool opaque)
{
    std::mt19937 rng(seed);
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, opaque ? (rng() | 0xFF000000u) : rng());
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What Qt's smooth drawing of the whole picture over the target gives.
QImage drawnByQt(const QImage& picture, int w, int h)
{
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, w, h), picture);
    return out;
}

} // namespace

// Every row equals Qt's, pixel for pixel: stretches by whole and odd
// factors, one direction kept, single rows and columns, and rows wider than
// the pieces Qt works a row through (2,048 pixels).
TEST(SmoothStretch, RowsEqualQtsSmoothDrawing)
{
    struct Case {
        int pw, ph, w, h;
        bool opaque;
    };
    const Case cases[] = {
        {600, 5, 3000, 25, true}, {7, 9, 37, 150, false}, {5, 5, 5, 80, false},   {13, 4, 40, 4, true},
        {1, 1, 9, 7, false},      {3, 1, 50, 3, false},   {16, 12, 17, 13, true}, {40, 3, 4500, 11, false},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " -> " << c.w << "x" << c.h);
        const QImage picture = noise(c.pw, c.ph, seed++, c.opaque);
        ASSERT_TRUE(SmoothStretch::Handles(picture.size(), c.w, c.h));
        const QImage expected = drawnByQt(picture, c.w, c.h);
        SmoothStretch stretch(picture, c.w, c.h);
        std::vector<uint32_t> row(size_t(c.w));
        for (int y = 0; y < c.h; ++y) {
            stretch.Row(y, row.data());
            const auto* want = reinterpret_cast<const uint32_t*>(expected.constScanLine(y));
            ASSERT_TRUE(std::equal(row.begin(), row.end(), want)) << "row " << y;
        }
    }
}

// Shrinking and drawing at the same size take other paths in Qt.
TEST(SmoothStretch, HandlesOnlyStretchesWithinQtsFixedPointPath)
{
    EXPECT_FALSE(SmoothStretch::Handles({10, 10}, 10, 10));
    EXPECT_FALSE(SmoothStretch::Handles({10, 10}, 9, 20));
    EXPECT_FALSE(SmoothStretch::Handles({10, 10}, 20, 9));
    EXPECT_FALSE(SmoothStretch::Handles({0, 10}, 20, 20));
    EXPECT_FALSE(SmoothStretch::Handles({1, 1}, 256, 2));
    EXPECT_FALSE(SmoothStretch::Handles({100, 100}, 40000, 200));
    EXPECT_TRUE(SmoothStretch::Handles({1, 1}, 255, 2));
    EXPECT_TRUE(SmoothStretch::Handles({10, 10}, 10, 11));
}
