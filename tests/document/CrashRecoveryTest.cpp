#include "AlbumFixtures.h"
#include "KilledChild.h"
#include "MessageRecorder.h"

#include "document/AlbumFileReader.h"
#include "document/RecoveryList.h"
#include "document/WorkingStorage.h"
#include "platform/AppPaths.h"
#include "platform/BackgroundDelete.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace doctest;
using velmora::test::ChildRun;
using velmora::test::RunInKilledChild;

namespace {

const QStringList kAutosaveSteps{"autosave: pending created", "autosave: pending written",
                                 "autosave: pending synced",  "autosave: swapped",
                                 "autosave: committed",       "autosave: registered"};

// Each test has a private temporary folder of its own, so that what is left
// in it is exactly what the runs of the test left.
class CrashRecovery : public testing::Test {
protected:
    void SetUp() override
    {
        Env().m_chooseAlbumTypeAtStart = 0;
        Env().m_settingsRead = 0;
    }
    // Working storages in the (current) private temporary folder.
    static QStringList storages()
    {
        return QDir(platform::paths::PrivateTempDir()).entryList({"storage-??????"}, QDir::Dirs | QDir::Hidden);
    }
    // Storages set aside for deletion, once this run's own deletes are done.
    static QStringList reclaims()
    {
        platform::WaitForBackgroundDeletes();
        return QDir(platform::paths::PrivateTempDir()).entryList({"storage-*.reclaim"}, QDir::Dirs | QDir::Hidden);
    }
    velmora::test::ScopedCacheHome home;
    velmora::test::MessageRecorder messages;
};

// The program: a new album with a picture, named and autosaved as "first"
// when asked, then renamed "second" and autosaved again, killed at a crash
// point or once the autosave is done.
ChildRun autosavingRun(bool firstAutosave, const QString& killAt)
{
    return RunInKilledChild([&] {
        CFolvexDoc doc;
        if (!doc.OnNewDocument())
            return; // the parent finds the child not killed
        doc.GetWorkingStorage()->CreateStream("p.jpg")->write(JpegBytes(Qt::green));
        PutPage(*doc.GetAlbum(), 1, Photo("p.jpg", kImageFromStorage));
        doc.GetAlbum()->m_albumName = "first";
        if (firstAutosave && !doc.WriteAutosave("/albums/a.vlm"))
            return;
        doc.GetAlbum()->m_albumName = "second";
        velmora::test::KillAtCrashPoint(killAt.toStdString());
        (void)doc.WriteAutosave("/albums/a.vlm"); // killed inside, or the parent finds the child not killed
        velmora::test::DieNow();
    });
}

// The document's own steps among the crash points passed (the locks taken
// on the way have a test of their own).
QStringList stepsOf(const QByteArray& passed)
{
    QStringList steps = QString::fromUtf8(passed).split('\n', Qt::SkipEmptyParts);
    steps.removeIf([](const QString& step) { return step.startsWith("process lock: "); });
    return steps;
}

// What the next start restores: the album's name, or "" for a new album.
std::string nextStartRecovers(CFolvexDoc& doc)
{
    EXPECT_TRUE(doc.OnNewDocument());
    if (doc.m_state != CFolvexDoc::StateOpened)
        return {};
    EXPECT_EQ(doc.GetWorkingStorage()->OpenStream("p.jpg")->readAll(), JpegBytes(Qt::green));
    EXPECT_EQ(doc.FindPageByResource("p.jpg"), 1);
    EXPECT_TRUE(doc.IsModified());
    return doc.GetAlbum()->m_albumName;
}

} // namespace

TEST_F(CrashRecovery, TheAutosavePassesTheseCrashPoints)
{
    CFolvexDoc doc;
    doc.GetAlbum()->ResetPages();
    const QByteArray passed = velmora::test::CrashPointsPassed([&] { EXPECT_TRUE(doc.WriteAutosave("/a.vlm")); });
    EXPECT_EQ(stepsOf(passed), kAutosaveSteps);
}

TEST_F(CrashRecovery, AKillAtAnyStepOfAnAutosaveLeavesTheNewOrThePreviousAlbum)
{
    struct Case {
        bool earlierAutosave;
        QString step;
        std::string recovered;
    };
    std::vector<Case> cases;
    for (const QString& step : kAutosaveSteps) {
        const bool written = kAutosaveSteps.indexOf(step) >= kAutosaveSteps.indexOf("autosave: pending synced");
        // Without an earlier autosave, there is nothing to recover until the
        // first one is complete.
        cases.push_back({false, step, written ? "second" : ""});
        cases.push_back({true, step, written ? "second" : "first"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE((c.step + (c.earlierAutosave ? " after an earlier autosave" : "")).toStdString());
        velmora::test::ScopedCacheHome own;
        const ChildRun run = autosavingRun(c.earlierAutosave, c.step);
        ASSERT_TRUE(run.killed);
        ASSERT_EQ(storages().size(), 1);

        messages.Clear();
        CFolvexDoc next;
        EXPECT_EQ(nextStartRecovers(next), c.recovered);
        if (!c.recovered.empty()) {
            EXPECT_EQ(next.GetPathName(), c.step == "autosave: registered" || c.earlierAutosave ? "/albums/a.vlm" : "");
        }
        EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
        // Nothing else is left on disk: the killed run's storage is this
        // run's now, or it held nothing to recover and is gone.
        EXPECT_EQ(storages(), QStringList{QFileInfo(next.GetWorkingStoragePath()).fileName()});
    }
}

namespace {
const QStringList kRecoverySteps{"recovery scan: storage reclaimed", "recovery scan: list written",
                                 "recovery: storage taken",          "recovery: album read",
                                 "recovery: registered",             "storage release: set aside"};

// Two killed runs: one autosaved "second", one left a storage with nothing.
void twoKilledRuns()
{
    ASSERT_TRUE(autosavingRun(true, QString()).killed);
    ASSERT_TRUE(RunInKilledChild([] {
                    CFolvexDoc doc;
                    velmora::test::DieNow();
                }).killed);
}
} // namespace

TEST_F(CrashRecovery, TheRecoveryPassesTheseCrashPoints)
{
    twoKilledRuns();
    CFolvexDoc doc;
    const QByteArray passed = velmora::test::CrashPointsPassed([&] { EXPECT_TRUE(doc.OnNewDocument()); });
    EXPECT_EQ(stepsOf(passed), kRecoverySteps);
}

TEST_F(CrashRecovery, AKillAtAnyStepOfTheRecoveryLeavesTheAlbumForTheNextStart)
{
    for (const QString& step : kRecoverySteps) {
        SCOPED_TRACE(step.toStdString());
        velmora::test::ScopedCacheHome own;
        twoKilledRuns();
        const ChildRun recovering = RunInKilledChild([&] {
            velmora::test::KillAtCrashPoint(step.toStdString());
            CFolvexDoc doc;
            (void)doc.OnNewDocument(); // killed inside, or it says so
            velmora::test::SendToParent("not killed");
            velmora::test::DieNow();
        });
        ASSERT_TRUE(recovering.killed);
        ASSERT_EQ(recovering.sent, "");

        CFolvexDoc next;
        EXPECT_EQ(nextStartRecovers(next), "second");
        EXPECT_EQ(next.GetPathName(), "/albums/a.vlm");
        EXPECT_EQ(storages(), QStringList{QFileInfo(next.GetWorkingStoragePath()).fileName()});
        EXPECT_EQ(reclaims(), QStringList());
    }
}

// Another album replaces one with an autosave: its storage is set aside and
// deleted behind the open. A kill before the delete is done never offers
// the replaced album, and the next start removes what is left of it.
TEST_F(CrashRecovery, AKillWhileAReplacedAlbumsStorageIsDeletedOffersNothing)
{
    const ChildRun run = RunInKilledChild([] {
        CFolvexDoc doc;
        if (!doc.OnNewDocument())
            return; // the parent finds the child not killed
        doc.GetWorkingStorage()->CreateStream("p.jpg")->write(JpegBytes(Qt::green));
        PutPage(*doc.GetAlbum(), 1, Photo("p.jpg", kImageFromStorage));
        doc.GetAlbum()->m_albumName = "replaced";
        if (!doc.WriteAutosave("/albums/a.vlm"))
            return;
        velmora::test::KillAtCrashPoint("storage release: set aside");
        (void)doc.ReplaceAlbum([](CAlbumData& album, platform::NamedStorage&) {
            album.ResetPages();
            return true;
        });
    });
    ASSERT_TRUE(run.killed);
    ASSERT_EQ(reclaims().size(), 1);

    CFolvexDoc next;
    EXPECT_EQ(nextStartRecovers(next), "");
    EXPECT_EQ(storages(), QStringList{QFileInfo(next.GetWorkingStoragePath()).fileName()});
    EXPECT_EQ(reclaims(), QStringList());
    for (const std::string& entry : RecoveryList().ReadEntries())
        EXPECT_TRUE(QString::fromStdString(entry).startsWith(next.GetWorkingStoragePath())) << entry;
}

// A released storage is gone once its delete has run, lock and all, and
// the next storage of the run is not held up by it.
TEST_F(CrashRecovery, AReleasedStorageIsDeletedBehindTheRelease)
{
    QString released;
    {
        CFolvexDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        released = doc.GetWorkingStoragePath();
        doc.GetWorkingStorage()->CreateStream("p.jpg")->write(JpegBytes(Qt::green));
    }
    platform::WaitForBackgroundDeletes();
    EXPECT_FALSE(QFileInfo::exists(released));
    EXPECT_EQ(QDir(platform::paths::PrivateTempDir()).entryList({"storage-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(RecoveryList().ReadEntries().empty());
}

TEST_F(CrashRecovery, AnAutosaveThatReadsDamagedIsRecoveredAndTheUserTold)
{
    ASSERT_TRUE(RunInKilledChild([] {
                    CFolvexDoc doc;
                    if (!doc.OnNewDocument())
                        return; // the parent finds the child not killed
                    for (int slot : {1, 2, 3})
                        PutPage(*doc.GetAlbum(), slot, Photo("p.jpg", kImageFromStorage));
                    if (!doc.WriteAutosave("/a.vlm"))
                        return; // the parent finds the child not killed
                    platform::NamedStorage& storage = *doc.GetWorkingStorage();
                    storage.OpenStreamFile(CFolvexDoc::kAutosaveStream, QIODevice::ReadWrite)
                        ->resize(storage.StreamSize(CFolvexDoc::kAutosaveStream) - 10);
                    velmora::test::DieNow();
                }).killed);

    CFolvexDoc next;
    ASSERT_TRUE(next.OnNewDocument());
    EXPECT_EQ(next.m_state, CFolvexDoc::StateOpened);
    EXPECT_TRUE(next.GetAlbum()->GetCurrentPage(1));
    EXPECT_TRUE(next.GetAlbum()->GetCurrentPage(2));
    EXPECT_FALSE(next.GetAlbum()->GetCurrentPage(3));
    EXPECT_EQ(messages.Messages(), QStringList{"自动保存的画册已损坏，只恢复了其中的 2 页。"});
}

TEST_F(CrashRecovery, AStorageWithoutAReadableAutosaveIsSetAsideNotDeleted)
{
    const ChildRun run = RunInKilledChild([] {
        CFolvexDoc doc;
        if (!doc.OnNewDocument())
            return; // the parent finds the child not killed
        doc.GetWorkingStorage()->CreateStream("p.jpg")->write(JpegBytes(Qt::green));
        if (!doc.WriteAutosave("/a.vlm"))
            return; // the parent finds the child not killed
        doc.GetWorkingStorage()->CreateStream(CFolvexDoc::kAutosaveStream)->write("damaged");
        velmora::test::SendToParent(QFileInfo(doc.GetWorkingStoragePath()).fileName().toUtf8());
        velmora::test::DieNow();
    });
    ASSERT_TRUE(run.killed);

    CFolvexDoc next;
    ASSERT_TRUE(next.OnNewDocument());
    EXPECT_EQ(next.m_state, CFolvexDoc::StateNewAlbum);
    const QString kept = platform::paths::UserDataDir() + "/recovered/" + QString::fromUtf8(run.sent);
    EXPECT_EQ(messages.Messages(), QStringList{"上次未保存的画册无法恢复，它的图片和自动保存文件已保留在：\n" + kept});
    const auto storage = platform::NamedStorage::Open(kept, true);
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->OpenStream("p.jpg")->readAll(), JpegBytes(Qt::green));
    EXPECT_EQ(storages(), QStringList{QFileInfo(next.GetWorkingStoragePath()).fileName()});
    EXPECT_EQ(RecoveryList().ReadEntries().size(), 1u); // the new album's storage only
}

TEST_F(CrashRecovery, WhateverADeadRunLeftInItsLockTheAlbumIsRecovered)
{
    struct Case {
        const char* left;
        QByteArray lock;  // the storage lock's bytes
        bool guard;       // a lock guard of an older run beside it
    };
    const QByteArray living = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              QCoreApplication::applicationName().toUtf8() + '\n' +
                              QSysInfo::machineHostName().toUtf8() + '\n';
    const std::vector<Case> cases{
        {"an empty lock", {}, false},
        {"half a pid", "12", false},
        {"the pid of a living process", living, false},
        {"a fresh guard", living, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        velmora::test::ScopedCacheHome own;
        ASSERT_TRUE(autosavingRun(true, QString()).killed);
        ASSERT_EQ(storages().size(), 1);
        const QString lock = QDir(platform::paths::PrivateTempDir()).filePath(storages()[0] + ".lock");
        WriteFile(lock, c.lock);
        if (c.guard)
            WriteFile(lock + ".rmlock", living);
        // And a list write that the kill cut short.
        WriteFile(RecoveryList::DefaultPath() + ".aB3dE9", "partial");

        messages.Clear();
        CFolvexDoc next;
        EXPECT_EQ(nextStartRecovers(next), "second");
        EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
        const QString mine = QFileInfo(next.GetWorkingStoragePath()).fileName();
        platform::WaitForBackgroundDeletes(); // the storage the recovery replaced
        EXPECT_EQ(QDir(platform::paths::PrivateTempDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({mine, mine + ".lock", "~tempcompfile.~tdl"}));
    }
}

TEST_F(CrashRecovery, AKillWhileTheRecoveryTakesALockLeavesTheAlbumForTheNextStart)
{
    for (const char* step : {"process lock: opened", "process lock: held"}) {
        for (int pass = 1;; ++pass) {
            SCOPED_TRACE(std::string(step) + " #" + std::to_string(pass));
            ASSERT_LT(pass, 20);
            velmora::test::ScopedCacheHome own;
            ASSERT_TRUE(autosavingRun(true, QString()).killed);
            const ChildRun recovering = RunInKilledChild([&] {
                CFolvexDoc doc;
                velmora::test::KillAtCrashPoint(step, pass);
                (void)doc.OnNewDocument(); // killed inside, or it says so
                velmora::test::SendToParent("not killed");
                velmora::test::DieNow();
            });
            ASSERT_TRUE(recovering.killed);

            CFolvexDoc next;
            EXPECT_EQ(nextStartRecovers(next), "second");
            EXPECT_EQ(next.GetPathName(), "/albums/a.vlm");
            if (recovering.sent == "not killed")
                break; // past the recovery's last lock
        }
    }
}

namespace {
// In a child: the cache home becomes a small file system of this process's
// own (a mount namespace of its own, so nothing outside sees it). False
// where the machine lets no test mount one.
bool mountOwnFileSystem(const QString& at)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1");
        WriteFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1");
    }
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, "size=4m,nr_inodes=256") == 0;
}

// Fills the file system under folder: no byte and no new name is left.
void fillUp(const QString& folder)
{
    QFile filler(folder + "/filler");
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(64 * 1024, 'x');
    while (filler.write(block) > 0 && filler.flush()) {
    }
    for (int i = 0; QFile(folder + "/f" + QString::number(i)).open(QIODevice::WriteOnly); ++i) {
    }
}
} // namespace

TEST_F(CrashRecovery, AStartOnAFullDiskRecoversTheAlbumAndTheAutosaveSaysTheDiskIsFull)
{
    const QString cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    const ChildRun run = RunInKilledChild([&] {
        if (!mountOwnFileSystem(cacheHome)) {
            velmora::test::SendToParent("no mount");
            velmora::test::DieNow();
        }
        if (!autosavingRun(true, QString()).killed)
            velmora::test::DieNow();
        fillUp(cacheHome);
        QStringList seen;
        CFolvexDoc next;
        (void)next.OnNewDocument(); // what it did is reported below
        seen << QString::number(next.m_state) << QString::fromStdString(next.GetAlbum()->m_albumName);
        const auto picture = next.GetWorkingStorage() ? next.GetWorkingStorage()->OpenStream("p.jpg") : nullptr;
        seen << (picture && picture->readAll() == JpegBytes(Qt::green) ? "picture" : "no picture");
        seen << QString::number(next.WriteAutosave("/albums/a.vlm"));
        seen << messages.Messages();
        velmora::test::SendToParent(seen.join('|').toUtf8());
        velmora::test::DieNow();
    });
    if (run.sent == "no mount")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(run.sent, QString("%1|second|picture|0|硬盘空间不足!").arg(CFolvexDoc::StateOpened).toUtf8());
}

// An opened album's pictures lie in the storage's pack: a run killed after
// an autosave leaves them for the next start, which reads every one.
TEST_F(CrashRecovery, AnOpenedAlbumsPackedPicturesAreRecoveredAfterAKill)
{
#if defined(__SANITIZE_THREAD__)
    // The open copies its pictures on a thread, and the thread checker does
    // not support threads started in a forked child.
    GTEST_SKIP() << "threads in a forked child are not supported under ThreadSanitizer";
#endif
    QTemporaryDir albums;
    const QString path = albums.filePath("three.vlm");
    {
        CFolvexDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        platform::NamedStorage& storage = *doc.GetWorkingStorage();
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int slot : {1, 2, 3}) {
            const std::string name = "p" + std::to_string(slot) + ".jpg";
            storage.CreateStream(name)->write(JpegBytes(colours[slot - 1]));
            PutPage(*doc.GetAlbum(), slot, Photo(name, kImageFromStorage));
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    EXPECT_TRUE(RunInKilledChild([&] {
                    CFolvexDoc doc;
                    if (!doc.OnNewDocument())
                        return; // the parent finds the child not killed
                    // The reader alone: a forked child must not paint.
                    const std::atomic<bool> keepGoing{true};
                    AlbumFileReader reader(doc);
                    if (reader.ReadAlbumFile(path, keepGoing) != platform::IDOK || reader.Failed())
                        return; // the parent finds the child not killed
                    doc.GetAlbum()->m_albumName = "opened";
                    // The autosave waits for the pictures' copy into the pack.
                    if (!doc.WriteAutosave(path) || !doc.GetWorkingStorage()->LocateStream("p2.jpg").packed)
                        return; // the parent finds the child not killed
                    velmora::test::DieNow();
                }).killed);

    CFolvexDoc next;
    ASSERT_TRUE(next.OnNewDocument());
    ASSERT_EQ(next.m_state, CFolvexDoc::StateOpened);
    EXPECT_EQ(next.GetAlbum()->m_albumName, "opened");
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int slot : {1, 2, 3}) {
        const std::string name = "p" + std::to_string(slot) + ".jpg";
        EXPECT_EQ(next.GetWorkingStorage()->OpenStream(name)->readAll(), JpegBytes(colours[slot - 1])) << name;
        EXPECT_EQ(next.FindPageByResource(name), slot);
    }
}
