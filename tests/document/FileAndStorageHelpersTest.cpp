/*
 * Exercises helpers that pick file extensions by kind, split stored paths, build unique names,
 * write JPEG blobs and create or delete folder trees. Tests that need the disk work inside a
 * QTemporaryDir, which removes its contents when the test ends, so they can run in any order.
 * Binary formats are built in memory through an ArchiveWriter over a QBuffer and then compared
 * field by field or read back. The name tests first occupy some names and then ask for a free one,
 * so each expected value depends on what was created before it. One piece of shared state, the
 * list of temporary files in Env(), is cleared by the test that fills it.
 */
#include "document/CEnvParam.h"
#include "document/FileKindHelpers.h"
#include "document/FolderHelpers.h"
#include "document/StorageNameHelpers.h"

#include "MessageRecorder.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Leaves an empty file at the path, emptying one that already exists. The folder must exist. A
// failed ASSERT here returns only from this function, so the calling test is marked failed but
// carries on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(FileKindHelpers, ExtensionsByKind)
{
    struct Case {
        const char* path;
        int kind;
        const char* want;
    };
    // The result is the lower-cased extension if the kind accepts it, otherwise an empty string.
    // The same file can pass for one kind and fail for another: "a.mbk" gives ".mbk" for kind 6
    // but "" for kind 9. "a.b.gif" shows that the last dot counts.
    const Case cases[] = {
        {"c:\\lib\\A.JPG", 8, ".jpg"}, {"c:\\lib\\A.JPG", 6, ""},   {"x\\a.blk", 2, ".blk"},
        {"x\\a.blk", 1, ".blk"},       {"x\\a.blk", 4, ""},         {"noext", 2, ""},
        {"a.Tile", 3, ".tile"},        {"a.jpeg", 1, ".jpeg"},      {"a.png", 9, ""},
        {"a.PMF", 9, ".pmf"},          {"a.mbk", 6, ".mbk"},        {"a.mbk", 9, ""},
        {"a.wmf", 5, ""},              {"a.b.gif", 4, ".gif"},      {"a.txt", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << ' ' << c.kind);
        EXPECT_EQ(GetResourceFileExtension(c.path, c.kind), c.want);
    }
}

TEST(FileKindHelpers, NamesInStoredPaths)
{
    EXPECT_EQ(GetFileNameFromPath("c:\\a\\b.jpg"), "b.jpg");
    EXPECT_EQ(GetFileNameFromPath("b.jpg"), "b.jpg");
    EXPECT_EQ(GetFileNameFromPath("c:\\a\\"), "");
    // 0x5C as the second byte of a double-byte character is no separator.
    const std::string name = platform::Gbk("淺色.jpg");
    // Confirms that the sample really has the backslash value as its second byte. Without that,
    // the next check would pass even for a plain byte-by-byte search for separators.
    ASSERT_EQ(static_cast<unsigned char>(name[1]), 0x5Cu);
    EXPECT_EQ(GetFileNameFromPath("d:\\" + name), name);
    // The stem ends at the first dot, so "a.b.jpg" loses both parts, unlike the extension lookup,
    // which goes by the last dot.
    EXPECT_EQ(StripFileExtension("a.b.jpg"), "a");
    EXPECT_EQ(StripFileExtension("abc"), "abc");
}

TEST(FileKindHelpers, ResourceKindNamesAndRecords)
{
    // A kind without a word gives an empty string. Kind 1 is one of these, although it does accept
    // file extensions.
    const std::pair<int, const char*> names[] = {{2, "illus"},    {3, "mask"},      {4, "background"},
                                                 {6, "template"}, {8, "boundary"},  {9, "ptemplate"},
                                                 {5, ""},         {1, ""},          {0, ""}};
    for (const auto& [kind, word] : names)
        EXPECT_EQ(GetResourceKindName(kind), word) << kind;

    tagRESPARAM wanted;
    wanted.strings[0] = "background";
    wanted.strings[2] = "sky.jpg";
    wanted.strings[3] = "blue";
    std::vector<tagRESPARAM> list;
    EXPECT_FALSE(FindResourceRecord(list, wanted));
    // Differs from the wanted record in strings 1 and 9 and in the numbers, none of which may
    // prevent a match.
    tagRESPARAM other = wanted;
    other.strings[1] = "different name";
    other.strings[9] = "desc";
    other.numbers = {1, 2, 3, 4};
    list.push_back(other);
    EXPECT_TRUE(FindResourceRecord(list, wanted));
    // The comparison is case-sensitive, so "SKY.jpg" does not match "sky.jpg".
    list[0].strings[2] = "SKY.jpg";
    EXPECT_FALSE(FindResourceRecord(list, wanted));
    // Restores the matching value first, so that the changed string 0 is the only possible cause
    // of the next mismatch.
    list[0].strings[2] = "sky.jpg";
    list[0].strings[0] = "mask";
    EXPECT_FALSE(FindResourceRecord(list, wanted));
}

TEST(FileKindHelpers, TemplateFileHead)
{
    QTemporaryDir dir;
    const QString mbk = dir.path() + "/page.MBK";
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        platform::ArchiveWriter ar(buffer);
        // The order of these writes is the file layout the reader relies on: page kind, width,
        // height, version, album type name. A field added or moved here shifts everything after
        // it.
        ar.WriteI32(2);
        ar.WriteFloat(305.0f);
        ar.WriteFloat(210.5f);
        ar.WriteString("Version 3");
        ar.WriteString(platform::Gbk("8寸台历"));
    }
    QFile f(mbk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes QFile's buffer; otherwise the reader, which opens the file by path, could
    // see missing bytes.
    f.close();

    const TemplateFileHead head = ReadTemplateFileHeader(mbk);
    EXPECT_EQ(head.pageKind, 2);
    EXPECT_EQ(head.pageWidth, 305.0f);
    EXPECT_EQ(head.pageHeight, 210.5f);
    EXPECT_EQ(head.version, "Version 3");
    EXPECT_EQ(head.albumTypeName, platform::Gbk("8寸台历"));

    // Not a page template: not even opened.
    QFile::copy(mbk, dir.path() + "/page.pmf");
    // The copy holds the same valid bytes, so the -1 can only come from its extension. A missing
    // file gives the same -1, so callers cannot tell the two apart by kind.
    EXPECT_EQ(ReadTemplateFileHeader(dir.path() + "/page.pmf").pageKind, -1);
    EXPECT_EQ(ReadTemplateFileHeader(dir.path() + "/missing.mbk").pageKind, -1);

    // Cut inside the version text: kind -1, version empty, sizes as read.
    QFile cut(dir.path() + "/cut.mbk");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The kind and the two sizes take 12 bytes, so 16 bytes leave only 4 for the version string.
    // The page kind was readable too, yet it is reported as -1 to mark the whole head as unusable.
    cut.write(bytes.left(16));
    cut.close();
    const TemplateFileHead damaged = ReadTemplateFileHeader(dir.path() + "/cut.mbk");
    EXPECT_EQ(damaged.pageKind, -1);
    EXPECT_EQ(damaged.version, "");
    EXPECT_EQ(damaged.pageWidth, 305.0f);
}

TEST(FileKindHelpers, FindImageEncoder)
{
    QByteArray format;
    EXPECT_GE(FindImageEncoder("image/jpeg", &format), 0);
    // Qt knows the JPEG format under both names, so either may be returned.
    EXPECT_TRUE(format == "jpeg" || format == "jpg");
    EXPECT_GE(FindImageEncoder("image/png", &format), 0);
    EXPECT_EQ(format, "png");
    // MIME types are matched with case, and -1 means that no encoder was found.
    EXPECT_EQ(FindImageEncoder("image/JPEG", &format), -1);
    EXPECT_EQ(FindImageEncoder("text/plain", &format), -1);
}

TEST(StorageNameHelpers, UniqueFilePaths)
{
    QTemporaryDir dir;
    EXPECT_EQ(MakeUniqueFilePath(dir.path(), "a.jpg", false), dir.path() + "/a.jpg");
    touch(dir.path() + "/a.jpg");
    // The counter starts at 0 and goes before the extension. The trailing slash on the folder must
    // not be doubled in the result.
    EXPECT_EQ(MakeUniqueFilePath(dir.path() + '/', "a.jpg", false), dir.path() + "/a0.jpg");
    touch(dir.path() + "/a0.jpg");
    EXPECT_EQ(MakeUniqueFilePath(dir.path(), "a.jpg", false), dir.path() + "/a1.jpg");
    touch(dir.path() + "/x");
    // A name without a dot still gets one after the counter, hence "x0." with nothing behind it.
    EXPECT_EQ(MakeUniqueFilePath(dir.path(), "x", false), dir.path() + "/x0.");
    touch(dir.path() + "/t.tar.gz");
    // The counter goes before the first dot, giving "t0.tar.gz" and not "t.tar0.gz". Passing true
    // also records the path as a temporary file.
    EXPECT_EQ(MakeUniqueFilePath(dir.path(), "t.tar.gz", true), dir.path() + "/t0.tar.gz");
    // Comparing the whole list also proves that the earlier calls, which passed false, recorded
    // nothing.
    EXPECT_EQ(Env().m_tempFiles, QStringList{dir.path() + "/t0.tar.gz"});
    // Env() outlives this test, so the recorded path would otherwise leak into later ones. The
    // checks above are EXPECTs, which do not return early, so this line is reached even when they
    // fail.
    Env().ResetToConstructed();
}

TEST(StorageNameHelpers, UniqueStorageNames)
{
    auto storage = platform::NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    for (const char* taken : {"a.jpg", "a0.jpg", "img05.jpg", "x9.jpg", "n1234567.png", "dir"})
        storage->CreateStream(taken);
    // A sub-storage occupies a name just as a stream does.
    storage->CreateStorage("sub.1");

    struct Case {
        const char* name;
        const char* want;
    };
    // A number at the end of the stem is counted up with its leading zeros kept: "img05" becomes
    // "img06", and "x9" grows to "x10". Without a number, counting starts at 0, so "a.jpg" tries
    // the taken "a0.jpg" and ends at "a1.jpg".
    const Case cases[] = {
        {"free.jpg", "free.jpg"},        {"a.jpg", "a1.jpg"},         {"img05.jpg", "img06.jpg"},
        {"x9.jpg", "x10.jpg"},           {"n1234567.png", "n1234568.png"}, {"dir", "dir0."},
        {"sub.1", "sub0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeUniqueStorageName(*storage, c.name), c.want);
    }
    EXPECT_EQ(StorageElementExists(*storage, "x9.jpg"), 1);
    EXPECT_EQ(StorageElementExists(*storage, "sub.1"), 1);
    EXPECT_EQ(StorageElementExists(*storage, "X9.jpg"), 0);
}

TEST(StorageNameHelpers, FlaggedJpegBlob)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter ar(buffer);
    const int length = WriteFlaggedJpegBlob(image, ar);
    ASSERT_GT(length, 0);
    // The blob is a 4-byte flag, a 4-byte length and then the JPEG data; the return value counts
    // only the data. The ASSERT also keeps the memcpy calls below within the buffer.
    ASSERT_EQ(bytes.size(), 8 + length);
    int32_t flag = 0, stored = 0;
    memcpy(&flag, bytes.constData(), 4);
    memcpy(&stored, bytes.constData() + 4, 4);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(stored, length);
    QByteArray jpeg = bytes.mid(8);
    QBuffer jpegBuffer(&jpeg);
    QImageReader reader(&jpegBuffer);
    EXPECT_EQ(reader.format(), "jpeg");
    // Only the size is compared, since JPEG is lossy and the pixel values may shift.
    EXPECT_EQ(reader.read().size(), QSize(40, 30));

    QByteArray none;
    QBuffer noneBuffer(&none);
    noneBuffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter noneAr(noneBuffer);
    // A null image writes nothing at all, not even the flag and length.
    EXPECT_EQ(WriteFlaggedJpegBlob(QImage(), noneAr), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(StorageNameHelpers, FlaggedJpegBlobReportsAFailedWrite)
{
    velmora::test::MessageRecorder recorder;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QBuffer closed; // never opened: every write fails
    platform::ArchiveWriter ar(closed);
    EXPECT_EQ(WriteFlaggedJpegBlob(image, ar), 0);
    // Must be an ASSERT, because the next line indexes the list and would read past the end if no
    // message had arrived.
    ASSERT_EQ(recorder.Messages().size(), 1);
    EXPECT_EQ(recorder.Messages()[0], QString::fromUtf8("文件读写错误!"));
}

TEST(FolderHelpers, CreateAndDeleteTrees)
{
    QTemporaryDir dir;
    const QString deep = dir.path() + "/a/b/c";
    EXPECT_TRUE(CreateFolderPath(deep));
    EXPECT_TRUE(QDir(deep).exists());
    EXPECT_TRUE(CreateFolderPath(deep)); // already there
    touch(dir.path() + "/a/b/file.txt");
    QDir().mkpath(dir.path() + "/a/d");

    // Files kept: the empty sub-folders go, the folder holding a file stays.
    EXPECT_FALSE(DeleteFolderTree(dir.path() + "/a", false));
    // The call returned false because "a" and "a/b" remain around the file, yet the empty folders
    // beside it were still removed.
    EXPECT_FALSE(QDir(deep).exists());
    EXPECT_FALSE(QDir(dir.path() + "/a/d").exists());
    EXPECT_TRUE(QFile::exists(dir.path() + "/a/b/file.txt"));

    // A link to a folder outside is removed, never followed.
    const QString outside = dir.path() + "/outside";
    QDir().mkpath(outside);
    touch(outside + "/keep.txt");
    ASSERT_TRUE(QFile::link(outside, dir.path() + "/a/link"));
    // Now files go too, so the tree disappears completely and the result is true. The trailing
    // slash must make no difference.
    EXPECT_TRUE(DeleteFolderTree(dir.path() + "/a/", true));
    EXPECT_FALSE(QDir(dir.path() + "/a").exists());
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));
}

} // namespace
