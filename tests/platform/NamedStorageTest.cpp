#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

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
    auto pending = storage->OpenStreamFile("new", QIODevice::ReadWrite);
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

namespace {

// Streams a, b (empty) and c packed one after another, the pack closed.
std::unique_ptr<NamedStorage> packedStorage()
{
    auto storage = NamedStorage::CreateTemporary();
    auto pack = storage->CreatePack();
    EXPECT_TRUE(pack);
    if (!pack)
        return storage;
    pack->Device().write("first");
    EXPECT_TRUE(pack->Finish("a"));
    EXPECT_TRUE(pack->Finish("b"));
    pack->Device().write("dropped");
    pack->DropUnfinished();
    pack->Device().write("third!");
    EXPECT_TRUE(pack->Finish(Gbk("照片3.jpg")));
    EXPECT_TRUE(pack->Close());
    return storage;
}

std::unique_ptr<NamedStorage> reopen(const NamedStorage& storage)
{
    auto reopened = NamedStorage::Open(storage.Path(), false);
    EXPECT_TRUE(reopened);
    return reopened;
}

QByteArray contents(const NamedStorage& storage, std::string_view name)
{
    auto stream = storage.OpenStream(name);
    return stream ? stream->readAll() : QByteArray("<missing>");
}

} // namespace

// Packed streams read as streams of their own do, in this run and in a
// reopened storage, in one pack file beside the list.
TEST(NamedStorage, PackedStreamsReadLikeStreamsAndSurviveAReopen)
{
    auto storage = packedStorage();
    const std::string c = Gbk("照片3.jpg");
    const auto check = [&](const NamedStorage* s) {
        EXPECT_EQ(contents(*s, "a"), "first");
        EXPECT_EQ(contents(*s, "b"), "");
        EXPECT_EQ(contents(*s, c), "third!");
        EXPECT_EQ(s->StreamSize(c), 6);
        EXPECT_TRUE(s->StreamExists("b"));
        EXPECT_FALSE(s->StreamExists("dropped"));
        EXPECT_EQ(s->StreamNames(), (std::vector<std::string>{"a", "b", c}));
        EXPECT_NE(s->MakeUniqueName("a", 10), "a"); // taken by a packed stream
        auto stream = s->OpenStream(c);
        ASSERT_TRUE(stream);
        EXPECT_TRUE(stream->seek(2));
        EXPECT_EQ(stream->read(3), "ird");
        EXPECT_FALSE(stream->atEnd());
        EXPECT_EQ(stream->readAll(), "!");
        EXPECT_TRUE(stream->atEnd());
        EXPECT_FALSE(stream->seek(7));
        const NamedStorage::StreamLocation where = s->LocateStream(c);
        EXPECT_TRUE(where.packed);
        EXPECT_EQ(where.offset, 5);
        EXPECT_EQ(where.length, 6);
    };
    check(storage.get());
    check(reopen(*storage).get());
    EXPECT_EQ(QDir(storage->Path()).entryList(QDir::Files).size(), 1) << "one pack file, no file per stream";
}

// Every change to a packed stream holds after a reopen: a stream written
// over it, a delete, a rename, a replace either way, a copy taken out to be
// written in place.
TEST(NamedStorage, ChangesToPackedStreamsSurviveAReopen)
{
    auto storage = packedStorage();
    const std::string c = Gbk("照片3.jpg");
    storage->CreateStream("a")->write("rewritten");
    EXPECT_TRUE(storage->DeleteStream("b"));
    EXPECT_FALSE(storage->DeleteStream("b"));
    EXPECT_FALSE(storage->RenameStream(c, "a")); // never over another
    EXPECT_TRUE(storage->RenameStream(c, "c"));
    storage->CreateStream("pending")->write("new c");
    EXPECT_TRUE(storage->ReplaceStream("c", "pending")); // packed over a file of its own
    EXPECT_TRUE(storage->ReplaceStream("a", "pending")); // a file of its own (a, written over) over a packed one
    storage->CreateStream("x")->write("x");
    {
        auto pack = storage->CreatePack();
        ASSERT_TRUE(pack);
        pack->Device().write("packed y");
        ASSERT_TRUE(pack->Finish("y"));
    }
    EXPECT_TRUE(storage->ReplaceStream("x", "y"));
    {
        auto pack = storage->CreatePack();
        ASSERT_TRUE(pack);
        pack->Device().write("in place");
        ASSERT_TRUE(pack->Finish("z"));
    }
    {
        auto file = storage->OpenStreamFile("z", QIODevice::ReadWrite);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->readAll(), "in place");
        file->resize(2);
    }
    const auto check = [&](const NamedStorage* s) {
        EXPECT_EQ(s->StreamNames(), (std::vector<std::string>{"pending", "y", "z"}));
        EXPECT_EQ(contents(*s, "pending"), "rewritten");
        EXPECT_EQ(contents(*s, "y"), "x");
        EXPECT_EQ(contents(*s, "z"), "in");
        EXPECT_FALSE(s->StreamExists("b"));
        EXPECT_FALSE(s->StreamExists(c));
        EXPECT_FALSE(s->LocateStream("y").packed);
    };
    check(storage.get());
    check(reopen(*storage).get());
}

// A list the storage can't trust gives up what it can't vouch for: entries
// past their pack's end, names that have a file of their own (written after
// the list, before a crash), a damaged tail; a list that is not one, all.
TEST(NamedStorage, ADamagedPackListGivesUpWhatItCantVouchFor)
{
    auto storage = packedStorage();
    const QString list = storage->Path() + "/.velmora-packs";
    QFile pack(storage->Path() + "/pack-1");
    ASSERT_TRUE(pack.resize(8)); // c lay at 5..11
    // A file of b's own, as a crash between its write and the list's leaves it.
    QFile loose(storage->StreamFilePath("b"));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.write("own");
    loose.close();
    auto reopened = reopen(*storage);
    EXPECT_EQ(contents(*reopened, "a"), "first");
    EXPECT_EQ(contents(*reopened, "b"), "own");
    EXPECT_FALSE(reopened->StreamExists(Gbk("照片3.jpg")));

    QFile damaged(list);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    const QByteArray bytes = damaged.readAll();
    damaged.resize(bytes.size() - 3);
    damaged.close();
    EXPECT_EQ(contents(*reopen(*storage), "a"), "first");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a list at all");
    damaged.close();
    EXPECT_EQ(reopen(*storage)->StreamNames(), std::vector<std::string>{"b"});
}

// A rename of a packed stream that the list cannot keep fails and leaves the
// stream under its old name, here and after a reopen, instead of moving it
// for this run only.
TEST(NamedStorage, APackedRenameTheListCannotKeepFails)
{
    auto storage = packedStorage();
    const QString list = storage->Path() + "/.velmora-packs";
    const QByteArray kept = [&] {
        QFile file(list);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkdir(list)); // the list can no longer be written
    EXPECT_FALSE(storage->RenameStream("a", "moved"));
    EXPECT_FALSE(storage->ReplaceStream("a", "b"));
    EXPECT_EQ(contents(*storage, "a"), "first");
    EXPECT_EQ(contents(*storage, "b"), "");
    EXPECT_FALSE(storage->StreamExists("moved"));

    ASSERT_TRUE(QDir(list).removeRecursively());
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kept);
    file.close();
    auto reopened = reopen(*storage);
    EXPECT_EQ(contents(*reopened, "a"), "first");
    EXPECT_FALSE(reopened->StreamExists("moved"));
}

namespace {
// A file of its own outside any storage with streams at known places:
// "a" at 4..9, "b" at 9..15, "c" empty at 15.
struct OutsideSource {
    QTemporaryDir dir;
    QString path = dir.filePath("album");
    std::shared_ptr<const NamedStorage::OutsideFile> file;

    explicit OutsideSource(const QString& folder = QDir::tempPath())
        : dir(folder + "/outside-XXXXXX")
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("headfirstsecondtail");
        f.seek(0);
        file = NamedStorage::HoldOutsideFile(f.handle());
        EXPECT_TRUE(file);
    }
    void AddTo(NamedStorage& storage) const
    {
        EXPECT_TRUE(storage.AddOutsideStream("a", file, 4, 5));
        EXPECT_TRUE(storage.AddOutsideStream("b", file, 9, 6));
        EXPECT_TRUE(storage.AddOutsideStream("c", file, 15, 0));
        EXPECT_FALSE(storage.AddOutsideStream("", file, 0, 1));
    }
};

// What an OutsideSource's streams hold once taken in, after "b" was renamed
// to "b2" and "c" written as the storage's own while they were outside.
void expectTakenIn(const NamedStorage& s)
{
    EXPECT_EQ(s.StreamNames(), (std::vector<std::string>{"a", "b2", "c"}));
    EXPECT_EQ(contents(s, "a"), "first");
    EXPECT_EQ(contents(s, "b2"), "second");
    EXPECT_EQ(contents(s, "c"), "own c");
    const QString packed = s.LocateStream("b2").file;
    EXPECT_TRUE(packed.startsWith(s.Path() + "/pack-")) << packed.toStdString();
}
} // namespace

// Outside streams read in place (their file's path may go meanwhile), then
// from a pack of the storage: changes made before the copy hold, and a
// reopen finds what was copied in.
TEST(NamedStorage, OutsideStreamsReadInPlaceUntilTakenIn)
{
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    OutsideSource source;
    source.AddTo(*storage);
    ASSERT_TRUE(QFile::remove(source.path));
    source.file.reset(); // the storage holds it
    EXPECT_EQ(contents(*storage, "a"), "first");
    EXPECT_EQ(contents(*storage, "b"), "second");
    EXPECT_EQ(storage->StreamSize("b"), 6);
    EXPECT_TRUE(storage->StreamExists("c"));
    EXPECT_NE(storage->MakeUniqueName("a", 10), "a");
    const NamedStorage::StreamLocation where = storage->LocateStream("b");
    EXPECT_TRUE(where.packed);
    EXPECT_EQ(where.offset, 9);
    EXPECT_TRUE(QFileInfo(where.file).isFile()) << where.file.toStdString();
    {
        // A reader that is open goes on reading after the copy.
        auto stream = storage->OpenStream("a");
        ASSERT_TRUE(stream);
        EXPECT_TRUE(storage->RenameStream("b", "b2"));
        storage->CreateStream("c")->write("own c");
        int result = -1;
        storage->TakeInOutsideStreams([&](int error) { result = error; });
        storage->WaitForTakeIn();
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(storage->TakingIn());
        EXPECT_EQ(stream->readAll(), "first");
    }
    expectTakenIn(*storage);
    expectTakenIn(*reopen(*storage));
    EXPECT_EQ(QDir(storage->Path()).entryList(QDir::Files).size(), 2) << "c's own file and one pack";
}

// A copy that fails is told and loses nothing: the streams still read in
// place, and a later copy takes them in. A storage let go while it copies
// stops it and tells nothing.
TEST(NamedStorage, AFailedOrStoppedTakeInLosesNothing)
{
    auto storage = NamedStorage::CreateTemporary();
    ASSERT_TRUE(storage);
    OutsideSource source;
    source.AddTo(*storage);
    // No pack can be made while the folder is away.
    const QString away = storage->Path() + "-away";
    ASSERT_TRUE(QDir().rename(storage->Path(), away));
    std::atomic<int> result{-1};
    storage->TakeInOutsideStreams([&](int error) { result = error; });
    storage->WaitForTakeIn();
    ASSERT_TRUE(QDir().rename(away, storage->Path()));
    EXPECT_GT(result.load(), 0);
    EXPECT_EQ(contents(*storage, "b"), "second");
    EXPECT_TRUE(reopen(*storage)->StreamNames().empty()) << "nothing listed from outside";
    storage->TakeInOutsideStreams([&](int error) { result = error; });
    storage->WaitForTakeIn();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(contents(*reopen(*storage), "b"), "second");

    // Many streams, let go at once.
    auto other = NamedStorage::CreateTemporary();
    ASSERT_TRUE(other);
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(other->AddOutsideStream("s" + std::to_string(i), source.file, 4, 11));
    std::atomic<int> told{0};
    other->TakeInOutsideStreams([&](int error) { told = error == 0 ? 1 : 2; });
    EXPECT_EQ(contents(*other, "s1999"), "firstsecond");
    other.reset();
    EXPECT_NE(told.load(), 2);
}

// The whole outside file is copied while its streams are listed; once the
// listing ends, each stream still where it was listed reads from the same
// place of the pack, and changes made meanwhile hold. From the storage's
// file system and from another one.
TEST(NamedStorage, TheOutsideFileIsCopiedWhileItsStreamsAreListed)
{
    for (const QString& folder : {QDir::tempPath(), QStringLiteral("/dev/shm")}) {
        SCOPED_TRACE(folder.toStdString());
        if (!QFileInfo(folder).isWritable())
            continue;
        auto storage = NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        OutsideSource source(folder);
        std::atomic<int> result{-1};
        storage->CopyInOutsideFile(source.file, [&](int error) { result = error; });
        EXPECT_TRUE(storage->TakingIn());
        source.AddTo(*storage);
        ASSERT_TRUE(storage->AddOutsideStream("d", source.file, 0, 4));
        ASSERT_TRUE(QFile::remove(source.path));
        source.file.reset();
        auto stream = storage->OpenStream("a");
        ASSERT_TRUE(stream);
        EXPECT_TRUE(storage->RenameStream("b", "b2"));
        storage->CreateStream("c")->write("own c");
        EXPECT_TRUE(storage->DeleteStream("d"));
        storage->FinishOutsideListing(true);
        storage->WaitForTakeIn();
        EXPECT_EQ(result.load(), 0);
        EXPECT_EQ(stream->readAll(), "first");
        const auto reopened = reopen(*storage);
        for (const NamedStorage* s : {storage.get(), reopened.get()}) {
            expectTakenIn(*s);
            const NamedStorage::StreamLocation where = s->LocateStream("b2");
            EXPECT_EQ(where.offset, 9);
            EXPECT_EQ(QFileInfo(where.file).size(), 19) << "the whole file";
        }
    }
}

// A listing that failed drops the copy and tells nothing; a copy that could
// not be made is told once the listing ended; a storage let go before the
// listing ends stops waiting for it. The streams read in place throughout.
TEST(NamedStorage, ADroppedOrFailedCopyOfTheOutsideFileLosesNothing)
{
    OutsideSource source;
    {
        auto storage = NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        std::atomic<int> result{-1};
        storage->CopyInOutsideFile(source.file, [&](int error) { result = error; });
        source.AddTo(*storage);
        storage->FinishOutsideListing(false);
        storage->WaitForTakeIn();
        EXPECT_EQ(result.load(), -1);
        EXPECT_TRUE(QDir(storage->Path()).entryList(QDir::Files).isEmpty()) << "no pack left";
        EXPECT_EQ(contents(*storage, "b"), "second");
        EXPECT_TRUE(storage->LocateStream("b").file.startsWith("/proc/self/fd/"));
    }
    {
        auto storage = NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        const QString away = storage->Path() + "-away";
        ASSERT_TRUE(QDir().rename(storage->Path(), away));
        std::atomic<int> result{-1};
        storage->CopyInOutsideFile(source.file, [&](int error) { result = error; });
        source.AddTo(*storage);
        storage->FinishOutsideListing(true);
        storage->WaitForTakeIn();
        ASSERT_TRUE(QDir().rename(away, storage->Path()));
        EXPECT_GT(result.load(), 0);
        EXPECT_EQ(contents(*storage, "a"), "first");
        EXPECT_TRUE(reopen(*storage)->StreamNames().empty()) << "nothing listed from outside";
    }
    {
        auto storage = NamedStorage::CreateTemporary();
        ASSERT_TRUE(storage);
        std::atomic<int> result{-1};
        storage->CopyInOutsideFile(source.file, [&](int error) { result = error; });
        source.AddTo(*storage);
        storage.reset();
        EXPECT_EQ(result.load(), -1);
    }
}
