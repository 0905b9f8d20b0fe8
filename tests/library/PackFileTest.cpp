/*
 * Builds packs byte by byte, unpacks them into a temporary folder and compares the return value,
 * the resulting tree, the file contents and the recorded messages. The small builders are
 * concatenated into records: a count, then that many names with their contents. The later tests
 * install template packs, whose album types are merged into the user's album type file. That file
 * is shared state, since the helper that produces pack content also writes and deletes it, so the
 * order of calls matters there.
 */
#include "LibraryFixtures.h"
#include "MessageRecorder.h"

#include "library/AlbumTypeFile.h"
#include "library/PackFile.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::LibraryTest;
using velmora::test::readFile;
using velmora::test::writeFile;

namespace {

// Hand-made pack bytes: archive strings (one-byte length) and int32 values.
QByteArray s(const QByteArray& text)
{
    // The size is cut to one byte, so a text of 256 bytes or more would get a wrong length. "root"
    // becomes the byte 4 followed by its four letters.
    return char(text.size()) + text;
}

QByteArray gbkString(const char* utf8)
{
    // The length counts GBK bytes, not characters: "样册" is stored with length 4.
    return s(QByteArray::fromStdString(platform::Gbk(utf8)));
}

QByteArray i32(int32_t v)
{
    // The low byte comes first, so 2 becomes 02 00 00 00. Going through uint32_t keeps the shift
    // well defined for negative values: -5 becomes FB FF FF FF.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// The content size is an int32, not a one-byte length, so contents may be longer than names. Cases
// that need a false size spell the record out instead of calling this.
QByteArray file(const QByteArray& name, const QByteArray& content)
{
    return s(name) + i32(int32_t(content.size())) + content;
}

// In the packs below, the form with folder records begins with this tag, while the older form
// begins directly with its file count.
const QByteArray kTag = s("packfile-ver2");

// Every path below the folder, relative, sorted ("a/", "a/b.txt").
QStringList tree(const QString& folder)
{
    QStringList out;
    // Hidden entries are listed too, so an unexpected dot file makes a comparison fail.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        out << QDir(folder).relativeFilePath(info.filePath()) + (info.isDir() ? "/" : "");
    }
    // The iterator promises no order, so the list is sorted to be comparable with the literal
    // lists in the tests.
    out.sort();
    return out;
}

// The pack and the destination are neighbours inside one temporary folder, so a file that climbs
// one level out of the destination lands where outside() sees it.
class PackFile : public LibraryTest {
protected:
    // Each call overwrites the same p.pak, so only the latest pack exists on disk.
    QString pack(const QByteArray& bytes)
    {
        const QString path = work.filePath(QStringLiteral("p.pak"));
        writeFile(path, bytes);
        return path;
    }
    QString destination() const { return work.filePath(QStringLiteral("dest")); }
    // Lists what lies in the temporary folder apart from the pack and the destination's tree. An
    // empty list means that nothing was written beside the destination.
    QStringList outside() const
    {
        QStringList all = tree(work.path());
        all.removeAll(QStringLiteral("p.pak"));
        all.removeIf([](const QString& p) { return p.startsWith(QStringLiteral("dest/")) || p == QStringLiteral("dest/"); });
        return all;
    }

    QTemporaryDir work;
};

TEST_F(PackFile, VersionTwoWithRootAndAnEmptySubFolder)
{
    // The layout is a folder count, then per folder a name and a sub-folder count, then per
    // sub-folder a name, a file count and the files. Neither "root" nor its first sub-folder adds
    // a level, so a.txt lands directly in the destination. "sub" holds no files and is still
    // created, and the backslash in "big\\deep" makes two levels.
    const QByteArray bytes = kTag + i32(2) +                                   //
                             s("root") + i32(2) +                               //
                             s("") + i32(2) + file("a.txt", "abc") + file("empty.bin", "") + //
                             s("sub") + i32(0) +                                //
                             gbkString("样册") + i32(1) +                        //
                             s("big\\deep") + i32(1) + file("x.jpg", QByteArray(5000, 'x'));
    EXPECT_EQ(UnpackPackFile(pack(bytes), destination()), 1);
    EXPECT_EQ(tree(destination()), (QStringList{"a.txt", "empty.bin", "sub/", "样册/", "样册/big/", "样册/big/deep/",
                                                "样册/big/deep/x.jpg"}));
    EXPECT_EQ(readFile(destination() + "/a.txt"), "abc");
    EXPECT_EQ(readFile(destination() + "/empty.bin"), "");
    EXPECT_EQ(readFile(destination() + "/样册/big/deep/x.jpg"), QByteArray(5000, 'x'));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(PackFile, OlderFormReplacesExistingFiles)
{
    QDir().mkpath(destination());
    // The old content is longer than the new, so a file that was overwritten without being
    // truncated would show a leftover tail.
    writeFile(destination() + "/a.txt", "a much longer old content");
    // The older form has no tag and no folder records: the file count comes first and the files go
    // straight into the destination.
    const QByteArray bytes = i32(2) + file("a.txt", "new") + gbkString("图.png") + i32(2) + "PN";
    EXPECT_EQ(UnpackPackFile(pack(bytes), destination()), 1);
    EXPECT_EQ(readFile(destination() + "/a.txt"), "new");
    EXPECT_EQ(readFile(destination() + "/图.png"), "PN");
    EXPECT_EQ(tree(destination()), (QStringList{"a.txt", "图.png"}));
}

TEST_F(PackFile, TruncatedContentKeepsNoHalfFileAndFails)
{
    // The second record claims 10 bytes and the pack ends after 4.
    const QByteArray bytes = kTag + i32(1) + s("root") + i32(1) + s("") + i32(2) + file("ok.txt", "ok") +
                             s("cut.txt") + i32(10) + "1234";
    EXPECT_EQ(UnpackPackFile(pack(bytes), destination()), 0);
    // A failure is not rolled back: ok.txt was complete before the cut and stays, while the partly
    // read cut.txt is absent.
    EXPECT_EQ(tree(destination()), QStringList{"ok.txt"});
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("文件格式错误!")});
}

TEST_F(PackFile, HostileNamesCreateNothingOutsideTheDestination)
{
    // The version-2 form stays a success with its refused files named; in
    // the older form one refused file fails the pack.
    struct Case {
        const char* what;
        QByteArray bytes;
        int result;
        // Null skips the message check. That row's file name holds the temporary folder's path,
        // which differs from run to run.
        const char* refused;
    };
    // In each row this file follows the refused one, so finding it unpacked shows that the reader
    // consumed the refused content and stayed aligned with the next record.
    const QByteArray good = file("good.txt", "g");
    const Case cases[] = {
        {"folder ..", kTag + i32(2) + s("..") + i32(1) + s("") + i32(1) + file("evil.txt", "e") + s("root") + i32(1) +
                          s("") + i32(1) + good, 1, "evil.txt"},
        {"folder ..\\x", kTag + i32(2) + s("..\\x") + i32(1) + s("") + i32(1) + file("evil.txt", "e") + s("root") +
                             i32(1) + s("") + i32(1) + good, 1, "evil.txt"},
        {"folder /abs", kTag + i32(2) + s(work.filePath("abs").toUtf8()) + i32(1) + s("") + i32(1) +
                            file("evil.txt", "e") + s("root") + i32(1) + s("") + i32(1) + good, 1, "evil.txt"},
        {"folder \\x", kTag + i32(2) + s("\\x") + i32(1) + s("") + i32(1) + file("evil.txt", "e") + s("root") + i32(1) +
                           s("") + i32(1) + good, 1, "evil.txt"},
        {"folder c:x", kTag + i32(2) + s("c:x") + i32(1) + s("") + i32(1) + file("evil.txt", "e") + s("root") + i32(1) +
                           s("") + i32(1) + good, 1, "evil.txt"},
        {"sub-folder a/../..", kTag + i32(1) + s("root") + i32(2) + s("a/../..") + i32(1) + file("evil.txt", "e") +
                                   s("") + i32(1) + good, 1, "evil.txt"},
        {"file ..\\evil", kTag + i32(1) + s("root") + i32(1) + s("") + i32(2) + file("..\\evil.txt", "e") + good, 1, "..\\evil.txt"},
        {"file ../evil", kTag + i32(1) + s("root") + i32(1) + s("") + i32(2) + file("../evil.txt", "e") + good, 1, "../evil.txt"},
        {"file absolute", kTag + i32(1) + s("root") + i32(1) + s("") + i32(2) +
                              file(work.filePath("evil.txt").toUtf8(), "e") + good, 1, nullptr},
        {"file empty name", kTag + i32(1) + s("root") + i32(1) + s("") + i32(2) + file("", "e") + good, 1, ""},
        {"older form ..", i32(2) + file("..\\evil.txt", "e") + good, 0, "..\\evil.txt"},
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole table, so each row has to clear the destination and the
        // messages of the row before.
        QDir(destination()).removeRecursively();
        messages.Clear();
        EXPECT_EQ(UnpackPackFile(pack(c.bytes), destination()), c.result) << c.what;
        EXPECT_EQ(outside(), QStringList{}) << c.what;
        EXPECT_EQ(tree(destination()), QStringList{"good.txt"}) << c.what << ": the rest is unpacked";
        if (c.refused) {
            EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("以下文件未能解压：\r\n") + QString::fromUtf8(c.refused)})
                << c.what;
        }
    }
}

TEST_F(PackFile, NegativeHugeAndCutNumbersFailWithoutWriting)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool message;
    };
    // The sizes and counts contradict the bytes that follow: a length of 0x7FFFFFFF has three
    // bytes behind it, "cut count" holds two of an int32's four bytes, and the older form
    // announces three files but carries one.
    const Case cases[] = {
        {"negative length", kTag + i32(1) + s("root") + i32(1) + s("") + i32(1) + s("a") + i32(-5) + "abc", true},
        {"huge length", kTag + i32(1) + s("root") + i32(1) + s("") + i32(1) + s("a") + i32(0x7FFFFFFF) + "abc", true},
        {"negative folder count", kTag + i32(-1), true},
        {"negative file count", kTag + i32(1) + s("root") + i32(1) + s("") + i32(-2), true},
        {"huge folder count", kTag + i32(0x7FFFFFFF) + s("root") + i32(0), true},
        {"cut count", kTag + QByteArray("\x01\x00", 2), true},
        {"older form cut", i32(3) + file("b", "1"), true},
        {"zero length pack", QByteArray(), true},
    };
    for (const Case& c : cases) {
        QDir(destination()).removeRecursively();
        messages.Clear();
        EXPECT_EQ(UnpackPackFile(pack(c.bytes), destination()), 0) << c.what;
        EXPECT_EQ(outside(), QStringList{}) << c.what;
        // Only "a", the file with the false length, must be absent. The older-form row has a
        // complete file "b" before its cut, and complete files may stay after a failure.
        EXPECT_FALSE(tree(destination()).contains("a")) << c.what;
        EXPECT_EQ(messages.Messages().size(), c.message ? 1 : 0) << c.what;
    }
    messages.Clear();
    // A missing pack returns the same 0 as a damaged one, so a caller can tell them apart only by
    // the message.
    EXPECT_EQ(UnpackPackFile(work.filePath("missing.pak"), destination()), 0);
    EXPECT_TRUE(messages.Messages().isEmpty()) << "a pack that cannot be opened shows nothing";
}

// An album type file as the program writes it, holding the named types.
QByteArray albumTypeFileWith(const std::vector<std::pair<const char*, int>>& types)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    // This has to be a copy: a reference into the list would dangle after clear(). It supplies
    // valid values for the fields the loop does not set.
    const tagALBUMTYPE base = list[0];
    list.clear();
    for (const auto& [name, pages] : types) {
        tagALBUMTYPE t = base;
        t.name = platform::Gbk(name);
        t.basePageCount = pages;
        t.builtIn = 0;
        t.iconFile.clear();
        list.push_back(t);
    }
    // Saving goes to the user's own album type file, which is then read back and deleted. Call
    // this helper before a test puts its own list there, or that list is lost.
    EXPECT_TRUE(SaveAlbumTypes(list, nullptr));
    const QByteArray bytes = readFile(velmora::test::albumTypeFile());
    QFile::remove(velmora::test::albumTypeFile());
    return bytes;
}

AlbumTypeList userTypes()
{
    AlbumTypeList list;
    EXPECT_TRUE(LoadAlbumTypes(list, -1, velmora::test::albumTypeFile()));
    return list;
}

// Returns -1 for a name that is not in the list, which matches none of the expected page counts,
// so a missing type fails the comparison.
int pagesOf(const AlbumTypeList& list, const char* name)
{
    for (const tagALBUMTYPE& t : list) {
        if (t.name == platform::Gbk(name))
            return t.basePageCount;
    }
    return -1;
}

TEST_F(PackFile, TemplatePackMergesItsTypesAndKeepsTheUsersOwn)
{
    const QByteArray packTypes = albumTypeFileWith({{"我的册", 99}, {"新册", 30}});
    // The inner call finishes, including its deletion of the file, before writeFile opens the same
    // path, so the user's list survives.
    writeFile(velmora::test::albumTypeFile(), albumTypeFileWith({{"我的册", 24}}));
    // Two folder records flattened into one folder: the file is merged once per record.
    const QByteArray bytes = kTag + i32(2) +                                                            //
                             gbkString("样册一") + i32(1) + s("") + i32(2) + file("a.mbk", "A") +      //
                             file("albumtype.env", packTypes) +                                       //
                             gbkString("样册二") + i32(1) + s("") + i32(1) + file("b.mbk", "B");
    // The last argument chooses the layout: 1 drops the folder names and puts the files side by
    // side, 0 keeps a folder per record.
    EXPECT_EQ(InstallTemplatePack(pack(bytes), destination(), 1), 1);
    EXPECT_EQ(tree(destination()), (QStringList{"a.mbk", "albumtype.env", "b.mbk"}));
    const AlbumTypeList merged = userTypes();
    // 新册 appears once although the merge runs for both records, because a name already in the list
    // is skipped, even one added by the previous merge.
    EXPECT_EQ(velmora::test::names(merged), "我的册;新册;");
    EXPECT_EQ(pagesOf(merged, "我的册"), 24) << "a type of the same name is never replaced";
    EXPECT_EQ(pagesOf(merged, "新册"), 30);

    // Not flattened: each folder below the destination.
    QDir(destination()).removeRecursively();
    EXPECT_EQ(InstallTemplatePack(pack(bytes), destination(), 0), 1);
    EXPECT_EQ(tree(destination()),
              (QStringList{"样册一/", "样册一/a.mbk", "样册一/albumtype.env", "样册二/", "样册二/b.mbk"}));
    // The list still holds the types from the first install, so installing the pack again adds
    // nothing.
    EXPECT_EQ(velmora::test::names(userTypes()), "我的册;新册;");
}

TEST_F(PackFile, WithoutAReadableUserListTheBuiltInTypesAreMergedAndTheFileKept)
{
    const QByteArray bytes = kTag + i32(1) + s("root") + i32(1) + s("") + i32(1) +
                             file("albumtype.env", albumTypeFileWith({{"新册", 30}}));
    AlbumTypeList builtIn;
    FillDefaultAlbumTypes(builtIn);
    // New types are appended, so the expected string is the built-in names in their order followed
    // by the pack's one type.
    const std::string expected = velmora::test::names(builtIn) + "新册;";

    // There is no user list at this point, because albumTypeFileWith deleted the file it worked
    // with.
    EXPECT_EQ(InstallTemplatePack(pack(bytes), destination(), 0), 1);
    EXPECT_EQ(velmora::test::names(userTypes()), expected);

    // This overwrites the list saved by the first install, so the same names can only come from
    // starting again with the built-in types.
    writeFile(velmora::test::albumTypeFile(), "damaged album type file");
    EXPECT_EQ(InstallTemplatePack(pack(bytes), destination(), 0), 1);
    EXPECT_EQ(velmora::test::names(userTypes()), expected);
    // The damaged bytes are kept under a second name, so writing the new list does not destroy
    // what the user had.
    EXPECT_EQ(readFile(velmora::test::albumTypeFile() + ".unreadable"), "damaged album type file");
}

// A pack that cannot be opened is told by its cause; one that opens is not.
TEST_F(PackFile, APackThatCannotBeOpenedIsTold)
{
    ASSERT_TRUE(QDir().mkpath(work.filePath("folder.tpl")));
    // The link exists but its target does not. It is told as an invalid file, not as a missing
    // one, although QFile::exists() returns false for such a link.
    ASSERT_TRUE(QFile::link(work.filePath("gone"), work.filePath("dangling.tpl")));
    // The first row is a pack with no folders, which still counts as openable. /dev/zero can be
    // opened and yields bytes without end, so being readable is not enough to be accepted.
    const struct {
        QString path;
        const char* told; // nullptr: it opens
    } cases[] = {
        {pack(kTag + i32(0)), nullptr},
        {work.filePath("missing.tpl"), "文件并不存在!"},
        {work.filePath("folder.tpl"), "无效的文件!"},
        {work.filePath("dangling.tpl"), "无效的文件!"},
        {QStringLiteral("/dev/zero"), "无效的文件!"},
    };
    for (const auto& c : cases) {
        // Hides the fixture's recorder, so each row compares only the messages of its own call.
        velmora::test::MessageRecorder messages;
        EXPECT_EQ(CanOpenPackOrTell(c.path), c.told == nullptr) << c.path.toStdString();
        EXPECT_EQ(messages.Messages(), c.told ? QStringList{QString::fromUtf8(c.told)} : QStringList())
            << c.path.toStdString();
    }
}

// Types that cannot join the user's list are told, like files that could not
// be written, instead of the install looking whole.
TEST_F(PackFile, TypesThatCannotJoinTheUsersListAreTold)
{
    const QByteArray bytes = kTag + i32(1) + s("root") + i32(1) + s("") + i32(1) +
                             file("albumtype.env", albumTypeFileWith({{"新册", 30}}));
    // The path must be free before mkpath, which cannot create a directory where a file stands.
    // The pack bytes above are built first because their helper needs to write to this path.
    QFile::remove(velmora::test::albumTypeFile());
    ASSERT_TRUE(QDir().mkpath(velmora::test::albumTypeFile())); // no list can be written there
    velmora::test::MessageRecorder messages;
    // The result stays 1 because the pack itself was unpacked. The failed merge shows only in the
    // message, under the name of the type file.
    EXPECT_EQ(InstallTemplatePack(pack(bytes), destination(), 0), 1);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("以下文件未能解压：\r\nalbumtype.env")});
    // SetUp cleans only before a test of this fixture, so the directory is removed here to keep it
    // from outliving the test.
    ASSERT_TRUE(QDir(velmora::test::albumTypeFile()).removeRecursively());
}

} // namespace
