#include "Hex.h"
#include "MessageRecorder.h"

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
        EXPECT_THROW(CopyArchiveBlobToStream("x.jpg", storage.get(), r), ArchiveError) << hex;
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

}

TEST(StorageBlobs, BitmapsSavedAsStreams)
{
    auto storage = NamedStorage::CreateTemporary();
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QImage back;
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
