/*
 * Runs ResourceDownloadJob and CftpOp against local FTP servers and checks the results from
 * several sides. A test puts files on a server, builds a job from records and calls Run, then
 * compares the outcome, the files in a temporary library, the commands the server logged and the
 * lines of the resource ini. The command log shows what the files cannot: how often the job logged
 * in, changed folder or fetched. The ini lies at one path that the tests share, so it is removed
 * before a job runs. The last test cancels from a second thread while a transfer hangs.
 */
#include "FileBytes.h"
#include "FtpServer.h"
#include "MessageRecorder.h"
#include "OnlineFixtures.h"

#include "document/OnlineServices.h"
#include "online/CftpOp.h"
#include "online/ResourceDownloadJob.h"
#include "online/ResourceIni.h"
#include "platform/Gbk.h"
#include "platform/ProgressState.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "tests/support/ScopedEnvPointer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace velmora::test;
using platform::Gbk;

namespace {

QByteArray i32(int32_t v)
{
    // Lowest byte first: 300 is 0x12C and becomes 2C 01 00 00.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// A pack of the older form: a file count and the file records.
QByteArray pack(const std::vector<std::pair<QByteArray, QByteArray>>& files)
{
    // Each record is one byte for the name's length, the name, four bytes for the content's size
    // and the content. The two-file bundle below takes 4 + (1+5+4+1) + (1+5+4+2) = 27 bytes. With
    // a single length byte, names must stay below 256 bytes.
    QByteArray bytes = i32(int32_t(files.size()));
    for (const auto& [name, content] : files)
        bytes += char(name.size()) + name + i32(int32_t(content.size())) + content;
    return bytes;
}

void put(const FtpServer& server, const QString& path, const QByteArray& data)
{
    // The parent folders are made first, because opening a file for writing does not create them.
    // A failed ASSERT_TRUE returns only from this helper; the calling test goes on, with the
    // failure noted.
    const QString full = server.Root() + '/' + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    ASSERT_TRUE(WriteBytes(full, data)) << path.toStdString();
}

tagRESPARAM record(const char* category, const char* folder, const char* file, const char* attribute,
                   const char* serverFolder, int slot = 0, const char* package = "")
{
    // Strings 7 and 9 keep their defaults. The slot in numbers[1] chooses the server: 0 for
    // server0Address, 1 for server1Address. The fixed date in strings[4] comes back in the ini
    // lines that the tests expect.
    tagRESPARAM r;
    r.strings[0] = Gbk(category);
    r.strings[1] = Gbk("资源");
    r.strings[2] = Gbk(file);
    r.strings[3] = Gbk(folder);
    r.strings[4] = "2020/01/01";
    r.strings[5] = Gbk(attribute);
    r.strings[6] = Gbk(package);
    r.strings[8] = Gbk(serverFolder);
    r.numbers[1] = slot;
    return r;
}

// The commands that show connections, folder changes and transfers.
QStringList transfers(const FtpServer& server)
{
    // The log's order is kept, so a test can compare whole sessions, and other commands in the log
    // do not disturb the comparison.
    QStringList kept;
    for (const QString& line : server.Commands())
        if (line.startsWith("USER") || line.startsWith("CWD") || line.startsWith("RETR") || line.startsWith("QUIT"))
            kept << line;
    return kept;
}

QStringList filesBelow(const QString& folder)
{
    // Hidden files are listed too, so a leftover of that kind would also fail a test. QDirIterator
    // promises no order, hence the sort before the lists are compared.
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Gives each test a running server for slot 0, an empty library folder and a progress state marked
// as running. Slot 1 has no address until a test sets one.
class ResourceDownload : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no case runs without its
        // server.
        ASSERT_TRUE(first.IsRunning()) << first.Log().toStdString();
        QFile::remove(resource_ini::WritablePath());
        progress.running = true;
    }
    void TearDown() override { QFile::remove(resource_ini::WritablePath()); }

    // Fills address, login and password of one slot and leaves the other alone. Any slot but 0
    // means server1.
    static void pointAt(tagSYSTEMINFO& info, int slot, int port)
    {
        (slot == 0 ? info.server0Address : info.server1Address) = "127.0.0.1:" + std::to_string(port);
        (slot == 0 ? info.server0Login : info.server1Login) = FtpServer::kUser;
        (slot == 0 ? info.server0Password : info.server1Password) = FtpServer::kPassword;
    }
    ResourceDownloadJob job(std::vector<tagRESPARAM> records)
    {
        ResourceDownloadJob j;
        j.records = std::move(records);
        j.completeFromService = false;
        // No case here waits out a silent server: a generous bound keeps a
        // slow test server on a loaded machine from failing a transfer.
        j.timeoutMs = 30000;
        pointAt(j.servers, 0, first.Port());
        j.libraryFolder = library.path();
        return j;
    }

    FtpServer first;
    QTemporaryDir library;
    platform::ProgressState progress;
    MessageRecorder messages;
};

TEST_F(ResourceDownload, FetchesUnpacksAndRecordsWhatArrivedWhole)
{
    FtpServer second;
    ASSERT_TRUE(second.IsRunning()) << second.Log().toStdString();
    put(first, "res/a/one.png", "one");
    put(first, "res/a/two.png", "two");
    put(first, "res/a/four.png", "four");
    put(first, "res/b/bundle.pak", pack({{"x.png", "x"}, {"y.png", "yy"}}));
    put(first, "res/b/plain.jpg", "not a pack");
    // The count promises three files, but then "c" (99) stands where a name's length belongs and
    // only six bytes follow, so the pack cannot be read to its end.
    put(first, "res/b/broken.pak", i32(3) + "cut off");
    put(first, "res/c/whole.pak", pack({{"m1.png", "m1"}, {"m2.png", "m2"}}));
    put(second, "res/a/three.png", "three");

    struct Case {
        tagRESPARAM record;
        bool recorded;
    };
    // The order matters, since the command logs below depend on it: neighbouring records share a
    // login, a folder or a package. Eight of the sixteen cases are recorded and eight fail, and a
    // failure does not keep the later cases from running.
    const std::vector<Case> cases = {
        {record("illus", "春", "one.png", "", "res/a"), true},
        {record("illus", "春", "two.png", "", "res/a"), true}, // same server and folder: no new login or CWD
        {record("background", "秋", "bundle.pak", "可展开", "res/b"), true},
        {record("background", "秋", "plain.jpg", "可展开", "res/b"), true}, // kept as fetched
        {record("background", "冬", "broken.pak", "可展开", "res/b"), false}, // fetched, unpack failed
        {record("mask", "round", "m1.png", "复合文件", "res/c", 0, "whole.pak"), true},
        {record("mask", "round", "m2.png", "复合文件", "res/c", 0, "whole.pak"), true}, // package fetched once
        {record("illus", "夏", "gone1.png", "", "res/missing"), false},
        {record("illus", "夏", "gone2.png", "", "res/missing"), false}, // the folder is tried again
        {record("illus", "春", "absent.png", "", "res/a"), false},
        {record("illus", "春", "../evil.png", "", "res/a"), false},
        {record("..", "春", "one.png", "", "res/a"), false},
        {record("illus", "a\\b", "one.png", "", "res/a"), false},
        {record("illus", "春", "x.png", "", "res/a\r\nDELE one.png"), false},
        {record("illus", "春", "three.png", "", "res/a", 1), true},
        {record("illus", "春", "four.png", "", "res/a"), true}, // back on the first: a new login starts at the top
    };
    std::vector<tagRESPARAM> records;
    for (const Case& c : cases)
        records.push_back(c.record);
    ResourceDownloadJob download = job(records);
    pointAt(download.servers, 1, second.Port());

    const ResourceDownloadJob::Outcome outcome = download.Run(progress);

    EXPECT_FALSE(outcome.unreachable);
    // Failures are listed by file name in the order of the records. "one.png" stands there twice,
    // once for the category ".." and once for the folder "a\b", although the first record fetched
    // a file of that name.
    EXPECT_EQ(outcome.failed, (QStringList{"broken.pak", "gone1.png", "gone2.png", "absent.png", "../evil.png",
                                           "one.png", "one.png", "x.png"}));
    EXPECT_EQ(outcome.recorded, 8);
    // The bar reaches its end although half of the records failed.
    EXPECT_EQ(progress.position, 200);
    // The packs themselves do not stay: bundle.pak leaves x.png and y.png, whole.pak leaves m1.png
    // and m2.png, and broken.pak leaves nothing.
    EXPECT_EQ(filesBelow(library.path()),
              (QStringList{"background/秋/plain.jpg", "background/秋/x.png", "background/秋/y.png",
                           "illus/春/four.png", "illus/春/one.png", "illus/春/three.png", "illus/春/two.png",
                           "mask/round/m1.png", "mask/round/m2.png"}));
    EXPECT_EQ(ReadBytes(library.filePath("background/秋/y.png")), "yy");
    EXPECT_EQ(ReadBytes(library.filePath("background/秋/plain.jpg")), "not a pack");
    EXPECT_EQ(ReadBytes(library.filePath("illus/春/three.png")), "three");
    // The four records with "..", a backslash or a line break in a name leave no trace here: QUIT
    // follows directly on "RETR absent.png". That QUIT belongs to the change to the second server,
    // and four.png then needs a new USER and CWD although /res/a was the last folder used.
    EXPECT_EQ(transfers(first), (QStringList{"USER album", "CWD /res/a", "RETR one.png", "RETR two.png", "CWD /res/b",
                                             "RETR bundle.pak", "RETR plain.jpg", "RETR broken.pak", "CWD /res/c",
                                             "RETR whole.pak", "CWD /res/missing", "CWD /res/missing", "CWD /res/a",
                                             "RETR absent.png", "QUIT", "USER album", "CWD /res/a",
                                             "RETR four.png", "QUIT"}));
    EXPECT_EQ(transfers(second), (QStringList{"USER album", "CWD /res/a", "RETR three.png", "QUIT"}));
    // The server folder of the x.png case carries a DELE command after its line break. Had that
    // text been sent, the server could have read it as a command of its own.
    EXPECT_TRUE(QFile::exists(first.Root() + "/res/a/one.png"));

    // One line per category and folder; none for what did not arrive whole.
    EXPECT_EQ(resource_ini::ReadLines(),
              (std::vector<std::string>{Gbk("menuillus=资源,春,2020/01/01"), Gbk("menubackground=资源,秋,2020/01/01"),
                                        Gbk("menumask=资源,round,2020/01/01")}));
    // Each true flag adds 1, which ties the table to the literal 8 above. A new case has to change
    // both, and usually the command and file lists as well.
    int recorded = 0;
    for (const Case& c : cases)
        recorded += c.recorded;
    EXPECT_EQ(outcome.recorded, recorded);
    EXPECT_EQ(outcome.Message(), QString::fromUtf8("以下资源文件未能获取:\n") + outcome.failed.join('\n'));
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
}

// The record for the dead server stands between two for the live one. This shows that the run ends
// there: four.png counts as failed although its own server would answer.
TEST_F(ResourceDownload, AnUnreachableServerEndsTheRunAndKeepsWhatArrived)
{
    put(first, "res/a/one.png", "one");
    ResourceDownloadJob download = job({record("illus", "春", "one.png", "", "res/a"),
                                        record("illus", "春", "two.png", "", "res/a", 1),
                                        record("illus", "春", "four.png", "", "res/a")});
    // Port 1 on the loopback address, where no server is expected to listen, so the connection
    // fails.
    download.servers.server1Address = "127.0.0.1:1";

    const ResourceDownloadJob::Outcome outcome = download.Run(progress);

    EXPECT_TRUE(outcome.unreachable);
    EXPECT_EQ(outcome.failed, (QStringList{"two.png", "four.png"}));
    // When a server is unreachable, the message says only that and does not list the failed files.
    EXPECT_EQ(outcome.Message(), QString::fromUtf8("文件服务器无法连接!"));
    EXPECT_EQ(filesBelow(library.path()), QStringList{"illus/春/one.png"});
    // What arrived before the break is already in the ini, so a later check finds the first record
    // current.
    EXPECT_EQ(resource_ini::IsCurrentIn(resource_ini::ReadLines(), download.records[0]), 1);
}

TEST_F(ResourceDownload, AnEmptyListDoesNothing)
{
    // Not even a login is made when there is nothing to fetch, as the empty command log shows.
    ResourceDownloadJob download = job({});
    const ResourceDownloadJob::Outcome outcome = download.Run(progress);
    EXPECT_FALSE(outcome.unreachable);
    EXPECT_TRUE(outcome.failed.isEmpty());
    EXPECT_TRUE(outcome.Message().isEmpty());
    EXPECT_TRUE(first.Commands().isEmpty());
}

// Workers log in with their own copy of the server record: the shared one
// is never written from a worker, and later logins keep the copy.
TEST_F(ResourceDownload, TheClientKeepsItsOwnServerRecord)
{
    // Stands in for the service, with a record that the test can change between logins. It is
    // declared before the guard that takes its address and is therefore destroyed after it.
    class Service : public OnlineServices {
    public:
        tagSYSTEMINFO info;
        int CountResourceUpdates() override { return 0; }
        tagSYSTEMINFO ReadSystemInfo(int) override { return info; }
        void CountDailyLogin() override {}
    } service;
    pointAt(service.info, 0, first.Port());
    ScopedEnvPointer<OnlineServices> guard(Env().m_pOnlineServices, &service);
    // The shared record is emptied first, so an address found in it after Connect could only have
    // been written by the login.
    Env().m_systemInfo = tagSYSTEMINFO{};
    CftpOp read;
    EXPECT_EQ(read.Connect(0), 0);
    EXPECT_TRUE(Env().m_systemInfo.server0Address.empty());
    EXPECT_EQ(read.Quit(), 0);

    tagSYSTEMINFO copy;
    pointAt(copy, 0, first.Port());
    CftpOp given;
    ASSERT_EQ(given.Connect(copy, 0), 0);
    EXPECT_EQ(given.Quit(), 0);
    // With the service's record empty, the login by slot alone can succeed only from the copy
    // given to the earlier Connect, which must therefore outlast Quit.
    service.info = tagSYSTEMINFO{}; // nothing to read any more
    EXPECT_EQ(given.Connect(0), 0);  // a retry's login
    EXPECT_EQ(given.Quit(), 0);
}

// Uses no fixture, because its one server has to stall, so the job is set up by hand. Three files
// are queued to show that cancelling ends the whole run and not just the current transfer.
TEST(ResourceDownloadStalled, CancelStopsAStalledTransferAndLeavesNoPartFile)
{
    FtpServer stalling(FtpServer::Options{.stalledFiles = {"s1.png", "s2.png", "s3.png"}});
    ASSERT_TRUE(stalling.IsRunning()) << stalling.Log().toStdString();
    for (const char* name : {"s1.png", "s2.png", "s3.png"})
        put(stalling, QStringLiteral("res/%1").arg(name), QByteArray(1000, 's'));
    QFile::remove(resource_ini::WritablePath());
    QTemporaryDir library;
    ResourceDownloadJob download;
    for (const char* name : {"s1.png", "s2.png", "s3.png"})
        download.records.push_back(record("illus", "春", name, "", "res"));
    download.completeFromService = false;
    download.servers.server0Address = "127.0.0.1:" + std::to_string(stalling.Port());
    download.servers.server0Login = FtpServer::kUser;
    download.servers.server0Password = FtpServer::kPassword;
    download.libraryFolder = library.path();
    download.timeoutMs = 60000; // only Cancel can end the first transfer in time

    platform::ProgressState progress;
    progress.running = true;
    ResourceDownloadJob::Outcome outcome;
    // The worker writes outcome through the captured reference, so this thread may read it only
    // after join.
    std::thread worker([&] { outcome = download.Run(progress); });
    // The part file is made once the transfer starts: wait for it, however
    // slowly a loaded machine gets there.
    QElapsedTimer waited;
    waited.start();
    // Both signs are needed, since the server can log RETR before the client has made the part
    // file. After 30 seconds the loop gives up, and the checks below fail instead of the test
    // hanging.
    while ((!stalling.Commands().contains("RETR s1.png") || filesBelow(library.path()).isEmpty()) &&
           waited.elapsed() < 30000)
        QThread::msleep(20);
    // Taken before the cancel, because the part file is expected to be gone afterwards.
    const QStringList partWhileStalled = filesBelow(library.path());
    // This must come before join, which would otherwise wait for the stalled transfer to run into
    // its 60 second limit.
    progress.keepGoing = false;
    worker.join();

    EXPECT_EQ(partWhileStalled, QStringList{"illus/春/s1.png.part"});
    EXPECT_TRUE(filesBelow(library.path()).isEmpty());
    // s2.png and s3.png were never asked for.
    EXPECT_EQ(transfers(stalling).filter("RETR"), QStringList{"RETR s1.png"});
    EXPECT_EQ(outcome.recorded, 0);
    EXPECT_EQ(resource_ini::ReadLines(), std::vector<std::string>{});
}

} // namespace
