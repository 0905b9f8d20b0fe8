#include "Hex.h"

#include "document/RecoveryList.h"
#include "document/WorkingStorage.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::FromHex;

namespace {
// A storage left behind by a run that ended without releasing it.
QString leftoverStorage()
{
    auto s = platform::NamedStorage::CreateTemporary();
    s->SetDeleteOnRelease(false);
    return s->Path();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(RecoveryList, EntriesAreAddedReplacedAndStoredAsAStringArray)
{
    QTemporaryDir dir;
    RecoveryList list(dir.filePath("~tempcompfile.~tdl"));
    list.SetEntry("/t/s1", "", 0);
    list.SetEntry("/t/s2", QString::fromUtf8("/home/u/画册.vlm"), 0);
    list.SetEntry("/t/s1", "/a,b,c.vlm", 1);
    EXPECT_EQ(list.ReadEntries(),
              (std::vector<std::string>{"/t/s1,/a,b,c.vlm,1", platform::Gbk("/t/s2,/home/u/画册.vlm,0")}));
    EXPECT_EQ(fileBytes(list.Path()).left(9), FromHex("0200 12") + "/t/s1,");

    const RecoveryList::Entry e = RecoveryList::ParseEntry("/t/s1,/a,b,c.vlm,1");
    EXPECT_EQ(e.storagePath, "/t/s1");
    EXPECT_EQ(e.documentPath, "/a,b,c.vlm");
    EXPECT_EQ(e.flag, 1);
}

TEST(RecoveryList, TheLastModifiedEntryIsTakenOnce)
{
    QTemporaryDir dir;
    RecoveryList list(dir.filePath("list"));
    const QString older = leftoverStorage();
    const QString newer = leftoverStorage();
    list.SetEntry(older, "/doc,1.vlm", 1);
    list.SetEntry(newer, "", 0);

    const auto taken = list.TakeRestorable();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->storagePath, older);
    EXPECT_EQ(taken->documentPath, "/doc,1.vlm");
    for (const std::string& entry : list.ReadEntries())
        EXPECT_EQ(RecoveryList::ParseEntry(entry).flag, 0) << entry;
    EXPECT_EQ(list.ReadEntries().size(), 2u);
    EXPECT_FALSE(list.TakeRestorable());

    for (const QString& p : {older, newer})
        platform::NamedStorage::Open(p, true);
}

TEST(RecoveryList, GoneStoragesAreDroppedAndHeldOnesLeftAlone)
{
    QTemporaryDir dir;
    RecoveryList list(dir.filePath("list"));
    auto living = WorkingStorage::Create();
    ASSERT_TRUE(living);
    list.SetEntry(living->Path(), "/x.vlm", 1);
    list.SetEntry(dir.filePath("gone"), "/y.vlm", 1);

    const auto taken = list.TakeRestorable();
    ASSERT_TRUE(taken); // chosen, though its storage can't be opened any more
    EXPECT_EQ(taken->storagePath, dir.filePath("gone"));
    EXPECT_FALSE(WorkingStorage::OpenExisting(taken->storagePath));
    EXPECT_EQ(list.ReadEntries(), std::vector<std::string>{platform::ToGbk(living->Path()) + ",/x.vlm,1"});
    EXPECT_FALSE(list.TakeRestorable()); // the living run's autosave stays its own
}

TEST(RecoveryList, DamagedListReadsAsEmpty)
{
    QTemporaryDir dir;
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
