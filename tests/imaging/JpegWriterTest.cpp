/*
 * Holds WriteJpeg to two references, byte for byte: Qt's own JPG writer for smaller pictures, and
 * a direct run of the JPEG library with restart markers for large ones. One generator makes the
 * pictures, so both encoders get the same pixels, text and density. Each helper encodes into
 * memory and returns the whole file, headers included, which means a difference in metadata fails
 * a test just as a difference in pixels does. The last test looks at the returned bool instead,
 * with devices that run out of room or were not opened.
 */
#include "imaging/JpegWriter.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// Smooth gradients with fine detail, so that every quality setting and
// every stage of the encoder leaves its mark on the bytes.
QImage picture(int w, int h, QImage::Format format, bool translucent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Alpha climbs from 0 in the left column to 255 in the right one: at w = 161, x = 160
            // gives 160 * 255 / 160 = 255. The max keeps a picture one pixel wide from dividing by
            // zero.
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
    // EXPECT, not ASSERT: a fatal assertion returns without a value, so it can't stand in a
    // function that returns bytes.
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

// One picture to encode. A quality of -1 asks Qt for its default.
struct Case {
    int w, h;
    QImage::Format format;
    bool translucent;
    int quality;
    int dotsPerMeter; // 0: as made
};

TEST(JpegWriterTest, BytesEqualQtsWriter)
{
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
        // Two empty arrays would compare equal, so the comparison below proves something only if
        // bytes came out.
        EXPECT_FALSE(own.isEmpty());
        EXPECT_EQ(own, qtBytes(image, c.quality));
    }
}

// The library's own file of a 32-bit picture with a restart marker every
// restartRows rows, as Qt's writer sets it up otherwise.
QByteArray libraryBytes(const QImage& image, int quality, int restartRows)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // Starting from null and 0 makes the library allocate the buffer and enlarge it as needed.
    // Both values are final only after jpeg_finish_compress, and the buffer is the caller's to
    // free.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    // A 32-bit pixel lies in memory as blue, green, red, alpha on a little-endian machine, and
    // BGRX skips the fourth byte. Both fields must be set before jpeg_set_defaults, which picks
    // the file's colour space from them.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    // Unit 1 is dots per inch. These follow jpeg_set_defaults because it resets the density. 11811
    // dots per metre give 11811 * 2.54 / 100 = 299.9994, rounded to 300.
    info.density_unit = 1;
    info.X_density = UINT16(qRound(image.dotsPerMeterX() * 2.54 / 100.));
    info.Y_density = UINT16(qRound(image.dotsPerMeterY() * 2.54 / 100.));
    jpeg_set_quality(&info, quality, TRUE);
    // The library counts restart rows in MCU rows, which are 16 pixels high with the default
    // colour subsampling: 256 / 16 = 16.
    info.restart_in_rows = restartRows / 16;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// Pages are written in bands on several threads: the file is the library's
// with a restart marker between bands, and its pixels are those of Qt's.
TEST(JpegWriterTest, BigPicturesAreTheLibrarysFileWithARestartEveryBand)
{
    const Case cases[] = {
        {2048, 2048, QImage::Format_RGB32, false, 90, 11811},                // whole bands, 4 megapixels
        {2500, 1700, QImage::Format_ARGB32_Premultiplied, true, 75, 11811},  // a short last band
        {1700, 2600, QImage::Format_ARGB32, false, 100, 3937},               // eleven bands: markers wrap at 8
        {4099, 1030, QImage::Format_RGB32, false, 50, 11811},                // a part MCU on the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " q " << c.quality);
        QImage image = picture(c.w, c.h, c.format, c.translucent);
        image.setDotsPerMeterX(c.dotsPerMeter);
        image.setDotsPerMeterY(c.dotsPerMeter);
        const QByteArray own = ownBytes(image, c.quality);
        const QByteArray library = libraryBytes(image, c.quality, 256);
        // Sizes first, then a plain bool, so that a mismatch doesn't print megabytes of bytes.
        ASSERT_EQ(own.size(), library.size());
        EXPECT_TRUE(own == library);
        // Markers stand between bands, so there is one fewer than bands: 2600 rows give (2600 +
        // 255) / 256 = 11 bands and 10 markers.
        const int markers = int((c.h + 255) / 256) - 1;
        int found = 0;
        // Restart markers are 0xFF followed by 0xD0 to 0xD7, hence the mask 0xF8. In coded data a
        // plain 0xFF is followed by a zero byte and isn't counted.
        for (qsizetype i = 0; i + 1 < own.size(); ++i)
            found += uchar(own[i]) == 0xFF && (uchar(own[i + 1]) & 0xF8) == 0xD0;
        EXPECT_EQ(found, markers);
    }
    const QImage page = picture(2100, 2000, QImage::Format_ARGB32_Premultiplied, false);
    EXPECT_EQ(QImage::fromData(ownBytes(page, 90), "JPG"), QImage::fromData(qtBytes(page, 90), "JPG"));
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
    // A write is taken whole or refused whole: with room for 100 and 90 taken, 20 more bytes
    // return -1 and taken stays 90.
    qint64 writeData(const char*, qint64 n) override
    {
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
    // Room for nothing, for 100 bytes and for 70,000 makes the device give out at different points
    // of the file.
    for (qint64 room : {qint64(0), qint64(100), qint64(70000)}) {
        ShortDevice device(room);
        EXPECT_FALSE(WriteJpeg(big, device, 90)) << room;
    }
    ShortDevice roomy(1 << 24);
    EXPECT_TRUE(WriteJpeg(big, roomy, 90));
    EXPECT_EQ(roomy.taken, qtBytes(big, 90).size());
    QBuffer unopened;
    EXPECT_FALSE(WriteJpeg(big, unopened, 90));
    // This size is among those written in bands, so failures are checked on that path too.
    const QImage page = picture(2048, 2048, QImage::Format_RGB32, false);
    ShortDevice small(70000);
    EXPECT_FALSE(WriteJpeg(page, small, 90));
    EXPECT_FALSE(WriteJpeg(page, unopened, 90));
    EXPECT_FALSE(WriteJpeg(QImage(), roomy, 90));
}

} // namespace
