/*
 * Exercises uninstalling from the stored bytes up to the dialog, on a fake installation in a
 * temporary folder. A program file carries the list of installed paths and, in its last 16 bytes,
 * a trailer that locates the list. Uninstaller reads both and removes what they name;
 * UninstallLauncher moves the list into a fresh copy of the uninstaller and starts that. The tests
 * write such files, run one of these classes and then look at which files are left, at the
 * progress and at the skipped names.
 */
#include "ArchiveBytes.h"
#include "MessageRecorder.h"

#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"
#include "uninstall/InstallTree.h"
#include "uninstall/UninstallLauncher.h"
#include "uninstall/UninstallList.h"
#include "uninstall/UninstallTrailer.h"
#include "uninstall/Uninstaller.h"
#include "uninstall/ui/CuninstallerDlg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace uninstall;

namespace {

// Creates the missing parent folders too. The file is closed on return, so its bytes are there for
// the code under test. A failed ASSERT leaves only this function, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

std::string stored(const QString& path)
{
    return platform::LocalPathToStored(path);
}

QByteArray listBytes(const UninstallList& list)
{
    return velmora::test::WrittenBytes([&](platform::ArchiveWriter& out) { list.Write(out); });
}

// A program file with a list and its trailer appended, as the installer
// leaves it.
void writeProgram(const QString& path, const UninstallList& list, uint32_t fileCount)
{
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    const QByteArray program = "\x7f"
                               "ELF fake program body";
    const QByteArray body = listBytes(list);
    UninstallTrailer t;
    t.listOffset = program.size();
    t.listSize = body.size();
    // 16 is the size of the trailer itself, four 32-bit numbers; a total that does not match this
    // sum makes the trailer invalid.
    t.total = t.listOffset + t.listSize + 16;
    t.fileCount = fileCount;
    writeFile(path, program + body + t.ToBytes());
}

// A fake installation: inst/ with bin/ and data/sub/, listed files, an
// outside folder that a link in the tree points to, and the desktop places.
class UninstallTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        root = m_tmp.path();
        inst = root + "/inst";
        outside = root + "/outside";
        writeFile(outside + "/keep.txt");
        writeFile(inst + "/bin/Velmora");
        writeFile(inst + "/bin/Uninst");
        writeFile(inst + "/data/a.pak");
        writeFile(inst + "/data/sub/b.pak");
        list.groupName = platform::Gbk("Velmora相册");
        list.installFolder = stored(inst);
        // Removed like the listed files but not counted: the directories below hold three files,
        // which is the count run() puts into the trailer by default.
        list.extraFile = stored(inst + "/bin/Uninst");
        list.directories = {{stored(inst), {}},
                            {stored(inst + "/bin"), {stored(inst + "/bin/Velmora")}},
                            {stored(inst + "/data"), {stored(inst + "/data/a.pak")}},
                            {stored(inst + "/data/sub"), {stored(inst + "/data/sub/b.pak")}}};
        places.desktopDir = root + "/Desktop";
        places.userProgramsDir = root + "/apps";
        places.allUsersProgramsDir = root + "/sysapps";
        places.mimeDir = root + "/mime";
        // The settings store is shared by the process, so it is pointed at a file in the temporary
        // folder before a test writes or removes settings.
        platform::SettingsStore::SetFilePath(root + "/settings.ini");
    }
    // The settings file lies in m_tmp, which is deleted with the fixture, so the store must let go
    // of its path first.
    void TearDown() override { platform::SettingsStore::SetFilePath({}); }

    // Writes the program file beside inst, so that removing the tree does not touch it, and runs
    // it. Progress and skipped names are copied out because the Uninstaller ends with this call.
    Uninstaller::Outcome run(bool deleteAll, uint32_t fileCount = 3)
    {
        writeProgram(root + "/uninstaller", list, fileCount);
        Uninstaller u(root + "/uninstaller", places);
        u.SetDeleteAll(deleteAll);
        const auto outcome = u.Run();
        lastProgress = u.Progress();
        lastSkipped = u.Skipped();
        return outcome;
    }

    QTemporaryDir m_tmp;
    QString root, inst, outside;
    UninstallList list;
    UninstallPlaces places;
    int lastProgress = 0;
    QStringList lastSkipped;
};

} // namespace

TEST(UninstallTrailerTest, ValidityAndBytes)
{
    // A valid trailer needs a file count above 0 and a total equal to the first two numbers plus
    // 16: 10 + 100 + 16 = 126.
    struct Case {
        UninstallTrailer t;
        bool valid;
    } cases[] = {
        {{10, 100, 126, 3}, true},
        {{10, 100, 126, 0}, false},         // no files
        {{10, 100, 127, 3}, false},         // sums differ
        {{0xFFFFFFF0u, 100, 84, 1}, false}, // agrees only when wrapped
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.t.IsValid(), c.valid) << c.t.total;
    const UninstallTrailer t = UninstallTrailer::ForCopy(0x1234, 7);
    // Four little-endian numbers: the list's size, its offset, the total and the file count.
    // ForCopy takes the offset and the count; the size is 1024 (0x400), so the total is 0x400 +
    // 0x1234 + 0x10 = 0x1644.
    EXPECT_EQ(t.ToBytes(), QByteArray::fromHex("00040000"
                                               "34120000"
                                               "44160000"
                                               "07000000"));
    EXPECT_TRUE(t.IsValid());
    EXPECT_EQ(UninstallTrailer::FromBytes(t.ToBytes()).total, 0x1234u + 1040u);
}

TEST(UninstallListTest, RoundTripAndShortList)
{
    UninstallList list;
    list.groupName = platform::Gbk("组");
    list.installFolder = "C:\\inst";
    list.directories = {{"C:\\inst", {"C:\\inst\\a", "C:\\inst\\b"}}};
    const QByteArray bytes = listBytes(list);
    // Each string is a length byte followed by its bytes, and each count is a 32-bit little-endian
    // number. The group name is two bytes in GBK. The explicit length 9 keeps the zero byte at the
    // end, which a plain C string would lose. Length escapes stand in literals of their own, as
    // the C of the path would be taken for a hex digit.
    EXPECT_EQ(bytes, QByteArray::fromHex("02d7e9") +
                         QByteArray("\x07"
                                    "C:\\inst"
                                    "\x00",
                                    9) +
                         QByteArray::fromHex("01000000") +
                         "\x07"
                         "C:\\inst" +
                         QByteArray::fromHex("02000000") +
                         "\x09"
                         "C:\\inst\\a"
                         "\x09"
                         "C:\\inst\\b");
    UninstallList back;
    // Nothing may be left unread: Read has to stop exactly where Write ended.
    EXPECT_EQ(velmora::test::ReadBytes(bytes, [&](platform::ArchiveReader& in) { back.Read(in); }), 0);
    EXPECT_EQ(back.directories.at(0).files.at(1), "C:\\inst\\b");
    // Three bytes fewer leave the last path with 6 of its 9 bytes, and the reader must throw
    // instead of returning a shortened name.
    EXPECT_THROW(
        velmora::test::ReadBytes(bytes.left(bytes.size() - 3), [&](platform::ArchiveReader& in) { back.Read(in); }),
        platform::ArchiveError);
}

TEST_F(UninstallTreeTest, AnswerYesRemovesEverythingListedWithFullProgress)
{
    // Not in the list, so only the "delete all" answer takes it away and lets inst itself go.
    writeFile(inst + "/data/sub/user.alb");
    EXPECT_EQ(run(true), Uninstaller::Outcome::Complete);
    EXPECT_EQ(lastProgress, 200);
    EXPECT_FALSE(QFileInfo::exists(inst));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
}

TEST_F(UninstallTreeTest, AnswerNoKeepsUserFileAndItsFolders)
{
    writeFile(inst + "/data/sub/user.alb");
    QFile::remove(inst + "/data/a.pak"); // a missing file is not counted
    EXPECT_EQ(run(false), Uninstaller::Outcome::Complete);
    // Two of the three counted files were found: 200 * 2 / 3 = 133. The run is still Complete.
    EXPECT_EQ(lastProgress, 200 * 2 / 3);
    EXPECT_TRUE(QFileInfo::exists(inst + "/data/sub/user.alb"));
    EXPECT_FALSE(QFileInfo::exists(inst + "/data/sub/b.pak"));
    EXPECT_FALSE(QFileInfo::exists(inst + "/bin")); // emptied, so removed
    EXPECT_FALSE(QFileInfo::exists(inst + "/bin/Uninst"));
}

TEST_F(UninstallTreeTest, ResourceFoldersGoEvenOnNoAndUnsafeNamesAreSkipped)
{
    writeFile(inst + "/menuclip/c1.png");
    // A line "menuNAME=..." names a resource folder directly under inst, so the first line stands
    // for menuclip. The others must not lead to a removal: "../outside" and ".." would leave the
    // folder, "sub/dir" is more than one level, and the last has no equals sign.
    writeFile(inst + "/Resource.ini", "menumenuclip=clip,x,2020\r\n"
                                      "menu../outside=a\r\n"
                                      "menu..=a\r\n"
                                      "menusub/dir=a\r\n"
                                      "no equals sign\r\n");
    writeFile(inst + "/sub/dir/k.txt");
    EXPECT_EQ(run(false), Uninstaller::Outcome::Complete);
    EXPECT_FALSE(QFileInfo::exists(inst + "/menuclip"));
    EXPECT_FALSE(QFileInfo::exists(inst + "/Resource.ini"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    // Neither listed nor accepted as a resource folder, so it stays when the user's files are
    // kept.
    EXPECT_TRUE(QFileInfo::exists(inst + "/sub/dir/k.txt"));
    EXPECT_TRUE(lastSkipped.contains("../outside")) << lastSkipped.join(',').toStdString();
    EXPECT_TRUE(lastSkipped.contains("sub/dir"));
}

TEST_F(UninstallTreeTest, DownloadedResourcesGoFromTheUsersDataFolder)
{
    // A second root with a Resource.ini of its own, handled by the same name rules as the
    // installation folder. The folder illus is named there and goes with its contents; template is
    // not named and stays.
    places.userDataDir = root + "/userdata";
    writeFile(places.userDataDir + "/illus/spring/a.png");
    writeFile(places.userDataDir + "/Resource.ini", "menuillus=spring,spring,2020/01/01\r\nmenu../outside=a\r\n");
    writeFile(places.userDataDir + "/template/mine/sample.txt");
    EXPECT_EQ(run(false), Uninstaller::Outcome::Complete);
    EXPECT_FALSE(QFileInfo::exists(places.userDataDir + "/illus"));
    EXPECT_FALSE(QFileInfo::exists(places.userDataDir + "/Resource.ini"));
    EXPECT_TRUE(QFileInfo::exists(places.userDataDir + "/template/mine/sample.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_TRUE(lastSkipped.contains("../outside"));
}

TEST_F(UninstallTreeTest, LinksAreRemovedNeverFollowedAndOutsidePathsSkipped)
{
    ASSERT_TRUE(QFile::link(outside, inst + "/data/sub/linked"));
    // A listed file reached through the link, and a listed folder outside.
    list.directories[3].files.push_back(stored(inst + "/data/sub/linked/keep.txt"));
    // Both entries lead outside: the first openly, the second through "..", although its text
    // begins with the installation folder. Comparing the beginnings of the paths would not be
    // enough to catch it.
    list.directories.push_back({stored(outside), {stored(outside + "/keep.txt")}});
    list.directories.push_back({stored(inst + "/data/../../outside"), {}});
    EXPECT_EQ(run(true), Uninstaller::Outcome::Complete);
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    // Looks at the link itself, not at the folder it points to, which must still exist.
    EXPECT_FALSE(QFileInfo(inst + "/data/sub/linked").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(inst));
    EXPECT_GE(lastSkipped.size(), 3);
}

TEST_F(UninstallTreeTest, UnreadableListRemovesNothing)
{
    EXPECT_TRUE(platform::SettingsStore::SetString("Velmora\\path", "PATH", inst));
    struct Case {
        const char* what;
        std::function<void(QString)> damage;
    } cases[] = {
        {"no trailer", [](QString p) { writeFile(p, "short"); }},
        {"zero files", [this](QString p) { writeProgram(p, list, 0); }},
        {"list cut short",
         [this](QString p) {
             const QByteArray body = listBytes(list);
             // The trailer is consistent in itself: the list starts at 0, has body.size() bytes,
             // and the total is 16 more. The damage is that the file holds 5 list bytes fewer than
             // the trailer claims.
             UninstallTrailer t{uint32_t(body.size()), 0, uint32_t(body.size() + 16), 3};
             writeFile(p, body.left(body.size() - 5) + t.ToBytes());
         }},
        {"missing program", [](QString) {}},
    };
    for (const Case& c : cases) {
        const QString program = root + "/bad-" + c.what;
        c.damage(program);
        Uninstaller u(program, places);
        // The answer that removes most, so a file that survives shows that the run stopped before
        // any deletion.
        u.SetDeleteAll(true);
        EXPECT_EQ(u.Run(), Uninstaller::Outcome::ListUnreadable) << c.what;
        EXPECT_TRUE(QFileInfo::exists(inst + "/bin/Velmora")) << c.what;
    }
    // The recorded installation path must survive too, since the program is still installed.
    EXPECT_EQ(platform::SettingsStore::GetString("Velmora\\path", "PATH"), inst);
}

TEST_F(UninstallTreeTest, ShortcutsGroupsAndSettings)
{
    const QString group = QString::fromUtf8("Velmora相册");
    writeFile(places.desktopDir + "/QXLirvane.desktop");
    writeFile(places.desktopDir + "/other.desktop");
    // The group is only in the all-users folder; another file keeps it.
    writeFile(places.allUsersProgramsDir + "/" + group + "/QXLirvane.desktop");
    writeFile(places.allUsersProgramsDir + "/" + group + "/帮助文档.desktop");
    writeFile(places.allUsersProgramsDir + "/" + group + "/notes.txt");
    writeFile(places.userProgramsDir + "/velmora.desktop");
    writeFile(places.mimeDir + "/packages/velmora.xml");
    EXPECT_TRUE(platform::SettingsStore::SetString("Velmora\\path", "PATH", inst));
    EXPECT_TRUE(platform::SettingsStore::SetString("DIVezarede\\VelmoraRecord", "x", "1"));

    writeProgram(root + "/uninstaller", list, 3);
    // Built here and not through run(), because RemoveSettings is called on the same object
    // further down.
    Uninstaller u(root + "/uninstaller", places);
    ASSERT_EQ(u.Run(), Uninstaller::Outcome::Complete);
    EXPECT_FALSE(QFileInfo::exists(places.desktopDir + "/QXLirvane.desktop"));
    EXPECT_TRUE(QFileInfo::exists(places.desktopDir + "/other.desktop"));
    EXPECT_FALSE(QFileInfo::exists(places.allUsersProgramsDir + "/" + group + "/帮助文档.desktop"));
    EXPECT_TRUE(QFileInfo::exists(places.allUsersProgramsDir + "/" + group + "/notes.txt"));

    // Run again with the installation gone: the listed paths are passed
    // over, and the group the user's menu now holds is emptied and removed.

    QFile::remove(places.allUsersProgramsDir + "/" + group + "/notes.txt");
    writeFile(places.userProgramsDir + "/" + group + "/卸载QXLirvane.desktop");
    // Reads the same program file again. Listed paths that no longer exist do not keep the outcome
    // from being Complete.
    Uninstaller again(root + "/uninstaller", places);
    ASSERT_EQ(again.Run(), Uninstaller::Outcome::Complete);
    EXPECT_FALSE(QFileInfo::exists(places.userProgramsDir + "/" + group)); // emptied group removed

    // A step separate from Run: it takes the installation path, the menu entry and the MIME
    // package, and leaves values under other keys alone.
    u.RemoveSettings();
    EXPECT_FALSE(platform::SettingsStore::HasValue("Velmora\\path", "PATH"));
    EXPECT_TRUE(platform::SettingsStore::HasValue("DIVezarede\\VelmoraRecord", "x"));
    EXPECT_FALSE(QFileInfo::exists(places.userProgramsDir + "/velmora.desktop"));
    EXPECT_FALSE(QFileInfo::exists(places.mimeDir + "/packages/velmora.xml"));
}

TEST_F(UninstallTreeTest, DialogAsksRunsAndCloses)
{
    velmora::test::MessageRecorder messages;
    // Queued before the click, since the recorder answers the question the moment it is asked.
    messages.QueueReply(platform::IDNO);
    writeFile(inst + "/data/sub/user.alb");
    writeProgram(root + "/uninstaller", list, 3);
    CuninstallerDlg dialog(root + "/uninstaller", places);
    dialog.show();
    QTest::mouseClick(dialog.UninstallButton(), Qt::LeftButton);
    // Keeps the event loop running until the dialog has closed itself, for at most 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isHidden(), 10000);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The bar ends at 200 even on "no": all three counted files were there, and user.alb is not
    // one of them.
    EXPECT_EQ(dialog.ProgressBar()->value(), 200);
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(messages.Messages().at(0), QString::fromUtf8("是否删除所有历史记录（Y/N）？"));
    EXPECT_TRUE(QFileInfo::exists(inst + "/data/sub/user.alb"));
}

TEST_F(UninstallTreeTest, DialogReportsUnreadableList)
{
    velmora::test::MessageRecorder messages;
    messages.QueueReply(platform::IDYES);
    writeFile(root + "/uninstaller", "not a program with a list");
    CuninstallerDlg dialog(root + "/uninstaller", places);
    dialog.show();
    QTest::mouseClick(dialog.UninstallButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isHidden(), 10000);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The question and then the error. Only one reply is queued, so the second message gets its
    // default result.
    EXPECT_EQ(messages.Messages().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(inst + "/bin/Velmora"));
}

TEST_F(UninstallTreeTest, LauncherWritesCopyTheUninstallerAccepts)
{
    const QByteArray uninstallerBytes = "uninstaller program bytes";
    writeFile(root + "/uninstaller-program", uninstallerBytes);
    writeProgram(root + "/Uninst", list, 3);
    QDir().mkpath(root + "/tmp");
    QStringList started;
    // The last argument stands in for starting a process. It notes the program and the working
    // folder, so one start adds two strings, and true reports success.
    UninstallLauncher launcher(root + "/Uninst", root + "/uninstaller-program", root + "/tmp",
                               [&](const QString& program, const QString& dir) {
                                   started << program << dir;
                                   return true;
                               });
    ASSERT_EQ(launcher.ExtractAndRunUninstaller(), 1);
    ASSERT_EQ(started.size(), 2);
    const QString copy = launcher.CopyPath();
    EXPECT_EQ(started.at(0), copy);
    EXPECT_EQ(QFileInfo(copy).path(), started.at(1));
    EXPECT_TRUE(QFileInfo(copy).path().startsWith(root + "/tmp/velmora-uninst-"));
    // The copy's folder must give no read or write access to others and no read access to the
    // group.
    EXPECT_EQ(QFileInfo(started.at(1)).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFile::Permissions());

    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(uninstallerBytes));
    // Between the 25 program bytes and the 16-byte trailer the list is carried over byte for byte.
    EXPECT_EQ(bytes.mid(uninstallerBytes.size(), bytes.size() - uninstallerBytes.size() - 16), listBytes(list));
    // Size 1024 as from ForCopy, offset 0x19 = 25 for the program's length, total 25 + 1024 + 16 =
    // 1065 = 0x429, and 3 files. The size is a fixed number, not the list's real length, so the
    // uninstaller must not insist that it matches the file.
    const QByteArray expected = QByteArray::fromHex("00040000") + QByteArray::fromHex("19000000") +
                                QByteArray::fromHex("29040000") + QByteArray::fromHex("03000000");
    EXPECT_EQ(bytes.right(16), expected);

    // The uninstaller accepts the copy's trailer and removes the tree.
    Uninstaller u(copy, places);
    EXPECT_EQ(u.Run(), Uninstaller::Outcome::Complete);
    EXPECT_FALSE(QFileInfo::exists(inst + "/bin/Velmora"));
}

TEST_F(UninstallTreeTest, LauncherFailuresStartNothing)
{
    velmora::test::MessageRecorder messages;
    bool started = false;
    auto starter = [&](const QString&, const QString&) { return started = true; };
    QDir().mkpath(root + "/tmp");
    writeFile(root + "/plain", "no list at all, long enough to hold a trailer");
    // The file is longer than 16 bytes, so it fails on the trailer's contents and not for being
    // too short.
    EXPECT_EQ(UninstallLauncher(root + "/plain", root + "/none", root + "/tmp", starter).ExtractAndRunUninstaller(), 0);
    writeProgram(root + "/zero", list, 0);
    EXPECT_EQ(UninstallLauncher(root + "/zero", root + "/none", root + "/tmp", starter).ExtractAndRunUninstaller(), 0);
    // The uninstaller program is missing in these two calls as well, yet no message came: the
    // trailer is checked before that program is missed.
    EXPECT_TRUE(messages.Messages().isEmpty());
    writeProgram(root + "/Uninst", list, 3);
    EXPECT_EQ(UninstallLauncher(root + "/Uninst", root + "/none", root + "/tmp", starter).ExtractAndRunUninstaller(),
              0);
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("系统资源缺失，请重新安装!")});
    EXPECT_FALSE(started);
    // A failed launch leaves no half-made copy or folder behind.
    EXPECT_TRUE(QDir(root + "/tmp").isEmpty());
}

TEST_F(UninstallTreeTest, ACopyThatDoesNotStartIsAFailureAndGoes)
{
    writeFile(root + "/uninstaller-program", "uninstaller program bytes");
    writeProgram(root + "/Uninst", list, 3);
    QDir().mkpath(root + "/tmp");
    QString tried;
    UninstallLauncher launcher(root + "/Uninst", root + "/uninstaller-program", root + "/tmp",
                               [&](const QString& program, const QString&) {
                                   tried = program;
                                   // Reports that the process could not be started, after the copy
                                   // has been written.
                                   return false;
                               });
    EXPECT_EQ(launcher.ExtractAndRunUninstaller(), 0); // the failure dialog is shown
    EXPECT_TRUE(tried.startsWith(root + "/tmp/velmora-uninst-"));
    // The path is cleared along with the deleted copy, so no caller is handed the name of a file
    // that is gone.
    EXPECT_TRUE(launcher.CopyPath().isEmpty());
    EXPECT_TRUE(QDir(root + "/tmp").isEmpty());
    EXPECT_TRUE(QFileInfo::exists(inst + "/bin/Velmora"));
}
