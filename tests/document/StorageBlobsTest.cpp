/*
 * Checks how pictures move between an album archive, files on disk and the named streams of a
 * storage. A blob is a length followed by its bytes, and the embedded picture list puts a name and
 * a kind before each blob. The list can be read in two ways: by copying every picture into a
 * stream, or in place, where streams refer to the bytes in the album file until the storage has
 * taken them over. Most tests write an archive, read it back with the matching reader and compare
 * streams, and damaged input must fail without leaving a partial stream or file.
 */
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/CAlbumData.h"
#include "document/EmbeddedImageList.h"
#include "document/InPlacePictureList.h"
#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"
#include "platform/ReadContext.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace platform;
using velmora::test::FromHex;

namespace {

// A really encoded picture, needed where the code under test looks at the content and not just at
// the file name.
QByteArray jpegBytes(QColor color = Qt::red)
{
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

// The marker keeps a stream that doesn't exist apart from one that exists but is empty.
QByteArray readStream(const NamedStorage& storage, const std::string& name)
{
    auto s = storage.OpenStream(name);
    return s ? s->readAll() : QByteArray("<missing>");
}

// A failed ASSERT_TRUE returns only from this helper: the test is marked as failed, but the caller
// carries on. The file is closed on return, so callers can read it straight away.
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
    // The length is 32 bits, little-endian: "picture bytes" has 13 characters, hence 0d. The
    // missing stream still writes its zero length, so a reader that expects two blobs stays in
    // step.
    EXPECT_EQ(buffer.data(), FromHex("0d000000") + "picture bytes" + FromHex("00000000"));

    buffer.seek(0);
    ArchiveReader r(buffer);
    EXPECT_TRUE(CopyArchiveBlobToStream("copy.jpg", storage.get(), r));
    // A zero length is valid input: the call succeeds and creates an empty stream, although
    // writing that blob reported false.
    EXPECT_TRUE(CopyArchiveBlobToStream("empty.jpg", storage.get(), r));
    EXPECT_EQ(readStream(*storage, "copy.jpg"), "picture bytes");
    EXPECT_EQ(storage->StreamSize("empty.jpg"), 0);
}

TEST(StorageBlobs, LengthsBeyondTheInputFailCleanly)
{
    auto storage = NamedStorage::CreateTemporary();
    // In turn: a huge length with two bytes behind it, a length of 10 with two bytes, a negative
    // length (-2), and a length field cut in half.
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
        // Promises 8 bytes and holds 4. Unlike the copy into a stream, which throws, the copy into
        // a file reports this by returning false.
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
    // As with streams, a missing file returns false but still writes a zero length, which is the
    // second blob in the expected bytes.
    EXPECT_FALSE(WriteFileBlob(w, dir.filePath("none.jpg")));
    QByteArray expected;
    const int32_t len = jpeg.size();
    expected.append(reinterpret_cast<const char*>(&len), 4).append(jpeg).append(FromHex("00000000"));
    EXPECT_EQ(buffer.data(), expected);

    auto storage = NamedStorage::CreateTemporary();
    const std::string first = ImportFileToStorage(storage.get(), dir.filePath("p.jpg"));
    const std::string second = ImportFileToStorage(storage.get(), dir.filePath("p.jpg"));
    // Twelve digits of date and time plus the four characters of ".jpg" make 16.
    ASSERT_EQ(first.size(), 16u); // yyMMddhhmmss.jpg
    EXPECT_NE(first, second);     // the same second gives unique names
    EXPECT_EQ(readStream(*storage, first), jpeg);
    EXPECT_EQ(readStream(*storage, second), jpeg);
    // An empty name is how a failed import is reported, so callers have to check for it before
    // using the result as a stream name.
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
    // JPEG is lossy, so only the size is compared here. The PNG below is lossless and can be
    // compared by pixel.
    EXPECT_EQ(back.size(), image.size());
    EXPECT_TRUE(SaveBitmapToStream("p.png", "image/png", storage.get(), image));
    EXPECT_TRUE(back.loadFromData(readStream(*storage, "p.png"), "PNG"));
    EXPECT_EQ(back.pixel(3, 3), image.pixel(3, 3));
    // A type that can't be encoded has to fail without leaving an empty stream under the requested
    // name.
    EXPECT_FALSE(SaveBitmapToStream("x", "image/none", storage.get(), image));
    EXPECT_FALSE(storage->StreamExists("x"));

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ArchiveWriter w(buffer);
    EXPECT_TRUE(WriteBitmapBlob(image, "image/jpeg", w));
    buffer.seek(0);
    ArchiveReader r(buffer);
    const int32_t length = r.ReadI32();
    // Nothing may follow the picture, so the length just read must equal the rest of the buffer.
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
    // Named like a picture but not one: the content decides whether a file's bytes go into the
    // album.
    writeFile(dir.filePath("secret.jpg"), "not a picture at all");
    auto source = NamedStorage::CreateTemporary();
    source->CreateStream("s1.jpg")->write("stream picture");

    const std::vector<std::string> names{LocalPathToStored(dir.filePath("photo.jpg")),
                                         LocalPathToStored(dir.filePath("secret.jpg")), "s1.jpg", "bitmap"};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ArchiveWriter w(buffer);
    // The kinds match the names by position: two files, one stream, and one of kind 3. The refused
    // file still gets an entry, with no bytes, so the count read back is 4 and later entries keep
    // their places.
    EXPECT_EQ(WriteEmbeddedImages(w, source.get(), names, {1, 1, 2, 3}), 0);

    auto target = NamedStorage::CreateTemporary();
    // Occupies the name that the third entry brings along, so reading has to choose another and
    // must leave this content untouched.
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
    // Leaving out the file that isn't a picture happens silently; the user gets no message about
    // it.
    EXPECT_TRUE(messages.Messages().isEmpty());
}

namespace {

// An entry as the album file holds it; name written as given (a header
// of 0xFF 0xFFFE starts a 16-bit text).
void writeEntry(ArchiveWriter& w, const QByteArray& nameField, int32_t kind, int32_t length, const QByteArray& bytes)
{
    w.WriteRaw(nameField.constData(), nameField.size());
    w.WriteI32(kind);
    // The length is passed apart from the bytes so that a test can write a header that doesn't
    // match what follows it.
    w.WriteI32(length);
    w.WriteRaw(bytes.constData(), bytes.size());
}

// Covers only names short enough for a single length byte. 0xFF announces a longer form, which the
// next test builds by hand for its 700-character name.
QByteArray shortName(const std::string& name)
{
    return QByteArray(1, char(name.size())) + QByteArray::fromStdString(name);
}

} // namespace

TEST(EmbeddedImageList, PicturesListedInPlaceReadTheirOwnBytesWhateverTheirHeaders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("album.bin");
    // Pictures larger than a read buffer, a name too long to be read at once
    // with its header, a 16-bit name, an empty entry, then what follows.
    const QByteArray first(40000, 'a');
    const QByteArray second(70000, 'b');
    const std::string longName(700, 'n');
    // 700 is 0x02BC, so the field starts with ff, bc, 02: the marker for a longer name, then a
    // 16-bit length with its low byte first.
    const QByteArray longField = QByteArray::fromHex("ff") + QByteArray(1, char(longName.size() & 0xFF)) +
                                 QByteArray(1, char(longName.size() >> 8)) + QByteArray::fromStdString(longName);
    // "图片" in UTF-16LE, read as its GBK bytes.
    const QByteArray wideField = QByteArray::fromHex("fffeff02fe564772");
    const QByteArray third("third picture");
    {
        // The inner scope closes the file, so everything is on disk before it is opened again for
        // reading.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ArchiveWriter w(out);
        w.WriteI32(4);
        writeEntry(w, shortName("/photos/one.jpg"), EmbeddedImageList::kFileSource, first.size(), first);
        writeEntry(w, longField, EmbeddedImageList::kStreamSource, second.size(), second);
        writeEntry(w, wideField, EmbeddedImageList::kStreamSource, third.size(), third);
        writeEntry(w, shortName(""), 3, 0, {});
        // Reading this string back shows that the in-place reader stepped over every picture by
        // exactly its length.
        w.WriteString("after");
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    // The pictures' bytes stay in the album file, so the storage needs its own hold on that file
    // to serve the streams later.
    const auto outside = NamedStorage::HoldOutsideFile(in.handle());
    ASSERT_TRUE(outside);
    ArchiveReader r(in);
    ASSERT_EQ(EmbeddedImageList::ReadCount(r), 4);
    std::vector<EmbeddedImageList::Entry> read;
    for (int i = 0; i < 4; ++i)
        read.push_back(EmbeddedImageList::ReadEntryInPlace(r, *storage, outside));
    EXPECT_EQ(r.ReadString(), "after");
    EXPECT_EQ(r.Remaining(), 0);

    EXPECT_EQ(read[0].oldName, "/photos/one.jpg");
    EXPECT_EQ(read[0].kind, EmbeddedImageList::kFileSource);
    EXPECT_EQ(readStream(*storage, read[0].newName), first);
    EXPECT_EQ(read[1].oldName, longName);
    // Longer than a stream name can be: kept as it was, and told.
    EXPECT_FALSE(read[1].copied);
    // The 16-bit name is converted to GBK on reading, the encoding in which names are compared and
    // used for streams.
    EXPECT_EQ(read[2].oldName, Utf16ToGbk(u"图片"));
    EXPECT_EQ(read[2].newName, read[2].oldName);
    EXPECT_EQ(readStream(*storage, read[2].newName), third);
    EXPECT_EQ(read[3].kind, 3);
}

TEST(EmbeddedImageList, APictureListedInPlaceThatTheFileCannotHoldIsAnError)
{
    // Describes a single entry whose header doesn't fit the file, and the cause the reader has to
    // report for it.
    struct Case {
        const char* what;
        int32_t length;
        int cut; // bytes left off the end of the file
        ArchiveCause cause;
    };
    const Case cases[] = {
        {"a negative length", -5, 0, ArchiveCause::BadFormat},
        {"a picture past the end", 100, 0, ArchiveCause::EndOfFile},
        {"a header cut short", 0, 6, ArchiveCause::EndOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("album.bin");
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ArchiveWriter w(out);
            w.WriteI32(1);
            writeEntry(w, shortName("p.jpg"), EmbeddedImageList::kStreamSource, c.length, QByteArray(10, 'x'));
            out.flush();
            // Always drops the 10 filler bytes, so the file ends right after the header and a
            // length of 100 points past the end. A cut of 6 also removes the 4-byte length and 2
            // bytes of the kind.
            ASSERT_TRUE(out.resize(out.size() - 10 - c.cut));
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        auto storage = NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        const auto outside = NamedStorage::HoldOutsideFile(in.handle());
        ArchiveReader r(in);
        // Read outside the try block, so that an error caught below can only come from the entry
        // itself.
        ASSERT_EQ(r.ReadI32(), 1);
        try {
            (void)EmbeddedImageList::ReadEntryInPlace(r, *storage, outside);
            ADD_FAILURE() << "read";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.cause(), c.cause);
        }
        // The entry must be checked before its stream is listed, or a failed read would leave a
        // name with no picture behind it.
        EXPECT_TRUE(storage->StreamNames().empty());
    }
}

// The storage's copy of the album file starts with the rest of the list,
// after the headers are checked and the first page's pictures listed, so
// none of their reads waits behind the copy's; then it takes every picture
// over.
TEST(InPlacePictureList, TheFileIsCopiedOnlyOnceTheFirstPageIsListed)
{
    const QByteArray picture(5000, 'p');
    QTemporaryDir dir;
    const QString path = dir.filePath("album.bin");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ArchiveWriter w(out);
        w.WriteI32(2);
        writeEntry(w, shortName("a.jpg"), EmbeddedImageList::kStreamSource, picture.size(), picture);
        writeEntry(w, shortName("b.jpg"), EmbeddedImageList::kStreamSource, picture.size(), picture);
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    // Starts at -1 so that the 0 expected later proves the callback ran and reported no error. It
    // is atomic because the callback may come from the thread doing the copy.
    std::atomic<int> told{-1};
    InPlacePictureList list(*storage, NamedStorage::HoldOutsideFile(in.handle()), [&](int error) { told = error; });
    ReadContext context;
    ArchiveReader r(in);
    // The count is an argument and so is read before the call starts, which leaves the reader at
    // the first entry's header.
    list.ReadHeaders(r, EmbeddedImageList::ReadCount(r), context);
    CAlbumData album;
    album.ResetPages();
    list.ListFirstPage(album);
    // Listing the first page must not have started the copy; only ListRest does that.
    EXPECT_FALSE(storage->TakingIn());
    list.ListRest(album);
    // The copy runs in the background, so both the reported result and the packed state can be
    // checked only after this wait.
    storage->WaitForTakeIn();
    EXPECT_EQ(told.load(), 0);
    for (const std::string name : {"a.jpg", "b.jpg"}) {
        EXPECT_EQ(readStream(*storage, name), picture) << name;
        // The content alone would read the same from the album file, so packed is what shows that
        // the storage now has the picture itself.
        EXPECT_TRUE(storage->LocateStream(name).packed) << name;
    }
}
