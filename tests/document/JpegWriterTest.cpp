/*
 * Holds WriteJpeg to the exact bytes of Qt's own JPEG writer, and checks that it reports failure
 * when it cannot write. A generated picture goes through both encoders with the same quality, and
 * the results are compared byte for byte across sizes, formats, resolutions and text keys. A
 * device with limited room then makes writes fail at different points.
 */
#include "document/JpegWriter.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Smooth gradients with fine detail, so that every quality setting and
// every stage of the encoder leaves its mark on the bytes.
QImage picture(int w, int h, QImage::Format format, bool translucent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Alpha rises from 0 at the left edge to 255 at the right: in a width of 161, column
            // 80 gets 80 * 255 / 160 = 127. The max() avoids dividing by zero when the picture is
            // one pixel wide.
            const int alpha = translucent ? (x * 255 / std::max(1, w - 1)) : 255;
            line[x] = qRgba((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255, alpha);
        }
    }
    return image.convertToFormat(format);
}

QByteArray qtBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(image.save(&buffer, "JPG", quality));
    return bytes;
}

QByteArray ownBytes(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteJpeg(image, buffer, quality));
    return bytes;
}

struct Case {
    int w, h;
    QImage::Format format;
    bool translucent;
    int quality;
    int dotsPerMeter; // 0: as made
};

TEST(JpegWriterTest, BytesEqualQtsWriter)
{
    // Most sizes are no multiple of JPEG's 8 x 8 blocks, so the padding at the edges has to match
    // as well; 3 x 1 does not even fill one block. Quality -1 asks for the default, and 0 and 100
    // are the ends of the scale.
    const Case cases[] = {
        {37, 23, QImage::Format_RGB32, false, -1, 0},
        {160, 96, QImage::Format_ARGB32_Premultiplied, false, 90, 11811}, // 300 dpi
        {161, 97, QImage::Format_ARGB32_Premultiplied, true, 90, 3937},   // 100 dpi
        {1000, 17, QImage::Format_ARGB32, true, 100, 4000},               // 40 per cm
        {3, 1, QImage::Format_ARGB32, false, 0, 0},
        {513, 300, QImage::Format_RGB32, false, 50, 2835},
        // Formats Qt's writer handles alone.
        {40, 30, QImage::Format_RGB888, false, 90, 0},
        {40, 30, QImage::Format_Grayscale8, false, 90, 0},
        {40, 30, QImage::Format_RGBA8888, true, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.format << " q " << c.quality);
        QImage image = picture(c.w, c.h, c.format, c.translucent);
        if (c.dotsPerMeter) {
            image.setDotsPerMeterX(c.dotsPerMeter);
            image.setDotsPerMeterY(c.dotsPerMeter);
        }
        const QByteArray own = ownBytes(image, c.quality);
        // Two empty results would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(own.isEmpty());
        EXPECT_EQ(own, qtBytes(image, c.quality));
    }
}

TEST(JpegWriterTest, TextKeysAreWrittenAsQtWritesThem)
{
    QImage image = picture(64, 48, QImage::Format_RGB32, false);
    image.setText(QStringLiteral("Title"), QStringLiteral("page 3"));
    EXPECT_EQ(ownBytes(image, 90), qtBytes(image, 90));
}

// A device that takes only so many bytes.
class ShortDevice : public QIODevice {
public:
    explicit ShortDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    qint64 taken = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 n) override
    {
        // A write is taken whole or refused whole: with room for 100 bytes, a first write of 4096
        // returns -1 and leaves taken at 0.
        if (taken + n > m_room)
            return -1;
        taken += n;
        return n;
    }

private:
    qint64 m_room;
};

TEST(JpegWriterTest, AFailingDeviceIsReported)
{
    const QImage big = picture(1200, 900, QImage::Format_RGB32, false);
    for (qint64 room : {qint64(0), qint64(100), qint64(70000)}) {
        ShortDevice device(room);
        EXPECT_FALSE(WriteJpeg(big, device, 90)) << room;
    }
    // 16777216 bytes, far above the 3240000 that 1200 x 900 pixels take at three bytes each, so
    // this device never refuses.
    ShortDevice roomy(1 << 24);
    EXPECT_TRUE(WriteJpeg(big, roomy, 90));
    EXPECT_EQ(roomy.taken, qtBytes(big, 90).size());
    QBuffer unopened;
    EXPECT_FALSE(WriteJpeg(big, unopened, 90));
    // The device still has room, so the failure can only come from the null image.
    EXPECT_FALSE(WriteJpeg(QImage(), roomy, 90));
}

} // namespace
