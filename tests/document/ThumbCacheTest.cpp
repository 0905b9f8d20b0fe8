/*
 * Checks the thumbnail cache file, which stores pairs of a key and picture bytes, through both of
 * its interfaces: one moves the data through streams of a NamedStorage, the other through byte
 * arrays in memory. The tests write a file and compare its exact bytes, or build the bytes by hand
 * and read them back. Reading through streams updates the caller's lists of missing flags and
 * stream names, which run parallel to the wanted keys.
 */
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/ThumbCache.h"
#include "platform/NamedStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;
using velmora::test::FromHex;

namespace {
QByteArray readAll(const QString& path)
{
    // An unreadable file comes back empty, which then fails the byte comparison in the caller.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(ThumbCache, UnreadableStreamsAreLeftOutAndTheRestReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("samplethumb.db");
    auto storage = NamedStorage::CreateTemporary();
    // No stream t1 is made, so b.jpg has nothing to store.
    storage->CreateStream("t0")->write("AAA");
    storage->CreateStream("t2")->write("CC");
    WriteThumbCacheFile(path, {"a.jpg", "b.jpg", "c.jpg"}, {"t0", "t1", "t2"}, storage.get());
    // The file starts with the entry count as four bytes, low byte first, then the tag behind its
    // length byte, 0d for 13 characters. An entry is a length byte, the key, a four-byte data
    // length and the data. The count is 2, not 3: it covers the entries really written.
    EXPECT_EQ(readAll(path), FromHex("02000000 0d") + ".thumbfile2.0" + FromHex("05") + "a.jpg" + FromHex("03000000") +
                                 "AAA" + FromHex("05") + "c.jpg" + FromHex("02000000") + "CC");

    auto target = NamedStorage::CreateTemporary();
    // 1 marks a key still to be found; reading sets it to 0 on success and leaves the others
    // alone.
    std::vector<int> missing{1, 1, 1};
    std::vector<std::string> streams(3);
    EXPECT_TRUE(ReadThumbCacheFile(path, {"c.jpg", "x.jpg", "a.jpg"}, missing, streams, target.get()));
    EXPECT_EQ(missing, (std::vector<int>{0, 1, 0}));
    // The number in a stream name is the place of the entry in the file, not in the wanted list:
    // c.jpg is wanted first but stored second, so it gets 1.
    EXPECT_EQ(streams, (std::vector<std::string>{"loadthumbfile1.jpg", "", "loadthumbfile0.jpg"}));
    EXPECT_EQ(target->OpenStream("loadthumbfile1.jpg")->readAll(), "CC");
    EXPECT_EQ(target->OpenStream("loadthumbfile0.jpg")->readAll(), "AAA");
}

TEST(ThumbCache, OnlyWantedEntriesBecomeStreams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    auto storage = NamedStorage::CreateTemporary();
    for (const char* n : {"1", "2", "3"})
        storage->CreateStream(n)->write(n);
    WriteThumbCacheFile(path, {"k1", "k2", "k3"}, {"1", "2", "3"}, storage.get());

    auto target = NamedStorage::CreateTemporary();
    std::vector<int> missing{1};
    std::vector<std::string> streams(1);
    EXPECT_TRUE(ReadThumbCacheFile(path, {"k2"}, missing, streams, target.get()));
    EXPECT_EQ(streams[0], "loadthumbfile1.jpg");
    // Entries nobody asked for are passed over without leaving streams in the storage.
    EXPECT_EQ(target->StreamNames(), std::vector<std::string>{"loadthumbfile1.jpg"});
}

TEST(ThumbCache, EntryWhoseStreamCannotBeMadeIsNotFound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    auto storage = NamedStorage::CreateTemporary();
    storage->CreateStream("1")->write("1");
    WriteThumbCacheFile(path, {"k1"}, {"1"}, storage.get());

    auto target = NamedStorage::CreateTemporary();
    // With the folder removed no stream can be created, while the cache file itself remains
    // readable.
    ASSERT_TRUE(QDir(target->Path()).removeRecursively()); // the storage's folder is gone
    std::vector<int> missing{1};
    std::vector<std::string> streams(1);
    EXPECT_FALSE(ReadThumbCacheFile(path, {"k1"}, missing, streams, target.get()));
    // The key was in the file, yet it stays missing with an empty name, so the caller is not sent
    // to a stream that does not exist.
    EXPECT_EQ(missing, std::vector<int>{1});
    EXPECT_EQ(streams, std::vector<std::string>{""});
}

TEST(ThumbCache, ForeignOrDamagedFilesReadAsNothing)
{
    QTemporaryDir dir;
    auto storage = NamedStorage::CreateTemporary();
    const QByteArray good = FromHex("01000000 0d") + ".thumbfile2.0" + FromHex("01") + "k" + FromHex("03000000") + "abc";
    // Every case differs from the good file in one respect. The two absurd numbers are 7fffffff,
    // low byte first, far more than the few bytes that follow.
    const QByteArray cases[] = {
        FromHex("01000000 0d") + ".thumbfile1.0" + FromHex("01") + "k" + FromHex("03000000") + "abc", // wrong tag
        good.left(good.size() - 1),                                                                     // truncated
        FromHex("ffffff7f 0d") + ".thumbfile2.0",                                                       // absurd count
        FromHex("01000000 0d") + ".thumbfile2.0" + FromHex("01") + "k" + FromHex("ffffff7f") + "abc",   // absurd length
    };
    for (const QByteArray& bytes : cases) {
        const QString path = dir.filePath("bad.db");
        QFile f(path);
        // Truncate matters because all cases reuse one path; bytes left from a longer case would
        // otherwise follow a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        std::vector<int> missing{1};
        std::vector<std::string> streams(1);
        EXPECT_FALSE(ReadThumbCacheFile(path, {"k"}, missing, streams, storage.get()));
        // The in-memory reader reports a bad file by an empty optional, which differs from a
        // readable file that lacks the key.
        EXPECT_FALSE(ReadThumbCacheEntries(path, {"k"}).has_value());
    }
    std::vector<int> missing{1};
    std::vector<std::string> streams(1);
    // A file that does not exist is treated like a damaged one, and the flag stays at 1.
    EXPECT_FALSE(ReadThumbCacheFile(dir.filePath("none.db"), {"k"}, missing, streams, storage.get()));
    EXPECT_EQ(missing[0], 1);
    EXPECT_FALSE(ReadThumbCacheEntries(dir.filePath("none.db"), {"k"}).has_value());
}

// In memory: the same bytes as through streams; a key the file holds twice
// takes its last entry, a key wanted twice is found at its first place.
TEST(ThumbCache, EntriesInMemoryReadAndWriteTheSameFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    // Empty data plays the part of an unreadable stream here: b.jpg is left out and the count is
    // again 2.
    WriteThumbCacheEntries(path, {"a.jpg", "b.jpg", "c.jpg"}, {"AAA", QByteArray(), "CC"});
    EXPECT_EQ(readAll(path), FromHex("02000000 0d") + ".thumbfile2.0" + FromHex("05") + "a.jpg" + FromHex("03000000") +
                                 "AAA" + FromHex("05") + "c.jpg" + FromHex("02000000") + "CC");
    const auto read = ReadThumbCacheEntries(path, {"c.jpg", "x.jpg", "a.jpg", "c.jpg"});
    ASSERT_TRUE(read.has_value());
    // The result runs parallel to the wanted keys. The unknown x.jpg and the second c.jpg both
    // stay empty.
    EXPECT_EQ(*read, (std::vector<QByteArray>{"CC", {}, "AAA", {}}));

    QFile twice(path);
    ASSERT_TRUE(twice.open(QIODevice::WriteOnly | QIODevice::Truncate));
    twice.write(FromHex("02000000 0d") + ".thumbfile2.0" + FromHex("01") + "k" + FromHex("01000000") + "1" +
                FromHex("01") + "k" + FromHex("02000000") + "22");
    twice.close();
    EXPECT_EQ(ReadThumbCacheEntries(path, {"k"}), (std::vector<QByteArray>{"22"}));
    auto storage = NamedStorage::CreateTemporary();
    std::vector<int> missing{1};
    std::vector<std::string> streams(1);
    // The stream reader has to agree with the in-memory one on a repeated key: the later entry,
    // 22, wins.
    ASSERT_TRUE(ReadThumbCacheFile(path, {"k"}, missing, streams, storage.get()));
    EXPECT_EQ(storage->OpenStream(streams[0])->readAll(), "22");
}

TEST(ThumbCache, BadFolderIsReported)
{
    // Created before the write, so that it is in place when the message is shown.
    velmora::test::MessageRecorder messages;
    auto storage = NamedStorage::CreateTemporary();
    storage->CreateStream("t")->write("x");
    WriteThumbCacheFile("/nonexistent-folder/x/c.db", {"k"}, {"t"}, storage.get());
    // WriteThumbCacheFile returns nothing that is checked here; the failure shows as exactly one
    // message, which says that the file path is not correct.
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("文件路径不正确!")});
}
