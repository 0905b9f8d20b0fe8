/*
 * Checks that pictures drawn during one start of the program are kept in a file and come back from
 * it at the next. Each DrawnPictureCache on the same path stands for one start: Get asks for a
 * picture by key, with a function that draws it if the file has none, and SaveStartPictures ends
 * the collecting and writes the file. The fixture's keepAll fills the file; later caches are given
 * notDrawn, so a picture missing from the file fails the test.
 */
#include "platform/DrawnPictureCache.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage picture(QImage::Format format, int width, int height, QRgb ink)
{
    QImage image(width, height, format);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgba(ink));
    // The ellipse is not quite round: in a 15 by 15 picture it is 13.5 wide and 14 high, so rows
    // and columns that changed places would show. Antialiasing adds partly covered pixels along
    // the edge, and with them values between the plain colours.
    p.drawEllipse(QRectF(0.5, 0.5, width - 1.5, height - 1.0));
    return image;
}

// A draw that must not happen: the picture was to come from the file.
QImage notDrawn()
{
    // ADD_FAILURE rather than FAIL, which returns without a value and so cannot be used in a
    // function that returns a QImage.
    ADD_FAILURE() << "drawn again";
    return {};
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it; a failed one leaves only this function, not the
// test that called it.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct Kept {
    QString key;
    QImage image;
};

const std::vector<Kept>& keptPictures()
{
    // Opaque and with alpha, and rows that are not a multiple of 4 bytes wide
    // in Qt's sense (odd edges).
    static const std::vector<Kept> pictures = {
        {QStringLiteral("shell/152"), picture(QImage::Format_RGB32, 15, 15, 0xFFC0392B)},
        {QStringLiteral("tile/粘/#ff4e9a06/16"), picture(QImage::Format_ARGB32_Premultiplied, 16, 16, 0xC04E9A06)},
        {QStringLiteral("tile/·/#ffaaaaaa/3"), picture(QImage::Format_ARGB32_Premultiplied, 3, 3, 0x80AAAAAA)},
        {QStringLiteral("straight alpha"), picture(QImage::Format_ARGB32, 7, 5, 0x40123456)},
    };
    return pictures;
}

class DrawnPictureCacheTest : public ::testing::Test {
protected:
    // Asks for every picture, each to be drawn, and saves them.
    void keepAll(const QByteArray& fingerprint, const char* what = "")
    {
        DrawnPictureCache cache(file, fingerprint);
        for (const Kept& k : keptPictures()) {
            int draws = 0;
            EXPECT_EQ(cache.Get(k.key,
                                [&] {
                                    ++draws;
                                    return k.image;
                                }),
                      k.image)
                << what;
            // One draw each means the file gave nothing, so it has to be missing, unusable or of
            // another fingerprint when keepAll is called.
            EXPECT_EQ(draws, 1) << what << " " << qPrintable(k.key);
        }
        ASSERT_TRUE(cache.SaveStartPictures()) << what;
    }

    // Must stay declared above file, whose initializer calls it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drawn-pictures"));
};

TEST_F(DrawnPictureCacheTest, PicturesDrawnAtOneStartComeBackWholeAtTheNext)
{
    keepAll("fonts A");
    const QByteArray written = readAll(file);
    DrawnPictureCache next(file, "fonts A");
    for (const Kept& k : keptPictures()) {
        const QImage back = next.Get(k.key, notDrawn);
        EXPECT_EQ(back.format(), k.image.format()) << qPrintable(k.key);
        EXPECT_EQ(back, k.image) << qPrintable(k.key);
    }
    // Everything was found: the file stays as it was.
    EXPECT_FALSE(next.SaveStartPictures());
    EXPECT_EQ(readAll(file), written);
}

TEST_F(DrawnPictureCacheTest, OnlyPicturesAskedForBeforeTheSaveAreWritten)
{
    DrawnPictureCache cache(file, "fonts A");
    const Kept& first = keptPictures()[0];
    const Kept& later = keptPictures()[1];
    cache.Get(first.key, [&] { return first.image; });
    ASSERT_TRUE(cache.SaveStartPictures());
    int draws = 0;
    const auto drawLater = [&] {
        ++draws;
        return later.image;
    };
    // After the save a picture is neither collected for the file nor held in memory: two requests
    // draw twice.
    EXPECT_EQ(cache.Get(later.key, drawLater), later.image);
    EXPECT_EQ(cache.Get(later.key, drawLater), later.image);
    EXPECT_EQ(draws, 2);
    EXPECT_FALSE(cache.SaveStartPictures());

    DrawnPictureCache next(file, "fonts A");
    EXPECT_EQ(next.Get(first.key, notDrawn), first.image);
    draws = 0;
    EXPECT_EQ(next.Get(later.key, drawLater), later.image);
    EXPECT_EQ(draws, 1);
    // The file keeps what it held beside what this start added.
    ASSERT_TRUE(next.SaveStartPictures());
    DrawnPictureCache third(file, "fonts A");
    EXPECT_EQ(third.Get(first.key, notDrawn), first.image);
    EXPECT_EQ(third.Get(later.key, notDrawn), later.image);
}

// Pictures of other fonts, or a file that does not read back whole, are
// drawn again, and the file written anew is sound.
TEST_F(DrawnPictureCacheTest, OtherFontsOrADamagedFileAreDrawnAgain)
{
    keepAll("fonts A");
    const QByteArray sound = readAll(file);
    // The edits below reach up to byte 52 and one cut takes 9 bytes off the end, so a very short
    // file would put them out of range.
    ASSERT_GT(sound.size(), 200);
    QByteArray tooLarge = sound;
    // The first picture's width (after magic, version, fingerprint, count,
    // key and format) made 100000.
    const qsizetype widthAt = 4 + 4 + 4 + 7 + 4 + 4 + 18 + 4;
    // 100000 is 0x000186A0, stored highest byte first in bytes 49 to 52.
    tooLarge[widthAt] = char(0x00);
    tooLarge[widthAt + 1] = char(0x01);
    tooLarge[widthAt + 2] = char(0x86);
    tooLarge[widthAt + 3] = char(0xA0);
    QByteArray longer = sound + "x";
    QByteArray otherVersion = sound;
    // The version fills bytes 4 to 7, highest first, so changing byte 7 is enough to make it 2.
    otherVersion[7] = char(2);
    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray fingerprint;
    };
    const Case cases[] = {
        {"other fonts", sound, "fonts B"},
        {"cut short", sound.left(sound.size() - 9), "fonts A"},
        {"cut in its head", sound.left(10), "fonts A"},
        {"empty", QByteArray(), "fonts A"},
        {"a picture too large", tooLarge, "fonts A"},
        {"bytes after the last picture", longer, "fonts A"},
        {"another version", otherVersion, "fonts A"},
        {"not a cache", QByteArray(600, 'z'), "fonts A"},
    };
    for (const Case& c : cases) {
        writeAll(file, c.bytes);
        // keepAll expects a draw for every picture, even where only the end of the file is cut
        // off, so a file is used whole or not at all.
        keepAll(c.fingerprint, c.what);
        DrawnPictureCache next(file, c.fingerprint);
        for (const Kept& k : keptPictures())
            EXPECT_EQ(next.Get(k.key, notDrawn), k.image) << c.what;
    }
}

TEST_F(DrawnPictureCacheTest, WithoutAFingerprintNothingIsKept)
{
    DrawnPictureCache cache(file, QByteArray());
    const Kept& k = keptPictures()[0];
    int draws = 0;
    for (int i = 0; i < 2; ++i)
        cache.Get(k.key, [&] {
            ++draws;
            return k.image;
        });
    EXPECT_EQ(draws, 2);
    EXPECT_FALSE(cache.SaveStartPictures());
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
