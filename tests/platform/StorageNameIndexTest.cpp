#include "platform/StorageNameIndex.h"
#include "platform/NamedStorage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <set>

using namespace platform;

namespace {

// Pictures are named by the current second: yyMMddHHmmss, whose last six
// digits count up.
std::string stamped(long long second)
{
    return "261217" + std::to_string(second) + ".jpg";
}

} // namespace

TEST(StorageNameIndex, NamingManyPicturesProbesLinearly)
{
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    // The clock moves on by a second every 25 pictures, so each new stamp
    // starts inside the run that the earlier ones took.
    constexpr int kPictures = 3000;
    std::set<std::string> names;
    std::string last;
    for (int i = 0; i < kPictures; ++i) {
        const std::string name = storage->MakeUniqueName(stamped(231904 + i / 25), 1000000);
        ASSERT_FALSE(name.empty());
        ASSERT_TRUE(storage->CreateStream(name));
        names.insert(name);
        last = name;
    }
    EXPECT_EQ(names.size(), size_t(kPictures));
    EXPECT_EQ(last, stamped(231904 + kPictures - 1)); // one unbroken run
    // Walking the run again for every picture would take kPictures² / 2.
    EXPECT_LE(storage->NameIndex().Probes(), uint64_t(3 * kPictures));
}

TEST(StorageNameIndex, DeletedNameIsFreeAgainAndRenamesMove)
{
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    for (int i = 0; i < 10; ++i)
        storage->CreateStream(storage->MakeUniqueName(stamped(100000), 100));
    ASSERT_TRUE(storage->DeleteStream(stamped(100004)));
    EXPECT_EQ(storage->MakeUniqueName(stamped(100000), 100), stamped(100004));
    ASSERT_TRUE(storage->RenameStream(stamped(100009), "kept.jpg"));
    EXPECT_EQ(storage->MakeUniqueName(stamped(100005), 100), stamped(100009));
    EXPECT_EQ(storage->MakeUniqueName("kept.jpg", 100), "kept0.jpg");
    ASSERT_TRUE(storage->ReplaceStream(stamped(100008), "kept.jpg"));
    EXPECT_EQ(storage->MakeUniqueName(stamped(100005), 100), stamped(100008));
    EXPECT_EQ(storage->MakeUniqueName(stamped(100000), 3), "");
}

TEST(StorageNameIndex, StreamAndStorageOfOneNameFreeItOnlyTogether)
{
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    storage->CreateStream("a1.jpg");
    storage->CreateStorage("a1.jpg");
    EXPECT_EQ(storage->MakeUniqueName("a1.jpg", 100), "a2.jpg");
    ASSERT_TRUE(storage->DeleteStream("a1.jpg"));
    EXPECT_EQ(storage->MakeUniqueName("a1.jpg", 100), "a2.jpg");
    ASSERT_TRUE(storage->DeleteStorage("a1.jpg"));
    EXPECT_EQ(storage->MakeUniqueName("a1.jpg", 100), "a1.jpg");
}

TEST(StorageNameIndex, IndexIsFilledFromTheFolderAndCheckedAgainstIt)
{
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    storage->CreateStream("p0.jpg");
    // A second handle on the same folder, as crash recovery makes one.
    auto other = NamedStorage::Open(storage->Path(), false);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->MakeUniqueName("p0.jpg", 100), "p1.jpg");
    EXPECT_EQ(storage->MakeUniqueName("p0.jpg", 100), "p1.jpg");
    // Made through the other handle: this index has not seen it, the disk has.
    other->CreateStream("p1.jpg");
    EXPECT_EQ(storage->MakeUniqueName("p0.jpg", 100), "p2.jpg");
}

TEST(StorageNameIndex, NamesMadeThroughAnyOtherHandleOnTheFolderAreSeen)
{
    // The ways a second handle on a folder can be had: reopened by its path,
    // by another path to the same folder, or a sub-storage opened again.
    enum Way { kByPath, kByLink, kSubStorage };
    for (const Way way : {kByPath, kByLink, kSubStorage}) {
        SCOPED_TRACE(int(way));
        auto root = NamedStorage::CreateTemporary();
        ASSERT_TRUE(root);
        std::unique_ptr<NamedStorage> made = way == kSubStorage ? root->CreateStorage("sub") : nullptr;
        NamedStorage& storage = made ? *made : *root;
        ASSERT_EQ(storage.MakeUniqueName("p0.jpg", 100), "p0.jpg");
        const QString link = root->Path() + QStringLiteral("-link");
        std::unique_ptr<NamedStorage> other;
        if (way == kByPath)
            other = NamedStorage::Open(root->Path(), false);
        else if (way == kByLink && QFile::link(root->Path(), link))
            other = NamedStorage::Open(link, false);
        else if (way == kSubStorage)
            other = root->OpenStorage("sub");
        ASSERT_TRUE(other);
        other->CreateStream("p0.jpg");
        // Let go before the next name: what it made stays in the folder.
        other.reset();
        QFile::remove(link);
        EXPECT_EQ(storage.MakeUniqueName("p0.jpg", 100), "p1.jpg");
        // A picture listed in place under that name replaces the other's file.
        QFile album(storage.Path() + QStringLiteral("/../album-%1.bin").arg(int(way)));
        ASSERT_TRUE(album.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(album.write("outside"), 7);
        ASSERT_TRUE(album.flush());
        const auto outside = NamedStorage::HoldOutsideFile(album.handle());
        ASSERT_TRUE(outside);
        ASSERT_TRUE(storage.AddOutsideStream("p0.jpg", outside, 0, 7));
        // Else a reopened storage would find that file and not the picture.
        EXPECT_FALSE(QFileInfo::exists(storage.StreamFilePath("p0.jpg")));
        const std::unique_ptr<QIODevice> stream = storage.OpenStream("p0.jpg");
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->readAll(), QByteArray("outside"));
        album.remove();
    }
}
