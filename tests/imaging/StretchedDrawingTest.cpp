#include "imaging/SmoothStretch.h"
#include "imaging/StretchedDrawing.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

QImage randomPicture(std::mt19937& rng, int w, int h, QImage::Format format)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = rng();
            if (rng() % 4 == 0)
                v |= 0xFF000000u;
            else if (rng() % 5 == 0)
                v &= 0x00FFFFFFu;
            image.setPixel(x, y, v);
        }
    return image.convertToFormat(format);
}

// A page as the renderer paints on: premultiplied, smooth scaling on.
void paint(QImage& page, const std::function<void(QPainter&)>& setUp, const std::function<void(QPainter&)>& draw)
{
    QPainter p(&page);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    setUp(p);
    draw(p);
}

} // namespace

// Laid on a page through the painter's scaling (element pictures one pixel
// larger than their place, shrunk, enlarged), with or without a clip around
// it, plain, premultiplied and opaque pictures over translucent pages: the
// pixels of Qt's drawing.
TEST(StretchedDrawing, EqualsQtsSmoothDrawingThroughTheScaling)
{
    std::mt19937 rng(3);
    const auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const QImage::Format formats[] = {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_RGB32};
    for (int round = 0; round < 60; ++round) {
        const int pw = 10 + int(rng() % 150), ph = 5 + int(rng() % 80);
        const QImage picture = randomPicture(rng, pw, ph, formats[round % 3]);
        const double sx = round % 3 == 0 ? real(0.55, 2.5) : (pw - 1 + real(0, 1)) / pw;
        const double sy = round % 3 == 0 ? real(0.3, 2.5) : (ph - 1 + real(0, 1)) / ph;
        const bool clipped = round % 2 == 1;
        // A clip keeps a few pixels around the drawing.
        const QTransform onto(sx, 0, 0, sy, real(clipped ? 4 : 0, 6), real(clipped ? 4 : 0, 6));
        QImage page = randomPicture(rng, int(pw * 2.5) + 10, int(ph * 2.5) + 10,
                                    QImage::Format_ARGB32_Premultiplied);
        // A page for a high-density screen scales everything once more.
        if (round % 5 == 4)
            page.setDevicePixelRatio(1.25);
        const auto setUp = [&](QPainter& p) {
            if (clipped)
                p.setClipRect(QRectF(0.4, 0.7, page.width() - 1.2, page.height() - 1.5));
            p.setTransform(onto, true);
        };
        SCOPED_TRACE(testing::Message() << pw << "x" << ph << " scaled " << sx << "," << sy);
        QImage expected = page.copy();
        paint(expected, setUp, [&](QPainter& p) { p.drawImage(QPointF(0, 0), picture); });
        bool drawn = false;
        paint(page, setUp, [&](QPainter& p) { drawn = DrawStretched(p, picture); });
        ASSERT_TRUE(drawn);
        ASSERT_EQ(page, expected);
    }
}

// Where Qt would take another path or the painter asks for more, nothing is
// drawn and the caller draws.
TEST(StretchedDrawing, LeavesOtherDrawingsToThePainter)
{
    std::mt19937 rng(4);
    const QImage picture = randomPicture(rng, 40, 30, QImage::Format_ARGB32);
    const std::pair<const char*, std::function<void(QPainter&)>> cases[] = {
        {"turned", [](QPainter& p) { p.rotate(10); }},
        {"mirrored", [](QPainter& p) { p.scale(-1.2, 1.2); }},
        {"shrunk more than twice", [](QPainter& p) { p.scale(0.4, 1); }},
        {"not scaled", [](QPainter& p) { p.translate(3.5, 2); }},
        {"clip cutting in", [](QPainter& p) { p.setClipRect(QRect(10, 10, 20, 20)); p.scale(1.3, 1.3); }},
        {"clip path", [](QPainter& p) {
             QPainterPath round;
             round.addEllipse(QRectF(-50, -50, 300, 300));
             p.setClipPath(round);
             p.scale(1.3, 1.3);
         }},
        {"antialiased", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); p.scale(1.3, 1.3); }},
        {"half opaque", [](QPainter& p) { p.setOpacity(0.5); p.scale(1.3, 1.3); }},
        {"picture for a denser screen", [](QPainter& p) { p.scale(1.3, 1.3); }},
        {"another mode", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); p.scale(1.3, 1.3); }},
    };
    QImage dense = picture.copy();
    dense.setDevicePixelRatio(2);
    for (const auto& [name, setUp] : cases) {
        SCOPED_TRACE(name);
        const bool denser = std::string(name) == "picture for a denser screen";
        QImage page(100, 80, QImage::Format_ARGB32_Premultiplied);
        page.fill(0x80402010u);
        const QImage before = page.copy();
        bool drawn = true;
        paint(page, setUp, [&](QPainter& p) { drawn = DrawStretched(p, denser ? dense : picture); });
        EXPECT_FALSE(drawn);
        EXPECT_EQ(page, before);
    }
}

// Stretched from rows handed out one at a time from the top down, the
// pixels of the stretch of the whole picture, on the same part of a larger
// cleared picture; no row is asked for again once the stretch has gone two
// rows past it.
TEST(StretchedDrawing, RowsHandedOutInOrderGiveTheSamePixels)
{
    std::mt19937 rng(11);
    const auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int pw = 20 + int(rng() % 140), ph = 10 + int(rng() % 90);
        const QImage picture = randomPicture(rng, pw, ph, QImage::Format_RGB32);
        const QRectF part(real(0, pw / 4.0), real(0, ph / 4.0), real(pw / 3.0, pw * 0.7), real(ph / 3.0, ph * 0.7));
        // Shrunk up to twice, or enlarged.
        const double scale = round % 2 == 0 ? real(0.51, 1.0) : real(1.0, 3.0);
        const QRectF target(0, 0, part.width() * scale, part.height() * scale);
        if (!SmoothStretch::HandlesDraw(picture, target, part))
            continue;
        const QSize device(int(target.width()), int(target.height()));
        const auto cleared = [&] {
            QImage image(device.width() + 1, device.height() + 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(0);
            return image;
        };
        QImage expected = cleared();
        StretchPartOnto(&expected, device, picture, target, part);
        QImage streamed = cleared();
        int lowest = -1;
        StretchRowsOnto(
            &streamed, device, picture.size(),
            [&](int y) {
                EXPECT_GE(y, lowest - 1);
                lowest = std::max(lowest, y);
                return reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
            },
            target, part);
        EXPECT_EQ(streamed, expected);
    }
}
