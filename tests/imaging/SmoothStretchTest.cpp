#include "imaging/SmoothStretch.h"

#include "imaging/PixelRows.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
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

// The drawing of part of a picture over a rectangle, as a photo's shown part
// is drawn: equal to Qt's pixel for pixel with fractional rectangles, crops
// whose edge pixels repeat at the crop, shrinking up to twice and enlarging,
// opaque and translucent pictures, rows past 2,048 pixels.
TEST(SmoothStretch, DrawnPartsEqualQtsSmoothDrawing)
{
    std::mt19937 rng(11);
    const auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    int drawn = 0;
    for (int round = 0; round < 120; ++round) {
        const int pw = round % 12 == 0 ? 2400 : 40 + int(rng() % 60), ph = 8 + int(rng() % 40);
        const bool opaque = round % 2 == 0;
        QImage picture = noise(pw, ph, rng(), opaque);
        if (opaque)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        QRectF source(real(0, pw / 3.0), real(0, ph / 3.0), real(pw / 3.0, pw * 2 / 3.0),
                      real(ph / 3.0, ph * 2 / 3.0));
        // Now and then a part that reaches a little past the picture.
        if (round % 7 == 3)
            source.setRight(pw + 0.4);
        if (round % 7 == 5)
            source.setTop(-0.6);
        const double kx = real(0.5, 2.5), ky = real(0.3, 3.0);
        const QRectF target(round % 3 == 0 ? 0.0 : real(0, 3), round % 3 == 0 ? 0.0 : real(0, 3),
                            source.width() * kx, source.height() * ky);
        if (!SmoothStretch::HandlesDraw(picture, target, source))
            continue;
        ++drawn;
        SCOPED_TRACE(testing::Message() << picture.size().width() << "x" << ph << " part " << source.x() << ","
                                        << source.y() << " " << source.width() << "x" << source.height() << " to "
                                        << target.x() << "," << target.y() << " " << target.width() << "x"
                                        << target.height());
        // Now and then the device cuts the drawing short.
        const QSize size = round % 5 == 0 ? QSize(int(target.right()) - 1, int(target.bottom()) - 1)
                                          : QSize(int(target.right()) + 3, int(target.bottom()) + 3);
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(0);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, picture, source);
        }
        QImage ours(size, QImage::Format_ARGB32_Premultiplied);
        ours.fill(0);
        SmoothStretch stretch(picture, target, source, size);
        const QRect covered = stretch.Covered();
        for (int y = covered.top(); y <= covered.bottom(); ++y)
            stretch.Row(y, reinterpret_cast<uint32_t*>(ours.scanLine(y)) + covered.left());
        for (int y = 0; y < size.height(); ++y)
            ASSERT_EQ(0, std::memcmp(ours.constScanLine(y), expected.constScanLine(y), size_t(size.width()) * 4))
                << "row " << y;
    }
    EXPECT_GT(drawn, 60);
}

TEST(SmoothStretch, HandlesDrawOnlyOnQtsSimpleScalePath)
{
    const QImage opaque(40, 30, QImage::Format_RGB32), straight(40, 30, QImage::Format_ARGB32);
    const QRectF whole(0, 0, 40, 30);
    EXPECT_TRUE(SmoothStretch::HandlesDraw(opaque, QRectF(0, 0, 20, 10), whole));
    EXPECT_TRUE(SmoothStretch::HandlesDraw(opaque, QRectF(0.5, 0.25, 80.5, 300), whole));
    EXPECT_FALSE(SmoothStretch::HandlesDraw(opaque, QRectF(0, 0, 19, 30), whole)); // more than twice across
    EXPECT_FALSE(SmoothStretch::HandlesDraw(opaque, QRectF(3, 3, 40, 30), whole)); // its own size
    EXPECT_FALSE(SmoothStretch::HandlesDraw(straight, QRectF(0, 0, 30, 30), whole));
    EXPECT_FALSE(SmoothStretch::HandlesDraw(opaque, QRectF(0, 0, 30, 30), QRectF(0, 0, 0, 30)));
    EXPECT_FALSE(SmoothStretch::HandlesDraw(opaque, QRectF(0, 0, 30, 30), QRectF(50, 0, 10, 30)));
    EXPECT_FALSE(SmoothStretch::HandlesDraw(opaque, QRectF(-1, 0, 30, 30), whole));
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

// The row passes with the stretch folded in give, on both instruction paths,
// what Qt's drawing of the whole picture followed by the plain row pass
// gives: random sizes and scales (runs of eight that fit and that do not,
// rows past 2,048 pixels), random translucent pictures and rows.
TEST(SmoothStretch, FoldedRowPassesEqualStretchThenPass)
{
    std::mt19937 rng(7);
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 60; ++round) {
        const int pw = round % 10 == 0 ? pick(20, 40) : pick(1, 40), ph = pick(1, 12);
        const int w = round % 10 == 0 ? pick(2049, 4200) : pick(pw, std::min(255 * pw, 700));
        const int h = pick(ph + 1, std::min(255 * ph, 40));
        SCOPED_TRACE(testing::Message() << pw << "x" << ph << " -> " << w << "x" << h);
        ASSERT_TRUE(SmoothStretch::Handles({pw, ph}, w, h));
        const QImage picture = noise(pw, ph, rng(), round % 3 == 0);
        const QImage stretched = drawnByQt(picture, w, h);
        // Plain rows of every kind: opaque, clear, translucent; some all
        // opaque (the drawing then says so).
        std::vector<uint32_t> plain(static_cast<size_t>(w));
        for (uint32_t& p : plain) {
            const uint32_t kind = round % 4 == 0 ? 0 : rng() % 4;
            p = kind == 0 ? (rng() | 0xFF000000u) : kind == 1 ? (rng() & 0x00FFFFFFu) : rng();
        }
        for (const auto instructions : {Instructions::Fastest, Instructions::Portable}) {
            SmoothStretch stretch(picture, w, h, instructions);
            std::vector<uint32_t> row(static_cast<size_t>(w));
            for (int y = 0; y < h; ++y) {
                const auto* want = reinterpret_cast<const uint32_t*>(stretched.constScanLine(y));
                stretch.Row(y, row.data());
                ASSERT_TRUE(std::equal(row.begin(), row.end(), want)) << "row " << y;

                std::vector<uint32_t> capped = plain, cappedWant = plain;
                stretch.CapAlphaByGrey(y, capped.data());
                CapAlphaByGreyRow(cappedWant.data(), want, w);
                ASSERT_EQ(capped, cappedWant) << "cap, row " << y;

                std::vector<uint32_t> over = plain, overWant = plain;
                stretch.DrawOver(y, over.data());
                SourceOverRow(overWant.data(), want, w);
                ASSERT_EQ(over, overWant) << "over, row " << y;

                std::vector<uint32_t> drawn = plain, drawnWant = plain;
                const bool opaque = stretch.PremultiplyAndDrawOver(y, drawn.data());
                ASSERT_EQ(opaque, PremultiplyAndDrawOverRow(drawnWant.data(), want, w)) << "row " << y;
                ASSERT_EQ(drawn, drawnWant) << "draw over, row " << y;
            }
        }
    }
}
