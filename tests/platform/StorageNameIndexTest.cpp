#include "platform/StorageNameIndex.h"
#include "platform/NamedStorage.h"

#include <gtest/gtest.h>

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
