#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

TEST(NamedStorage, StreamsAreCreatedReadRenamedAndDeleted)
{
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    const std::string name = Gbk("照片/../1.jpg");
    {
        auto s = storage->CreateStream(name);
        ASSERT_TRUE(s);
        s->write("hello");
    }
    EXPECT_TRUE(storage->StreamExists(name));
    EXPECT_FALSE(storage->StreamExists(Gbk("照片/../1.JPG"))); // case-sensitive
    EXPECT_EQ(storage->StreamSize(name), 5);
    {
        auto s = storage->OpenStream(name);
        ASSERT_TRUE(s);
        s->seek(1);
        EXPECT_EQ(s->readAll(), "ello");
    }
    // The name never becomes a path: nothing appears outside the storage.
    const QStringList entries = QDir(storage->Path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(entries.size(), 2); // the stream and the storage marker

    ASSERT_TRUE(storage->RenameStream(name, "b"));
    EXPECT_FALSE(storage->StreamExists(name));
    EXPECT_EQ(storage->StreamNames(), std::vector<std::string>{"b"});
    EXPECT_TRUE(storage->DeleteStream("b"));
    EXPECT_FALSE(storage->OpenStream("b"));
    EXPECT_EQ(storage->StreamSize("b"), -1);
    EXPECT_FALSE(storage->CreateStream(""));
    EXPECT_FALSE(storage->CreateStream(std::string(NamedStorage::kMaxNameLength + 1, 'x')));
}

TEST(NamedStorage, CreateReplacesAnExistingStream)
{
    auto storage = NamedStorage::CreateTemporary();
    storage->CreateStream("a")->write("long content");
    storage->CreateStream("a")->write("x");
    EXPECT_EQ(storage->StreamSize("a"), 1);
}

TEST(NamedStorage, ReplaceSwapsAStreamInOneStep)
{
    auto storage = NamedStorage::CreateTemporary();
    storage->CreateStream("new")->write("second");
    storage->CreateStream("cur")->write("first");
    EXPECT_FALSE(storage->RenameStream("new", "cur")); // a rename never overwrites
    auto pending = storage->OpenStream("new", QIODevice::ReadWrite);
    ASSERT_TRUE(pending);
    EXPECT_TRUE(NamedStorage::SyncStream(*pending));
    ASSERT_TRUE(storage->ReplaceStream("new", "cur"));
    EXPECT_EQ(storage->OpenStream("cur")->readAll(), "second");
    EXPECT_FALSE(storage->StreamExists("new"));
    EXPECT_FALSE(storage->ReplaceStream("new", "cur")); // nothing to put in place
    EXPECT_EQ(storage->OpenStream("cur")->readAll(), "second");
}

TEST(NamedStorage, SubStorages)
{
    auto storage = NamedStorage::CreateTemporary();
    {
        auto sub = storage->CreateStorage("pics");
        ASSERT_TRUE(sub);
        sub->CreateStream("p1")->write("1");
    }
    EXPECT_TRUE(storage->StorageExists("pics"));
    EXPECT_EQ(storage->StorageNames(), std::vector<std::string>{"pics"});
    EXPECT_TRUE(storage->StreamNames().empty());
    auto sub = storage->OpenStorage("pics");
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->StreamExists("p1"));
    EXPECT_TRUE(storage->DeleteStorage("pics"));
    EXPECT_FALSE(storage->StorageExists("pics"));
}

TEST(NamedStorage, ReleaseDeletesATemporaryStorage)
{
    QString path;
    {
        auto storage = NamedStorage::CreateTemporary();
        path = storage->Path();
        storage->CreateStream("a")->write("1");
        EXPECT_TRUE(storage->Commit());
        EXPECT_TRUE(QFileInfo(path).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(NamedStorage, SurvivesAKilledProcessAndReopens)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto storage = NamedStorage::CreateTemporary();
        storage->CreateStream(Gbk("自动保存"))->write("page data");
        const QByteArray path = storage->Path().toUtf8();
        (void)!::write(fds[1], path.constData(), path.size());
        ::close(fds[1]);
        ::kill(::getpid(), SIGKILL);
    }
    ::close(fds[1]);
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(n, 0);
    const QString path = QString::fromUtf8(buf, n);

    auto reopened = NamedStorage::Open(path, true);
    ASSERT_TRUE(reopened);
    auto s = reopened->OpenStream(Gbk("自动保存"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->readAll(), "page data");
    s.reset();
    reopened.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(NamedStorage, OpenRefusesAFolderThatIsNotAStorage)
{
    EXPECT_FALSE(NamedStorage::Open(QDir::tempPath(), false));
}
