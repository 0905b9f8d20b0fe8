/*
 * Checks the list that tells a later start which working storages may hold an unsaved album.
 * Entries tie a storage folder to a document path and a flag, and are written under a lock file
 * beside the list. TakeRestorable scans the storages' folder together with the list, deletes what
 * dead runs left with nothing to recover, and hands out one recoverable storage at a time, held
 * for the caller. To get real leftovers the tests create storages in a child process that is
 * killed while holding them, then compare the folder and the list before and after a scan.
 */
#include "Hex.h"
#include "KilledChild.h"

#include "document/CFolvexDoc.h"
#include "document/RecoveryList.h"
#include "document/WorkingStorage.h"
#include "platform/BackgroundDelete.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using velmora::test::FromHex;
using velmora::test::RunInKilledChild;
using velmora::test::SendToParent;

namespace {

// A file that can't be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Storages of a run that was killed while holding them; fill puts streams
// into each, by index.
QStringList deadRunStorages(int count, const std::function<void(int, platform::NamedStorage&)>& fill = {})
{
    const velmora::test::ChildRun run = RunInKilledChild([&] {
        std::vector<std::unique_ptr<WorkingStorage>> held;
        for (int i = 0; i < count; ++i) {
            held.push_back(WorkingStorage::Create());
            if (fill)
                fill(i, *held.back()->Storage());
            // The parent has no other way to learn the generated paths, so each is sent, ended by
            // a newline, before the child dies.
            SendToParent(held.back()->Path().toUtf8() + '\n');
        }
        // Has to happen while held is still in scope: leaving the lambda would run the
        // destructors, release the storages and leave nothing behind to scan.
        velmora::test::DieNow();
    });
    return QString::fromUtf8(run.sent).split('\n', Qt::SkipEmptyParts);
}

// The scan tests care only that a stream of this name exists, so the content is arbitrary.
void putStream(platform::NamedStorage& storage, const char* name)
{
    storage.CreateStream(name)->write("bytes");
}

std::map<QString, int> flagsByStorage(const RecoveryList& list)
{
    std::map<QString, int> out;
    for (const std::string& e : list.ReadEntries())
        out[RecoveryList::ParseEntry(e).storagePath] = RecoveryList::ParseEntry(e).flag;
    return out;
}

// The storages, their locks and what reclaims left in the folder, sorted.
std::string folderEntries(const QString& folder)
{
    platform::WaitForBackgroundDeletes(); // storages this run released
    return QDir(folder)
        .entryList({QStringLiteral("storage-*")}, QDir::AllEntries | QDir::Hidden, QDir::Name)
        .join(' ')
        .toStdString();
}

// Puts expected names in the same case-sensitive order that folderEntries gets from QDir, because
// generated storage names vary from run to run.
std::string sorted(QStringList names)
{
    names.sort();
    return names.join(' ').toStdString();
}

// Members are initialised in the order they are declared, so home has to stay first: folder is
// taken from it, and the default list lives in that same folder.
class RecoveryScan : public testing::Test {
protected:
    velmora::test::ScopedCacheHome home;
    QString folder = home.TempFolder();
    RecoveryList list;
};

} // namespace

TEST(RecoveryList, EntriesAreAddedReplacedRemovedAndStoredAsAStringArray)
{
    QTemporaryDir dir;
    RecoveryList list(dir.filePath("~tempcompfile.~tdl"));
    ASSERT_TRUE(list.SetEntry("/t/s1", "", 0));
    ASSERT_TRUE(list.SetEntry("/t/s2", QString::fromUtf8("/home/u/画册.vlm"), 0));
    // A second entry for the same storage replaces the first one where it stands, so s1 still
    // comes before s2 below.
    ASSERT_TRUE(list.SetEntry("/t/s1", "/a,b,c.vlm", 1));
    EXPECT_EQ(list.ReadEntries(),
              (std::vector<std::string>{"/t/s1,/a,b,c.vlm,1", platform::Gbk("/t/s2,/home/u/画册.vlm,0")}));
    // The file starts with a 16-bit little-endian count, here 2, then each string behind a length
    // byte. 0x12 is 18: 5 for "/t/s1", 10 for "/a,b,c.vlm", 2 commas and 1 for the flag.
    EXPECT_EQ(fileBytes(list.Path()).left(9), FromHex("0200 12") + "/t/s1,");

    // Only the first and the last comma separate fields, so a document path may contain commas
    // itself.
    const RecoveryList::Entry e = RecoveryList::ParseEntry("/t/s1,/a,b,c.vlm,1");
    EXPECT_EQ(e.storagePath, "/t/s1");
    EXPECT_EQ(e.documentPath, "/a,b,c.vlm");
    EXPECT_EQ(e.flag, 1);

    list.RemoveEntry("/t/s1");
    EXPECT_EQ(list.ReadEntries(), std::vector<std::string>{platform::Gbk("/t/s2,/home/u/画册.vlm,0")});
}

TEST(RecoveryList, ARegistrationThatCannotBeStoredIsReported)
{
    QTemporaryDir dir;
    RecoveryList list(dir.filePath("~tempcompfile.~tdl"));
    ASSERT_TRUE(list.SetEntry("/t/s1", "/x.vlm", 1));
    const QByteArray before = fileBytes(list.Path());
    {
        // Another run holds the list.
        QLockFile other(list.Path() + ".lock");
        // Holding the list's own lock file makes SetEntry fail, and the bytes compared below show
        // that the failed call changed nothing.
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_FALSE(list.SetEntry("/t/s2", "", 1));
        EXPECT_EQ(fileBytes(list.Path()), before);
    }
    EXPECT_TRUE(list.SetEntry("/t/s2", "", 1));

    // The list can't be written.
    RecoveryList blocked(dir.filePath("folder"));
    // A folder at the list's own path makes the write fail even though the lock is free.
    ASSERT_TRUE(QDir().mkpath(blocked.Path()));
    EXPECT_FALSE(blocked.SetEntry("/t/s1", "", 1));
}

TEST(RecoveryList, DamagedListReadsAsEmpty)
{
    QTemporaryDir dir;
    // Three kinds of damage: a count of 5 with only one string behind it, half of a count, and a
    // string claiming 0x7FFFFFFF bytes with none following. Each has to read as an empty list
    // without an exception getting out.
    for (const QByteArray& bytes : {FromHex("0500 03") + "abc", FromHex("01"), FromHex("0100 ff ffff ffffff7f")}) {
        QFile f(dir.filePath("list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        RecoveryList list(f.fileName());
        EXPECT_TRUE(list.ReadEntries().empty());
        EXPECT_FALSE(list.TakeRestorable());
    }
}

TEST_F(RecoveryScan, DeadRunsStoragesAreDeletedUnlessTheyMayHoldAnUnsavedAlbum)
{
    // 0: listed, nothing to recover; 1: listed unflagged, but holds an
    // autosave (killed between the autosave and its registration); 2: flagged
    // with pictures only; 3: never listed, nothing to recover.
    const QStringList dead = deadRunStorages(4, [](int i, platform::NamedStorage& s) {
        if (i == 1)
            putStream(s, CFolvexDoc::kAutosaveStream);
        if (i == 2)
            putStream(s, "p.jpg");
    });
    ASSERT_EQ(dead.size(), 4);
    ASSERT_TRUE(list.SetEntry(dead[0], "", 0));
    ASSERT_TRUE(list.SetEntry(dead[1], "", 0));
    ASSERT_TRUE(list.SetEntry(dead[2], "/doc.vlm", 1));
    // Held by this very process, so the scan must neither delete it nor hand it out, although its
    // entry is flagged.
    auto living = WorkingStorage::Create();
    ASSERT_TRUE(list.SetEntry(living->Path(), "/living.vlm", 1));
    ASSERT_TRUE(list.SetEntry(folder + "/storage-gone00", "", 1));
    QDir().mkpath(folder + "/upload");
    ASSERT_TRUE(list.SetEntry(folder + "/upload", "", 0)); // not a storage: left alone
    // A storage being made (not marked yet), a scratch storage, and what a
    // delete cut short leaves.
    QDir().mkpath(folder + "/storage-making");
    auto scratch = platform::NamedStorage::CreateTemporary();
    QDir().mkpath(folder + "/storage-cutoff.reclaim/sab");

    // dead[2] comes first although dead[1] was listed before it: dead[2] was already flagged,
    // while dead[1] only gets its flag during this scan.
    std::optional<RecoveryList::Restorable> taken = list.TakeRestorable();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->entry.storagePath, dead[2]);
    EXPECT_EQ(taken->entry.documentPath, "/doc.vlm");
    // The returned value keeps the storage held for as long as it lives, which is why the folder
    // below still has a lock file for dead[2] but none for dead[1].
    EXPECT_TRUE(WorkingStorage::IsHeld(dead[2]));

    const QString livingName = QFileInfo(living->Path()).fileName();
    const QString kept1 = QFileInfo(dead[1]).fileName();
    const QString kept2 = QFileInfo(dead[2]).fileName();
    EXPECT_EQ(folderEntries(folder),
              sorted({kept1, kept2, kept2 + ".lock", livingName, livingName + ".lock", "storage-making"}));
    // The scratch storage is checked by its own path because it doesn't show up among the
    // "storage-" names.
    EXPECT_TRUE(QFileInfo(scratch->Path()).isDir());
    // After the scan dead[1] has gone from 0 to 1, the entry for the vanished storage-gone00 is
    // dropped, and storage-making, which nobody registered, has been added with flag 0.
    const std::map<QString, int> flags{{dead[1], 1},           {dead[2], 1}, {living->Path(), 1},
                                       {folder + "/upload", 0}, {folder + "/storage-making", 0}};
    EXPECT_EQ(flagsByStorage(list), flags);

    // The others stay for later starts; held ones are their holders'.
    std::optional<RecoveryList::Restorable> next = list.TakeRestorable();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->entry.storagePath, dead[1]);
    EXPECT_FALSE(list.TakeRestorable());

    // Released by a run that ends normally: gone, and so is its entry.
    taken.reset();
    next.reset();
    EXPECT_FALSE(list.TakeRestorable());
    EXPECT_EQ(flagsByStorage(list).count(dead[1]), 0u);
    EXPECT_EQ(folderEntries(folder), sorted({livingName, livingName + ".lock", "storage-making"}));
}

TEST_F(RecoveryScan, NothingIsDeletedWithoutTheListsLock)
{
    const QStringList dead = deadRunStorages(1);
    ASSERT_TRUE(list.SetEntry(dead[0], "", 0));
    QLockFile other(list.Path() + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    // Without the lock the scan can't know what the list says, so it returns nothing and leaves
    // the folder in place.
    EXPECT_FALSE(list.TakeRestorable());
    EXPECT_TRUE(QFileInfo(dead[0]).isDir());
    other.unlock();
    // Still nothing to restore, because the storage was empty, but this time the scan could lock
    // the list and so deletes the folder and its entry.
    EXPECT_FALSE(list.TakeRestorable());
    EXPECT_FALSE(QFileInfo::exists(dead[0]));
    EXPECT_TRUE(list.ReadEntries().empty());
}

TEST(RecoveryList, StorageNamesAreThePrefixAndSixAsciiLettersOrDigits)
{
    // "storage-making" passes because "making" happens to be six letters. The accented letter
    // fails for not being ASCII, and in the last case the newline is the sixth character, which a
    // pattern that tolerates a trailing newline would let through.
    const std::vector<std::pair<QString, bool>> cases{
        {"storage-aB3dE9", true},
        {"storage-making", true},
        {"storage-abc", false},
        {"storage-abcdefg", false},
        {"storage-ab_dE9", false},
        {"Storage-aB3dE9", false},
        {QString::fromUtf8("storage-aB3dé9"), false},
        {"storage-aB3dE9.lock", false},
        {"xstorage-aB3dE", false},
        {"storage-aB3dE\n", false},
    };
    for (const auto& [name, storage] : cases)
        EXPECT_EQ(WorkingStorage::IsStorageName(name), storage) << name.toStdString();
}

// What earlier runs left is told by its whole name: look-alikes stay.
TEST_F(RecoveryScan, LeftoversAreToldByTheirWholeNames)
{
    const QDir dir(folder);
    for (const char* name : {"storage-a.reclaim/sab", "storage-a.reclaim.keep", "mystorage-a.reclaim"})
        ASSERT_TRUE(QDir().mkpath(dir.filePath(name)));
    // Hides the fixture's list inside this test, which is why the scan below runs on a fresh
    // RecoveryList.
    const QString list = QFileInfo(RecoveryList::DefaultPath()).fileName();
    for (const QString& name :
         {QStringLiteral("storage-b.lock"), QStringLiteral("storage-c.lock.keep"), QStringLiteral("x.lock.rmlock"),
          QStringLiteral("x.rmlock"), list + ".Zz9", list + "x", QStringLiteral("other.Zz9")}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    EXPECT_FALSE(RecoveryList().TakeRestorable());
    QStringList left = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll(list); // the list itself, when the scan wrote it
    // Four names are gone: storage-a.reclaim with its content, storage-b.lock, x.lock.rmlock and
    // the list's name followed by ".Zz9". Each survivor differs from one of them only by a prefix,
    // a suffix or its base name.
    EXPECT_EQ(sorted(left), sorted({"mystorage-a.reclaim", "other.Zz9", "storage-a.reclaim.keep", "storage-c.lock.keep",
                                    "x.rmlock", list + "x"}));
}
