#include "Hex.h"
#include "MessageRecorder.h"

#include "document/EmbeddedImageList.h"
#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;
using velmora::test::FromHex;

namespace {

QByteArray jpegBytes(QColor color = Qt::red)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

QByteArray readStream(const NamedStorage& storage, const std::string& name)
{
    auto s = storage.OpenStream(name);
    return s ? s->readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(StorageBlobs, BlobRoundTripThroughStreams)
{
    auto storage = NamedStorage::CreateTemporary();
    storage->CreateStream("a.jpg")->write("picture bytes");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ArchiveWriter w(buffer);
    EXPECT_TRUE(WriteStreamBlob(w, storage.get(), "a.jpg"));
    EXPECT_FALSE(WriteStreamBlob(w, storage.get(), "missing.jpg")); // a zero-length blob
    EXPECT_EQ(buffer.data(), FromHex("0d000000") + "picture bytes" + FromHex("00000000"));

    buffer.seek(0);
    ArchiveReader r(buffer);
    EXPECT_TRUE(CopyArchiveBlobToStream("copy.jpg", storage.get(), r));
    EXPECT_TRUE(CopyArchiveBlobToStream("empty.jpg", storage.get(), r));
    EXPECT_EQ(readStream(*storage, "copy.jpg"), "picture bytes");
    EXPECT_EQ(storage->StreamSize("empty.jpg"), 0);
}

TEST(StorageBlobs, LengthsBeyondTheInputFailCleanly)
{
    auto storage = NamedStorage::CreateTemporary();
    for (const char* hex : {"ffffff7f 41 42", "0a000000 41 42", "feffffff", "0100"}) {
        QBuffer buffer;
        buffer.setData(FromHex(hex));
        buffer.open(QIODevice::ReadOnly);
        ArchiveReader r(buffer);
        EXPECT_THROW((void)CopyArchiveBlobToStream("x.jpg", storage.get(), r), ArchiveError) << hex;
        EXPECT_FALSE(storage->StreamExists("x.jpg")) << hex;
    }
}

TEST(StorageBlobs, BlobToFileKeepsTheOldFileUnlessComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.jpg");
    writeFile(path, "old");
    {
        QBuffer truncated;
        truncated.setData(FromHex("08000000") + "part");
        truncated.open(QIODevice::ReadOnly);
        ArchiveReader r(truncated);
        EXPECT_FALSE(CopyArchiveBlobToFile(path, r));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    f.close();

    QBuffer whole;
    whole.setData(FromHex("04000000") + "new!");
    whole.open(QIODevice::ReadOnly);
    ArchiveReader r(whole);
    EXPECT_TRUE(CopyArchiveBlobToFile(path, r));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new!");
    EXPECT_EQ(dir.path(), QFileInfo(path).absolutePath());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind
}

TEST(StorageBlobs, FileBlobsAndImport)
{
    QTemporaryDir dir;
    const QByteArray jpeg = jpegBytes();
    writeFile(dir.filePath("p.jpg"), jpeg);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ArchiveWriter w(buffer);
    EXPECT_TRUE(WriteFileBlob(w, dir.filePath("p.jpg")));
    EXPECT_FALSE(WriteFileBlob(w, dir.filePath("none.jpg")));
    QByteArray expected;
    const int32_t len = jpeg.size();
    expected.append(reinterpret_cast<const char*>(&len), 4).append(jpeg).append(FromHex("00000000"));
    EXPECT_EQ(buffer.data(), expected);

    auto storage = NamedStorage::CreateTemporary();
    const std::string first = ImportFileToStorage(storage.get(), dir.filePath("p.jpg"));
    const std::string second = ImportFileToStorage(storage.get(), dir.filePath("p.jpg"));
    ASSERT_EQ(first.size(), 16u); // yyMMddhhmmss.jpg
    EXPECT_NE(first, second);     // the same second gives unique names
    EXPECT_EQ(readStream(*storage, first), jpeg);
    EXPECT_EQ(readStream(*storage, second), jpeg);
    EXPECT_EQ(ImportFileToStorage(storage.get(), dir.filePath("none.jpg")), "");
}

TEST(StorageBlobs, BitmapsSavedAsStreams)
{
    auto storage = NamedStorage::CreateTemporary();
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const std::string name = SaveBitmapAsJpegStream(image, storage.get());
    ASSERT_FALSE(name.empty());
    QImage back;
    EXPECT_TRUE(back.loadFromData(readStream(*storage, name), "JPEG"));
    EXPECT_EQ(back.size(), image.size());
    EXPECT_TRUE(SaveBitmapToStream("p.png", "image/png", storage.get(), image));
    EXPECT_TRUE(back.loadFromData(readStream(*storage, "p.png"), "PNG"));
    EXPECT_EQ(back.pixel(3, 3), image.pixel(3, 3));
    EXPECT_FALSE(SaveBitmapToStream("x", "image/none", storage.get(), image));
    EXPECT_FALSE(storage->StreamExists("x"));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ArchiveWriter w(buffer);
    EXPECT_TRUE(WriteBitmapBlob(image, "image/jpeg", w));
    buffer.seek(0);
    ArchiveReader r(buffer);
    const int32_t length = r.ReadI32();
    EXPECT_EQ(length, r.Remaining());
    const std::string bytes = r.ReadBytes(length);
    EXPECT_TRUE(back.loadFromData(QByteArray(bytes.data(), length)));
}

TEST(EmbeddedImageList, OnlyPicturesAreEmbeddedAndReadIntoUniqueStreams)
{
    velmora::test::MessageRecorder messages;
    QTemporaryDir dir;
    const QByteArray jpeg = jpegBytes();
    writeFile(dir.filePath("photo.jpg"), jpeg);
    writeFile(dir.filePath("secret.jpg"), "not a picture at all");
    auto source = NamedStorage::CreateTemporary();
    source->CreateStream("s1.jpg")->write("stream picture");

    const std::vector<std::string> names{LocalPathToStored(dir.filePath("photo.jpg")),
                                         LocalPathToStored(dir.filePath("secret.jpg")), "s1.jpg", "bitmap"};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ArchiveWriter w(buffer);
    EXPECT_EQ(WriteEmbeddedImages(w, source.get(), names, {1, 1, 2, 3}), 0);

    auto target = NamedStorage::CreateTemporary();
    target->CreateStream("s1.jpg")->write("taken");
    buffer.seek(0);
    ArchiveReader r(buffer);
    ASSERT_EQ(EmbeddedImageList::ReadCount(r), 4);
    std::vector<EmbeddedImageList::Entry> read;
    for (int i = 0; i < 4; ++i)
        read.push_back(EmbeddedImageList::ReadEntry(r, target.get()));
    EXPECT_EQ(r.Remaining(), 0);
    EXPECT_EQ(read[0].oldName, names[0]);
    EXPECT_EQ(readStream(*target, read[0].newName), jpeg);
    EXPECT_EQ(target->StreamSize(read[1].newName), 0); // the non-picture stays out
    EXPECT_EQ(read[2].newName, "s2.jpg");              // "s1.jpg" was taken
    EXPECT_EQ(readStream(*target, "s2.jpg"), "stream picture");
    EXPECT_EQ(readStream(*target, "s1.jpg"), "taken");
    EXPECT_EQ(read[3].kind, 3);
    EXPECT_TRUE(messages.Messages().isEmpty());
}
