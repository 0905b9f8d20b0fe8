/*
 * Compares the direct JPEG reader with Qt's own reader, which serves as the reference. A table of
 * cases describes pictures to encode; each is decoded directly, through DecodePicture and row by
 * row, and the results must match Qt's exactly or the reader must decline. A reader that declines
 * has to leave the device at its start, because the fallback reads from the same device. The last
 * test feeds it data that is no usable JPEG.
 */
#include "document/ImageLoader.h"
#include "imaging/JpegReader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One picture to encode and how it should be read. The table fills the fields by position, so
// their order matters, and a new field belongs at the end with a default that leaves existing rows
// unchanged.
struct Case {
    const char* name;
    int w, h, reduction;
    bool direct; // decoded straight, else left to Qt's reader
    int dotsPerMeter = 0;
    QImage::Format format = QImage::Format_RGB32;
    const char* text = nullptr;
    bool profile = false;
    bool progressive = false;
    int cut = 0; // bytes cut off the end
};

// Encodes the picture a case describes. The three colour channels follow different formulas of x
// and y, so swapped channels or shifted rows and columns show up in a comparison.
QByteArray jpegOf(const Case& c)
{
    QImage photo(c.w, c.h, c.format);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            photo.setPixel(x, y,
                           c.format == QImage::Format_Grayscale8 ? uint((x * 3 + y) & 255)
                                                                  : qRgb(x & 255, (y * 3) & 255, (x ^ y) & 255));
    // Zero leaves the image's default resolution. 11811 dots per metre are 300 dpi (300 / 0.0254),
    // and 4000 are 40 per centimetre.
    if (c.dotsPerMeter) {
        photo.setDotsPerMeterX(c.dotsPerMeter);
        photo.setDotsPerMeterY(c.dotsPerMeter);
    }
    if (c.text)
        photo.setText(QStringLiteral("Title"), QString::fromLatin1(c.text));
    if (c.profile)
        photo.setColorSpace(QColorSpace::SRgb);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(c.progressive);
    EXPECT_TRUE(writer.write(photo));
    // Cutting happens after encoding, so the header stays whole and the picture data ends early. A
    // cut of 0 changes nothing.
    bytes.chop(c.cut);
    return bytes;
}

// The reference picture. Scaled sides are rounded up: a width of 1601 at reduction 2 becomes (1601
// + 1) / 2 = 801.
QImage qtRead(const QByteArray& bytes, const Case& c)
{
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // Keeps the picture as stored; turning it by its orientation is no part of this comparison.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (c.reduction > 1)
        reader.setScaledSize(QSize((size.width() + c.reduction - 1) / c.reduction,
                                   (size.height() + c.reduction - 1) / c.reduction));
    return reader.read();
}

} // namespace

// Photos decoded straight give Qt's reader's picture exactly (pixels,
// format, size, resolution); everything else is left to Qt's reader with
// the device where it was, and DecodePicture's result is Qt's either way.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"whole", 640, 480, 1, true},
        {"half, 300 dpi", 1600, 1200, 2, true, 11811},
        {"quarter, per cm", 1200, 800, 4, true, 4000},
        {"eighth", 1600, 800, 8, true},
        {"progressive", 800, 600, 2, true, 0, QImage::Format_RGB32, nullptr, false, true},
        {"odd side", 1601, 1201, 2, false},
        {"grey", 800, 600, 1, false, 0, QImage::Format_Grayscale8},
        {"text", 640, 480, 1, false, 0, QImage::Format_RGB32, "page"},
        {"colour profile", 640, 480, 2, false, 0, QImage::Format_RGB32, nullptr, true},
        {"cut short", 640, 480, 2, false, 0, QImage::Format_RGB32, nullptr, false, false, 4000},
        {"reduction 3", 600, 600, 3, false},
    };
    return all;
}

TEST(JpegReader, DecodesTheCommonPhotoAsQtsReaderAndLeavesTheRest)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = jpegOf(c);
        const QImage expected = qtRead(bytes, c);
        // Holds for the shortened file too: Qt still returns a picture for it, so there is
        // something to compare with in every case.
        ASSERT_FALSE(expected.isNull());

        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        QImage image;
        QSize full;
        EXPECT_EQ(ReadJpegDirect(device, c.reduction, &image, &full), c.direct);
        if (c.direct) {
            EXPECT_EQ(image, expected);
            EXPECT_EQ(image.format(), expected.format());
            EXPECT_EQ(image.dotsPerMeterX(), expected.dotsPerMeterX());
            EXPECT_EQ(image.dotsPerMeterY(), expected.dotsPerMeterY());
            EXPECT_EQ(full, QSize(c.w, c.h));
        } else {
            EXPECT_EQ(device.pos(), 0);
        }

        // A direct decode has moved the device on, so it is rewound and DecodePicture starts from
        // the first byte as it would with a fresh file.
        device.seek(0);
        DecodeOptions options;
        options.reduction = c.reduction;
        const QImage decoded = DecodePicture(device, options);
        EXPECT_EQ(decoded, expected);
        EXPECT_EQ(decoded.dotsPerMeterX(), expected.dotsPerMeterX());
    }
}

// Row by row, the rows of the picture decoded straight, whatever rows are
// skipped; only a clean file read to its end finishes well. Pictures left
// to Qt's reader do not open and leave the device where it was.
TEST(JpegReader, RowsAreThoseOfThePictureDecodedStraight)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = jpegOf(c);
        // A shortened file has an intact header, so the row reader opens and the damage shows only
        // in Finish. ReadJpegDirect delivers a whole picture and can refuse the same file
        // outright.
        const bool cutShort = c.cut > 0;
        // Step 1 reads each row, while 2 and 37 leave gaps. With 480 rows and step 37 the last row
        // asked for is 444, so Finish must also cope with the 35 rows after it.
        for (const int step : {1, 2, 37}) {
            SCOPED_TRACE(step);
            QByteArray copy = bytes;
            QBuffer device(&copy);
            device.open(QIODevice::ReadOnly);
            JpegRowReader rows(device, c.reduction);
            ASSERT_EQ(rows.IsOpen(), c.direct || cutShort);
            if (!rows.IsOpen()) {
                EXPECT_EQ(device.pos(), 0);
                continue;
            }
            EXPECT_EQ(rows.FullSize(), QSize(c.w, c.h));
            if (cutShort) {
                EXPECT_FALSE(rows.Finish());
                continue;
            }
            QByteArray again = bytes;
            QBuffer whole(&again);
            whole.open(QIODevice::ReadOnly);
            QImage expected;
            ASSERT_TRUE(ReadJpegDirect(whole, c.reduction, &expected, nullptr));
            ASSERT_EQ(rows.Size(), expected.size());
            for (int y = 0; y < expected.height(); y += step) {
                // The row before stays readable beside the new one.
                const uint32_t* before = y > 0 ? rows.Row(y - 1) : nullptr;
                const uint32_t* row = rows.Row(y);
                ASSERT_NE(row, nullptr) << y;
                // Compares width x 4 bytes, the pixels of one row at four bytes each.
                ASSERT_EQ(std::memcmp(row, expected.constScanLine(y), size_t(expected.width()) * 4), 0) << y;
                // Checked only after the newer row was fetched: the earlier pointer must still
                // hold its own row, so the reader can't reuse one buffer for both.
                if (before) {
                    ASSERT_EQ(std::memcmp(before, expected.constScanLine(y - 1), size_t(expected.width()) * 4), 0) << y;
                }
            }
            EXPECT_TRUE(rows.Finish());
        }
    }
}

TEST(JpegReader, OtherPicturesAndDamagedHeadersAreLeftAlone)
{
    QImage png(20, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    png.save(&out, "PNG");
    // Three inputs: a valid PNG, the first bytes of a JPEG followed by garbage, and no data at
    // all. The length 11 covers four marker bytes and the seven letters.
    for (const QByteArray& data : {bytes, QByteArray("\xFF\xD8\xFF\xE0garbage", 11), QByteArray()}) {
        QByteArray copy = data;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        QImage image;
        EXPECT_FALSE(ReadJpegDirect(device, 1, &image, nullptr));
        EXPECT_EQ(device.pos(), 0);
        // A failed read must leave the caller's image untouched, here still null.
        EXPECT_TRUE(image.isNull());
    }
}
