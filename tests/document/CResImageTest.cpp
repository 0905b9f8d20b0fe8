/*
 * Checks how one picture reference is written to and read from an archive, in its current form and
 * in older forms, and how its name is later collected, renamed or made relative. The fixture
 * registers a temporary storage as the document's working storage and records the messages shown.
 * Tests build record bytes by hand, pass them through one read helper, then compare the reference,
 * the bytes left over, the storage's streams and the messages. A read context handed to several
 * reads carries picture renames from one record to the next.
 */
#include "ArchiveBytes.h"
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "document/CResImage.h"
#include "document/CurrentWorkingStorage.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ArchiveReader;
using platform::ArchiveWriter;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

class ResImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        storage = platform::NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        SetDocumentWorkingStorage(storage.get());
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the global pointer is
        // cleared while the storage still exists and is not left pointing at a freed one.
        SetDocumentWorkingStorage(nullptr);
        Env().ResetToConstructed();
    }

    // A four-byte length in the machine's byte order, then the bytes themselves: blob("PNG") is
    // seven bytes long.
    static QByteArray blob(const QByteArray& bytes)
    {
        QByteArray out;
        const int32_t n = int32_t(bytes.size());
        out.append(reinterpret_cast<const char*>(&n), 4);
        return out + bytes;
    }
    // One length byte, then the characters, so "ver2" becomes 04 76 65 72 32. The size is narrowed
    // to a single byte, so use this for short strings only.
    static QByteArray text(const std::string& s)
    {
        return QByteArray(1, char(s.size())) + QByteArray(s.data(), qsizetype(s.size()));
    }
    static QByteArray i32(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }

    // Reads one reference record; reports how many bytes were left over.
    // Within the read whose context is given, else a read of its own.
    static CResImage read(const QByteArray& bytes, int64_t* left = nullptr, platform::ReadContext* context = nullptr)
    {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        platform::ReadContext own;
        CResImage r;
        {
            // The edge is bound to own, not to a context that the caller passed. Being declared
            // before the reader, it is destroyed after it, and both are gone before read returns.
            const velmora::test::EdgeOfWork edge(own, velmora::test::LastRead());
            ArchiveReader ar(buffer, context ? *context : own);
            r.ReadRecord(ar, 1);
            if (left)
                *left = ar.Remaining();
        }
        return r;
    }
    // A stream that does not exist gives the same empty array as an empty stream; where the
    // difference matters, check StreamNames.
    QByteArray streamBytes(const std::string& name) const
    {
        auto f = storage->OpenStream(name);
        return f ? f->readAll() : QByteArray();
    }

    // Owns the storage; the document is only given the raw pointer.
    std::unique_ptr<platform::NamedStorage> storage;
    velmora::test::MessageRecorder messages;
};

TEST_F(ResImageTest, WritesTheCurrentFormOfAnEmptyReference)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ArchiveWriter ar(buffer);
    CResImage().WriteRecord(ar);
    // The tag "ver3" behind its length, an empty name, then number 3, mode 1 and source kind 1,
    // the values of a fresh reference: 5 + 1 + 12 = 18 bytes.
    EXPECT_EQ(ToHex(bytes), ToHex(FromHex("04 76657233 00 03000000 01000000 01000000")));
}

TEST_F(ResImageTest, CurrentFormFieldOrder)
{
    // Name, number, mode, then source kind: each value distinct.
    CResImage r;
    r.m_name = "a";
    r.m_number = 8;
    r.m_mode = 2;
    r.m_sourceKind = kImageBuiltInTexture;
    const QByteArray expected = FromHex("04 76657233 01 61 08000000 02000000 04000000");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ArchiveWriter ar(buffer);
    r.WriteRecord(ar);
    EXPECT_EQ(ToHex(bytes), ToHex(expected));
    // Starts at -1, so that a 0 can only come from the reader and shows that the record was
    // consumed to its last byte.
    int64_t left = -1;
    EXPECT_EQ(read(expected, &left), r);
    EXPECT_EQ(left, 0);
}

TEST_F(ResImageTest, CurrentFormRoundTripsWithoutTouchingTheStorage)
{
    CResImage r;
    r.m_name = platform::Gbk("遮罩\\心形.png");
    r.m_number = 8;
    r.m_sourceKind = kImageFromStorage;
    r.m_mode = 2;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ArchiveWriter ar(buffer);
        r.WriteRecord(ar);
    }
    int64_t left = -1;
    EXPECT_EQ(read(bytes, &left), r);
    EXPECT_EQ(left, 0);
    // The reference names a picture of the storage, yet no such stream is needed or made: the
    // current form carries only the reference, without picture bytes.
    EXPECT_TRUE(storage->StreamNames().empty());
}

TEST_F(ResImageTest, OlderTaggedFormsAndRenames)
{
    // The read's rename map already knows the old picture "old.jpg".
    platform::ReadContext context;
    // The new name comes first and the old one second: looking up "old.jpg" gives "placed.jpg".
    context.AddImageRename("placed.jpg", "old.jpg");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // After the name, number and mode, "ver2" holds the source kind and a flag for an embedded
    // picture. "ver1" has the flag but no source kind, so the kind follows from the mode: 1 gives
    // a file, 2 gives the storage.
    const Case cases[] = {
        {"ver2 without picture takes the renamed stream",
         text("ver2") + text("old.jpg") + i32(4) + i32(2) + i32(1) + i32(0)},
        {"ver1 of a library picture stays a file", text("ver1") + text("lib\\a.png") + i32(3) + i32(1) + i32(0)},
        {"ver1 of an unknown picture keeps its name", text("ver1") + text("x.jpg") + i32(2) + i32(2) + i32(0)},
        {"ver2 of a bitmap resource is left alone",
         text("ver2") + text("res") + i32(3) + i32(519) + i32(3) + i32(0)},
    };
    CResImage e0, e1, e2, e3;
    // The record says source kind 1, but the rename that was found turns the reference into one to
    // the storage.
    e0.m_name = "placed.jpg", e0.m_number = 4, e0.m_mode = 2, e0.m_sourceKind = kImageFromStorage;
    e1.m_name = "lib\\a.png", e1.m_number = 3, e1.m_mode = 1, e1.m_sourceKind = kImageFromFile;
    e2.m_name = "x.jpg", e2.m_number = 2, e2.m_mode = 2, e2.m_sourceKind = kImageFromStorage;
    e3.m_name = "res", e3.m_number = 3, e3.m_mode = 519, e3.m_sourceKind = kImageFromResource;
    const CResImage expected[] = {e0, e1, e2, e3};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        int64_t left = -1;
        EXPECT_EQ(read(cases[i].bytes, &left, &context), expected[i]);
        EXPECT_EQ(left, 0);
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

TEST_F(ResImageTest, UntaggedRecordImportsItsPictureOnceForTwoReferences)
{
    const QByteArray picture("JPEGBYTES");
    // Oldest form: the name, number, mode, then always the picture.
    const QByteArray first = text("D:\\photos\\mask.jpg") + i32(3) + i32(2) + blob(picture);
    int64_t left = -1;
    platform::ReadContext context;
    const CResImage a = read(first, &left, &context);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(a.m_sourceKind, kImageFromStorage);
    // The imported picture gets a new name of sixteen characters. Only its length and extension
    // are checked, and the length first, because substr(12) throws on a name shorter than twelve.
    ASSERT_EQ(a.m_name.size(), std::string("yymmddhhmmss.jpg").size());
    EXPECT_EQ(a.m_name.substr(12), ".jpg");
    EXPECT_EQ(streamBytes(a.m_name), picture);

    // A later reference of the same old file names the picture without it.
    const QByteArray second = text("ver1") + text("D:\\photos\\mask.jpg") + i32(3) + i32(2) + i32(0);
    // The same context is passed again; the rename noted by the first read is what leads this
    // record, whose picture flag is 0, to the stored picture.
    const CResImage b = read(second, &left, &context);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(b.m_name, a.m_name);
    EXPECT_EQ(b.m_sourceKind, kImageFromStorage);
    EXPECT_EQ(storage->StreamNames().size(), 1u);

    // Another read (another album) does not take this read's renames.
    const CResImage c = read(second, &left);
    EXPECT_EQ(c.m_name, "D:\\photos\\mask.jpg");
}

TEST_F(ResImageTest, EmbeddedStreamPictureKeepsItsName)
{
    const QByteArray bytes = text("ver2") + text("s1.png") + i32(3) + i32(2) + i32(2) + i32(1) + blob("PNG");
    platform::ReadContext context;
    const CResImage r = read(bytes, nullptr, &context);
    EXPECT_EQ(r.m_name, "s1.png");
    EXPECT_EQ(streamBytes("s1.png"), QByteArray("PNG"));
    // A picture that keeps its name is entered in the map too, under that same name, so a later
    // reference without the picture can find it.
    EXPECT_EQ(context.FindImageRename("s1.png"), "s1.png");
}

TEST_F(ResImageTest, APictureTheStorageDoesNotTakeIsReportedAndKeepsItsReference)
{
    struct Case {
        const char* what;
        bool withStorage;
        std::string name;
        int32_t sourceKind;
    };
    const Case cases[] = {
        {"no working storage", false, "D:\\photos\\mask.jpg", kImageFromFile},
        {"a stream name too long for the storage", true,
         std::string(platform::NamedStorage::kMaxNameLength + 1, 's'), kImageFromStorage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        SetDocumentWorkingStorage(c.withStorage ? storage.get() : nullptr);
        const QByteArray bytes =
            text("ver2") + text(c.name) + i32(3) + i32(2) + i32(c.sourceKind) + i32(1) + blob("PNG");
        int64_t left = -1;
        platform::ReadContext context;
        const CResImage r = read(bytes, &left, &context);
        EXPECT_EQ(left, 0) << "the picture's bytes are passed over";
        EXPECT_EQ(r.m_name, c.name);
        EXPECT_EQ(r.m_sourceKind, c.sourceKind);
        EXPECT_EQ(context.FindImageRename(c.name), "") << "no rename to a stream that does not exist";
        // Pending events are run first, so that a message delivered through the event queue is
        // counted. Comparing the whole list also rules out a second message.
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("照片文件出现异常，本画册将有部分照片未载入")});
        EXPECT_TRUE(storage->StreamNames().empty());
    }
}

TEST_F(ResImageTest, DamagedRecordsAreReportedAndKeepWhatWasRead)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The first record lacks its mode and source kind, the second announces 1000 picture bytes but
    // has 3, and the third has a length below zero.
    const Case cases[] = {
        {"cut after the name", text("ver3") + text("a.png") + i32(3)},
        {"blob longer than the data", text("old.jpg") + i32(3) + i32(2) + i32(1000) + "abc"},
        {"negative blob length", text("old.jpg") + i32(3) + i32(2) + i32(-5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        const CResImage r = read(c.bytes);
        EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("资源格式错误!")});
        EXPECT_TRUE(velmora::test::LastReadFailed());
    }
    EXPECT_EQ(read(cases[0].bytes).m_name, "a.png");
}

TEST_F(ResImageTest, CollectAndRenameSkipLibraryPictures)
{
    CResImage lib, a, b, same;
    lib.m_name = "mask\\m.png"; // mode 1
    a.m_name = "a.jpg", a.m_mode = 2;
    b.m_name = "s.jpg", b.m_mode = 2, b.m_sourceKind = kImageFromStorage;
    same.m_name = "a.jpg", same.m_mode = 2;
    std::vector<std::string> names;
    std::vector<uint32_t> kinds;
    // The two lists run in parallel: "a.jpg" has kind 1 and "s.jpg" kind 2. The last reference
    // repeats "a.jpg" and adds nothing.
    for (const CResImage* r : {&lib, &a, &b, &same})
        r->CollectImageFile(names, kinds);
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "s.jpg"}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 2}));

    const std::vector<std::string> oldNames{"a.jpg", "s.jpg", "mask\\m.png"};
    // Names are matched by position: "a.jpg" becomes "n1.jpg", while "s.jpg" meets an empty new
    // name and stays. The third old name has no partner here.
    const std::vector<std::string> newNames{"n1.jpg", ""};
    a.RenameImageFile(oldNames, newNames);
    b.RenameImageFile(oldNames, newNames);
    // These lists do match the library picture's name, so it can only be its mode that keeps it
    // from being renamed.
    lib.RenameImageFile({"mask\\m.png"}, {"x.jpg"});
    EXPECT_EQ(a.m_name, "n1.jpg");
    EXPECT_EQ(a.m_sourceKind, kImageFromStorage);
    EXPECT_EQ(b.m_name, "s.jpg"); // empty new name
    EXPECT_EQ(lib.m_name, "mask\\m.png");
}

TEST_F(ResImageTest, RelocateMakesNamesRelativeAndListsMissingPicturesOnce)
{
    QTemporaryDir folder;
    const QString programFolder = folder.path() + '/';
    QDir(folder.path()).mkpath("mask/hearts");
    QFile present(folder.path() + "/mask/hearts/here.png");
    // The file stays empty: relocation is tested on whether the picture exists, not on what it
    // contains.
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.close();

    CResImage full;
    full.m_name = platform::LocalPathToStored(programFolder) + "mask\\hearts\\here.png";
    std::vector<tagRESPARAM> missing;
    full.RelocateLibraryImage(missing, programFolder);
    EXPECT_EQ(full.m_name, "mask\\hearts\\here.png");
    EXPECT_TRUE(missing.empty());

    for (int i = 0; i < 3; ++i) {
        CResImage gone;
        gone.m_name = "mask\\hearts\\gone.png";
        gone.RelocateLibraryImage(missing, programFolder);
    }
    ASSERT_EQ(missing.size(), 1u);
    // The relative name is split up: "mask" goes to string 0, the file name to string 2 and the
    // subfolder "hearts" to string 3.
    EXPECT_EQ(missing[0].strings[0], "mask");
    EXPECT_EQ(missing[0].strings[2], "gone.png");
    EXPECT_EQ(missing[0].strings[3], "hearts");

    CResImage embedded;
    embedded.m_name = "gone2.png";
    embedded.m_mode = 2;
    // This picture is missing from the folder as well, but with mode 2 it is not a library
    // picture, so the list keeps its single entry.
    embedded.RelocateLibraryImage(missing, programFolder);
    EXPECT_EQ(missing.size(), 1u);
}

} // namespace
