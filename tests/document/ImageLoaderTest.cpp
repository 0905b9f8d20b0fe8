/*
 * Checks how picture references turn into images: from files, storage streams, registered
 * resources and the texture pack, and how photos decode at reduced sizes. The fixture provides a
 * temporary folder that serves as the program folder, a temporary storage and a message recorder;
 * its helpers place small PNGs or hand-made packs there before a load. A source that yields no
 * picture must give a null image silently, while a damaged pack must also produce one message. The
 * final test uses no fixture and holds the decoder against QImageReader.
 */
#include "Fifo.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "document/CResImage.h"
#include "document/ImageLoader.h"
#include "document/TexturePack.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QResource>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// PNG is lossless and RGB32 has no transparency, so a loaded pixel can be compared exactly with
// the qRgb() value passed here.
QByteArray pngOf(QRgb colour, int w = 3, int h = 2)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A pack of (number text, picture bytes) entries, optionally cut short.
QByteArray packOf(const std::vector<std::pair<std::string, QByteArray>>& entries, int32_t count = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter ar(buffer);
    // The count is written as given, without regard to the entries that follow, so a pack can
    // promise more than it holds: one entry with count 100000 is how a damaged header is made. The
    // default of -1 means the true number of entries.
    ar.WriteI32(count >= 0 ? count : int32_t(entries.size()));
    for (const auto& [number, picture] : entries) {
        ar.WriteString(number);
        ar.WriteI32(int32_t(picture.size()));
        ar.WriteRaw(picture.constData(), picture.size());
    }
    return bytes;
}

class LoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        storage = platform::NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage && folder.isValid());
        // The trailing slash is needed because file names are appended to this string directly, as
        // the shipped pack test does with its own folder.
        programFolder = folder.path() + '/';
    }
    // Env() outlives a single test, so whatever a load changed there is put back before the next
    // one starts.
    void TearDown() override { Env().ResetToConstructed(); }

    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        // Creates the parent folders first, since QFile does not: "mask/m.png" needs "mask" to
        // exist before the open can succeed.
        QDir(folder.path()).mkpath(QFileInfo(folder.path() + '/' + relative).path());
        QFile f(folder.path() + '/' + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void writeStream(const std::string& name, const QByteArray& bytes)
    {
        auto s = storage->CreateStream(name);
        ASSERT_TRUE(s);
        s->write(bytes);
    }

    QTemporaryDir folder;
    QString programFolder;
    std::unique_ptr<platform::NamedStorage> storage;
    velmora::test::MessageRecorder messages;
};

TEST_F(LoaderTest, LoadsEachSourceKind)
{
    writeFile("mask/m.png", pngOf(qRgb(255, 0, 0)));
    writeStream("s.png", pngOf(qRgb(0, 255, 0)));
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(VELMORA_FIXTURES_DIR "/document/bitmaps.rcc")));

    CResImage library;
    library.m_name = "mask\\m.png";
    CResImage absolute;
    // The same file as above, now named by its full path in stored form and marked with mode 2.
    // The program folder must not be put in front of it.
    absolute.m_name = platform::LocalPathToStored(folder.path()) + "\\mask\\m.png";
    absolute.m_mode = 2;
    CResImage stream;
    stream.m_name = "s.png";
    stream.m_sourceKind = kImageFromStorage;
    CResImage resource;
    resource.m_sourceKind = kImageFromResource;
    resource.m_mode = 0x10000 | 7001; // only the low 16 bits are the id

    EXPECT_EQ(LoadResImageBitmap(library, storage.get(), programFolder).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(LoadResImageBitmap(absolute, storage.get(), programFolder).pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(LoadResImageBitmap(stream, storage.get(), programFolder).pixel(0, 0), qRgb(0, 255, 0));
    const QImage fromResource = LoadResImageBitmap(resource, storage.get(), programFolder);
    // The size is asserted before any pixel is read, because pixel(3, 1) is only valid in a
    // picture of at least 4 x 2. The two opposite corners differ in colour, so a picture turned by
    // half would fail.
    ASSERT_EQ(fromResource.size(), QSize(4, 2));
    EXPECT_EQ(fromResource.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(fromResource.pixel(3, 1), qRgb(0, 255, 0));
    QResource::unregisterResource(QStringLiteral(VELMORA_FIXTURES_DIR "/document/bitmaps.rcc"));
}

TEST_F(LoaderTest, MissingOrUndecodablePicturesLoadAsNothingWithoutMessages)
{
    writeFile("bad.png", "not a picture");
    writeStream("bad", "not a picture");
    // Each reference fails in its own way: the source is absent, its bytes are no picture, or its
    // kind is 7, which must load as nothing too. Names and kinds not set below keep their
    // defaults.
    CResImage noFile, badFile, noStream, badStream, noResource, otherKind;
    noFile.m_name = "nothing.png";
    badFile.m_name = "bad.png";
    noStream.m_name = "nothing", noStream.m_sourceKind = kImageFromStorage;
    badStream.m_name = "bad", badStream.m_sourceKind = kImageFromStorage;
    noResource.m_sourceKind = kImageFromResource, noResource.m_mode = 9999;
    otherKind.m_name = "bad.png", otherKind.m_sourceKind = 7;
    for (CResImage* r : {&noFile, &badFile, &noStream, &badStream, &noResource, &otherKind})
        EXPECT_TRUE(LoadResImageBitmap(*r, storage.get(), programFolder).isNull());
    // A storage picture asked for without a storage must also come back null rather than crash.
    EXPECT_TRUE(LoadResImageBitmap(badStream, nullptr, programFolder).isNull());
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(LoaderTest, OnlyRegularFilesAreOpenedAsPictures)
{
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that opened
    // it blindly would hang here. The link checks that the file type is judged by what the link
    // leads to, and /dev/zero would supply bytes without end.
    velmora::test::Fifo fifo(folder.path() + "/fifo.jpg");
    QDir(folder.path()).mkdir("folder.jpg");
    writeFile("real.png", pngOf(qRgb(1, 2, 3)));
    ASSERT_TRUE(QFile::link(fifo.Path(), folder.path() + "/link-to-fifo.jpg"));
    for (const QString& path : {fifo.Path(), folder.path() + "/link-to-fifo.jpg", QStringLiteral("/dev/zero"),
                                QStringLiteral("/proc/self/fd/0"), folder.path() + "/folder.jpg"}) {
        SCOPED_TRACE(path.toStdString());
        const std::string stored = platform::LocalPathToStored(path);
        // Starts as false so that only a finished call which found nothing on both routes can turn
        // it true. DecodePictureFile runs only if LoadStoredPicture gave a null image.
        bool nothing = false;
        EXPECT_TRUE(fifo.ReturnsWithoutWaiting([&] {
            nothing = LoadStoredPicture(stored, kImageFromFile, storage.get()).isNull() &&
                      DecodePictureFile(path).isNull();
        }));
        EXPECT_TRUE(nothing);
    }
    // The counterpart to the refusals above: an ordinary file still loads, and a picture of the
    // file kind needs no storage.
    EXPECT_EQ(LoadStoredPicture(platform::LocalPathToStored(folder.path() + "/real.png"), kImageFromFile, nullptr)
                  .pixel(0, 0),
              qRgb(1, 2, 3));
}

TEST_F(LoaderTest, TextureImportsTheWholePackOnFirstUse)
{
    // The pack goes into the program folder under its fixed name, where the first texture load
    // finds it. Asking for 17 must also import 3, each into a stream named "texture_resource" plus
    // its number.
    writeFile(kTexturePackFileName, packOf({{"3", pngOf(qRgb(1, 2, 3))}, {"17", pngOf(qRgb(4, 5, 6))}}));
    CResImage texture;
    texture.m_sourceKind = kImageBuiltInTexture;
    texture.m_number = 17;
    EXPECT_EQ(LoadResImageBitmap(texture, storage.get(), programFolder).pixel(0, 0), qRgb(4, 5, 6));
    EXPECT_EQ(texture.m_name, "texture_resource17");
    EXPECT_TRUE(storage->StreamExists("texture_resource3"));

    // Later loads use the imported streams, even when the pack is gone.
    QFile::remove(folder.path() + '/' + kTexturePackFileName);
    // m_name still says "texture_resource17" from the first load, so getting the colour of texture
    // 3 shows that the number decides, not the name left behind.
    texture.m_number = 3;
    EXPECT_EQ(LoadResImageBitmap(texture, storage.get(), programFolder).pixel(0, 0), qRgb(1, 2, 3));

    // A number the pack does not hold loads as nothing.
    texture.m_number = 5;
    EXPECT_TRUE(LoadResImageBitmap(texture, storage.get(), programFolder).isNull());
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(LoaderTest, DamagedPacksKeepTheTexturesBeforeTheDamage)
{
    const QByteArray good = pngOf(qRgb(9, 9, 9));
    struct Case {
        const char* what;
        QByteArray pack;
        bool firstKept;
    };
    QByteArray cut = packOf({{"1", good}, {"2", good}});
    // Takes five bytes off the second picture while its length field keeps the full size. The
    // first entry is complete and must stay imported even though the import as a whole reports
    // failure.
    cut.chop(5);
    // A count of 100000 for a single entry must be refused before anything is stored, so even the
    // good first texture is not kept. The four 0xff bytes read as the 32-bit count -1.
    const Case cases[] = {
        {"second picture cut short", cut, true},
        {"count beyond the data", packOf({{"1", good}}, 100000), false},
        {"negative count", QByteArray("\xff\xff\xff\xff" "junk", 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new storage for each case, or texture 1 kept by the first case would still be found in
        // the later ones.
        auto fresh = platform::NamedStorage::CreateTemporary();
        writeFile("p.pak", c.pack);
        messages.Clear();
        EXPECT_FALSE(ImportTexturePack(*fresh, folder.path() + "/p.pak"));
        EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("纹理文件格式出错！")});
        EXPECT_EQ(fresh->StreamExists("texture_resource1"), c.firstKept);
    }
    messages.Clear();
    // A pack that does not exist fails the import as well, but without a message, unlike one that
    // is damaged.
    EXPECT_FALSE(ImportTexturePack(*storage, folder.path() + "/none.pak"));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(LoaderTest, ATextureTheStorageDoesNotTakeFailsTheImport)
{
    writeFile("p.pak", packOf({{"1", pngOf(qRgb(9, 9, 9))}}));
    auto gone = platform::NamedStorage::CreateTemporary();
    // With its folder deleted the storage can no longer create streams. The pack itself is sound,
    // so the message must be the general one and not the one about the format.
    ASSERT_TRUE(QDir(gone->Path()).removeRecursively());
    EXPECT_FALSE(ImportTexturePack(*gone, folder.path() + "/p.pak"));
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("纹理文件出错！")});
}

TEST_F(LoaderTest, ShippedPackHoldsTheTwentyFourTextures)
{
    const QString installed = platform::paths::InstallDataDir() + '/';
    ASSERT_TRUE(QFile::exists(installed + kTexturePackFileName));
    for (int number = 0; number < 24; ++number) {
        SCOPED_TRACE(number);
        CResImage texture;
        texture.m_sourceKind = kImageBuiltInTexture;
        texture.m_number = number;
        // One storage serves the whole loop, so the pack is imported for number 0 and the numbers
        // up to 23 can come from its streams.
        const QImage image = LoadResImageBitmap(texture, storage.get(), installed);
        EXPECT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 64);
    }
}

} // namespace

// Photos decode into pooled memory: the same pixels, format, size and
// resolution as Qt's reader gives, reduced or not, colour or grey, and
// also where the reader cannot reduce exactly and decodes whole first.
TEST(DecodePicture, PooledDecodingEqualsQtsReader)
{
    struct Case {
        int w, h, reduction;
        bool grey;
    };
    for (const Case c : {Case{800, 700, 1, false}, Case{1600, 1400, 2, false}, Case{1601, 1401, 2, false},
                         Case{3200, 1800, 4, false}, Case{1200, 900, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " / " << c.reduction);
        QImage photo(c.w, c.h, c.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                photo.setPixel(x, y, c.grey ? uint((x * 3 + y) & 255) : qRgb(x & 255, (y * 3) & 255, (x ^ y) & 255));
        photo.setDotsPerMeterX(11811);
        photo.setDotsPerMeterY(11811);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        // JPEG loses detail, so the decoded pixels are compared with what Qt reads from the same
        // bytes, not with the painted photo.
        ASSERT_TRUE(photo.save(&out, "JPG", 85));

        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QImageReader reader(&in);
        if (c.reduction > 1)
            reader.setScaledSize(
                QSize((c.w + c.reduction - 1) / c.reduction, (c.h + c.reduction - 1) / c.reduction));
        const QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull());

        // A second buffer over the same bytes, because the first one has already been read from
        // its start.
        QBuffer again(&bytes);
        again.open(QIODevice::ReadOnly);
        DecodeOptions options;
        options.reduction = c.reduction;
        QSize full;
        options.fullSize = &full;
        const QImage decoded = DecodePicture(again, options);
        EXPECT_EQ(decoded, expected);
        EXPECT_EQ(decoded.format(), expected.format());
        // Comparing QImages does not cover their resolution, so it needs a check of its own. The
        // full size must be that of the photo before any reduction.
        EXPECT_EQ(decoded.dotsPerMeterX(), expected.dotsPerMeterX());
        EXPECT_EQ(full, QSize(c.w, c.h));
    }
}
