#include "imaging/PixelRows.h"

#include <QImage>

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Premultiplied rows are Qt's conversion, pixel for pixel: every alpha with
// random colours, in a row whose length is no whole number of vectors.
TEST(PixelRows, PremultipliedRowIsQtsConversion)
{
    std::mt19937 rng(3);
    QImage plain(256 * 4 + 3, 1, QImage::Format_ARGB32);
    auto* pixels = reinterpret_cast<uint32_t*>(plain.scanLine(0));
    for (int x = 0; x < plain.width(); ++x)
        pixels[x] = (uint32_t(x % 256) << 24) | (rng() & 0x00FFFFFFu);
    const QImage expected = plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<uint32_t> row(size_t(plain.width()));
    PremultiplyRow(pixels, row.data(), plain.width());
    const auto* want = reinterpret_cast<const uint32_t*>(expected.constScanLine(0));
    for (int x = 0; x < plain.width(); ++x)
        ASSERT_EQ(row[size_t(x)], want[x]) << "pixel " << x;
}
