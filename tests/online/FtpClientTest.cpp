/*
 * Drives CftpOp through logins, transfers, resumes, retries and cancelling, and compares files
 * byte for byte. Most tests use FtpServer, which serves a folder the test can read and write
 * directly; the scripted ones use ScriptedServer, which plays fixed replies where timing or exact
 * commands matter. CftpOp takes its address and login from Env().m_systemInfo, so a test must fill
 * that record before Connect() and empty it afterwards. Env().m_progress is shared in the same
 * way: transfers report into it and stop when keepGoing is false. Retry pauses are cut to a few
 * milliseconds, or made very long where a retry would be a failure.
 */
#include "FileBytes.h"
#include "FtpServer.h"
#include "MessageRecorder.h"
#include "ScriptedServer.h"

#include "document/CEnvParam.h"
#include "online/CftpOp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using velmora::test::FtpServer;
using velmora::test::ScriptedServer;

namespace {

// Bytes that ASCII type would change (CR LF pairs, lone LFs) and every
// byte value.
QByteArray sample(int size)
{
    // Each byte depends only on its index, so a shorter sample is always the start of a longer
    // one: sample(1000) equals the first 1000 bytes of sample(2000). The resume tests rely on
    // this. Indexes 0 and 1 give CR and LF, 2 gives 62, 3 gives 93, and 7 starts the next pair.
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i % 7 == 0 ? '\r' : i % 7 == 1 ? '\n' : (i * 31) & 0xFF);
    return data;
}

// Gives each test its own server and local folder and points the shared service record at that
// server. SetUp() asks the virtual server() which server to use, so a derived fixture can put in
// another one without repeating the set-up.
class FtpClient : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
        // against a server that did not start.
        ASSERT_TRUE(server().IsRunning()) << server().Log().toStdString();
        pointAt(server().Port());
        // Some tests leave keepGoing false, and the progress object outlives the fixture, so it is
        // reset before every test that uses the fixture.
        Env().m_progress.Reset();
        Env().m_progress.running = true;
        QDir().mkpath(server().Root() + QStringLiteral("/update"));
    }
    // The record outlives the server, so it is emptied to keep a later test from connecting to a
    // port that is no longer served.
    void TearDown() override { Env().m_systemInfo = tagSYSTEMINFO{}; }
    static void pointAt(int port)
    {
        tagSYSTEMINFO info;
        info.server0Address = "127.0.0.1:" + std::to_string(port);
        info.server0Login = FtpServer::kUser;
        info.server0Password = FtpServer::kPassword;
        Env().m_systemInfo = info;
    }
    virtual FtpServer& server() { return m_server; }
    // Looks in m_server whatever server() returns. Tests of FtpClientActive must build their paths
    // from m_refusing.Root() instead.
    QString remote(const QString& name) const { return m_server.Root() + '/' + name; }
    QString local(const QString& name) const { return m_local.path() + '/' + name; }

    FtpServer m_server;
    QTemporaryDir m_local;
};

// Puts in a server whose first option makes it refuse passive mode. The override takes effect
// because server() is called from SetUp(), after the whole object has been constructed, and not
// from the base constructor.
class FtpClientActive : public FtpClient {
protected:
    FtpServer& server() override { return m_refusing; }
    FtpServer m_refusing{FtpServer::Options{true}};
};

} // namespace

TEST_F(FtpClient, LogsInAndRefusesABadPassword)
{
    CftpOp ftp;
    EXPECT_EQ(ftp.Connect(0), 0);
    EXPECT_EQ(ftp.Connect(2), -1);
    Env().m_systemInfo.server0Password = "wrong";
    CftpOp refused;
    EXPECT_NE(refused.Connect(0), 0);
    // FTP commands end at CR LF, so this password would go out as two commands, PASS x and then
    // DELE secret. Connect() has to fail with -1 instead.
    Env().m_systemInfo.server0Password = "x\r\nDELE secret";
    CftpOp injected;
    EXPECT_EQ(injected.Connect(0), -1);
}

TEST_F(FtpClient, UploadsAndDownloadsByteIdenticalInPassiveMode)
{
    // The 17 extra bytes keep the size off a round block boundary, so a lost last partial block
    // would show in the comparison.
    const QByteArray data = sample(300 * 1024 + 17);
    ASSERT_TRUE(velmora::test::WriteBytes(local("up.bin"), data));
    CftpOp ftp;
    ASSERT_EQ(ftp.Connect(0), 0);
    EXPECT_EQ(ftp.StoreFile("up.bin", local("up.bin")), 0);
    EXPECT_EQ(ftp.m_passive, 1);
    EXPECT_EQ(velmora::test::ReadBytes(remote("up.bin")), data);
    EXPECT_EQ(ftp.RetrieveFile("up.bin", local("down.bin"), true), 0);
    EXPECT_EQ(velmora::test::ReadBytes(local("down.bin")), data);
    // The progress text counts whole KiB: 307217 bytes are shown as 300K, and the last 17 bytes
    // are not visible in it.
    EXPECT_EQ(Env().m_progress.Status(), QStringLiteral("文件下载中(300K/300K)......"));
    EXPECT_EQ(ftp.GetRemoteFileSize("up.bin"), data.size());
}

TEST_F(FtpClientActive, FallsBackToActiveModeWhenPassiveIsRefused)
{
    const QByteArray data = sample(200 * 1024);
    ASSERT_TRUE(velmora::test::WriteBytes(local("up.bin"), data));
    CftpOp ftp;
    ASSERT_EQ(ftp.Connect(0), 0);
    EXPECT_EQ(ftp.StoreFile("up.bin", local("up.bin")), 0);
    // StoreFile() succeeds although passive mode was refused, and m_passive then holds the mode
    // that worked. The download below goes through the same object, so it runs after the switch.
    EXPECT_EQ(ftp.m_passive, 0);
    // In active mode the server connects back to the client, so the client has to know its own
    // address in order to announce it.
    EXPECT_EQ(ftp.m_localAddress, "127.0.0.1");
    EXPECT_EQ(velmora::test::ReadBytes(m_refusing.Root() + QStringLiteral("/up.bin")), data);
    EXPECT_EQ(ftp.RetrieveFile("up.bin", local("down.bin"), false), 0);
    EXPECT_EQ(velmora::test::ReadBytes(local("down.bin")), data);
}

TEST_F(FtpClient, ResumedUploadIsByteIdentical)
{
    // A size query switches to ASCII type; the rest must still go in binary.
    const QByteArray data = sample(500 * 1024 + 3);
    ASSERT_TRUE(velmora::test::WriteBytes(local("album.dat"), data));
    // The server already holds the first 123457 of 512003 bytes, so 388546 remain to be sent. Text
    // conversion of any CR or LF in that part would change the file.
    ASSERT_TRUE(velmora::test::WriteBytes(remote("album.dat"), data.left(123457)));
    CftpOp ftp;
    ASSERT_EQ(ftp.Connect(0), 0);
    EXPECT_EQ(ftp.AppendFile("album.dat", local("album.dat")), 0);
    EXPECT_EQ(velmora::test::ReadBytes(remote("album.dat")), data);
    // The bytes already on the server count as done, so progress ends at the full 512003 and not
    // at the 388546 sent in this run.
    EXPECT_EQ(Env().m_progress.bytesDone, data.size());
    EXPECT_EQ(Env().m_progress.Status(), QStringLiteral("画册数据传输中(500K/500K)......"));
}

TEST_F(FtpClient, UploadWithRetryCompletesAPartialRemoteFile)
{
    const QByteArray data = sample(256 * 1024);
    ASSERT_TRUE(velmora::test::WriteBytes(local("album.dat"), data));
    QDir().mkpath(remote("albumdata"));
    const struct {
        const char* name;
        QByteArray remoteStart; // what the server holds before
        bool startFresh;
    } cases[] = {
        {"nothing there", {}, true},
        {"half there", data.left(1000), false},
        {"longer foreign file", sample(300 * 1024), false},
    };
    for (const auto& c : cases) {
        // A null array means that no remote file exists, which is not the same as an empty one.
        // The file left by the case before has to be removed for that.
        if (c.remoteStart.isNull())
            QFile::remove(remote("albumdata/album.dat"));
        else
            ASSERT_TRUE(velmora::test::WriteBytes(remote("albumdata/album.dat"), c.remoteStart));
        CftpOp ftp;
        ftp.m_retryPauseMs = 10;
        ASSERT_EQ(ftp.Connect(0), 0);
        EXPECT_EQ(ftp.UploadWithRetry("album.dat", local("album.dat"), "albumdata", c.startFresh), 0) << c.name;
        EXPECT_EQ(velmora::test::ReadBytes(remote("albumdata/album.dat")), data) << c.name;
    }
    ASSERT_TRUE(velmora::test::WriteBytes(local("empty.dat"), {}));
    CftpOp ftp;
    ASSERT_EQ(ftp.Connect(0), 0);
    // An empty local file gives 0 without a file appearing on the server, so success here does not
    // mean that the remote name exists.
    EXPECT_EQ(ftp.UploadWithRetry("empty.dat", local("empty.dat"), "albumdata", true), 0);
    EXPECT_FALSE(QFile::exists(remote("albumdata/empty.dat")));
}

// A folder that cannot be entered is a failed step: the file is not put
// into the login folder instead and reported sent.
TEST_F(FtpClient, UploadWithRetryIntoAMissingFolderFails)
{
    ASSERT_TRUE(velmora::test::WriteBytes(local("album.dat"), sample(1000)));
    QDir(remote("nowhere")).removeRecursively();
    CftpOp ftp;
    ftp.m_retryPauseMs = 10;
    // The folder is missing on every try, so two attempts are enough to reach the final -1.
    ftp.m_maxAttempts = 2;
    ASSERT_EQ(ftp.Connect(0), 0);
    EXPECT_EQ(ftp.UploadWithRetry("album.dat", local("album.dat"), "nowhere", true), -1);
    EXPECT_FALSE(QFile::exists(remote("album.dat")));
}

TEST_F(FtpClient, ResumesADownloadBehindTheLocalBytes)
{
    const QByteArray data = sample(400 * 1024 + 9);
    ASSERT_TRUE(velmora::test::WriteBytes(remote("update/pack.pak"), data));
    const struct {
        const char* name;
        QByteArray localStart;
    } cases[] = {
        {"nothing local", {}},
        {"part local", data.left(77777)},
        {"all local", data},
        {"longer stale local", sample(500 * 1024)},
    };
    for (const auto& c : cases) {
        QFile::remove(local("pack.pak"));
        if (!c.localStart.isNull()) {
            ASSERT_TRUE(velmora::test::WriteBytes(local("pack.pak"), c.localStart));
        }
        // Progress is zeroed for each case, or the total left by the case before would satisfy the
        // last check.
        Env().m_progress.bytesTotal = 0;
        Env().m_progress.bytesDone = 0;
        CftpOp ftp;
        ftp.m_retryPauseMs = 10;
        ASSERT_EQ(ftp.Connect(0), 0);
        EXPECT_EQ(ftp.DownloadWithRetry("pack.pak", local("pack.pak"), "update", true, true), 0) << c.name;
        EXPECT_EQ(velmora::test::ReadBytes(local("pack.pak")), data) << c.name;
        EXPECT_EQ(Env().m_progress.bytesTotal, data.size()) << c.name;
    }
}

TEST_F(FtpClient, RetriesEndWhenTheFileNeverComes)
{
    CftpOp ftp;
    ftp.m_retryPauseMs = 10;
    ftp.m_maxAttempts = 3;
    ASSERT_EQ(ftp.Connect(0), 0);
    // A refused download must not leave an empty local file behind, since a later resume looks at
    // the local size.
    EXPECT_NE(ftp.RetrieveFile("missing.pak", local("missing.pak"), false), 0);
    EXPECT_FALSE(QFile::exists(local("missing.pak")));
    EXPECT_EQ(ftp.DownloadWithRetry("missing.pak", local("missing.pak"), "update", false, true), -1);
    // DownloadWithRetry() returns 1 when it was cancelled, against -1 when it gave up and 0 when
    // the file is complete. The flag stays false for the rest of the test, so this case comes
    // last.
    Env().m_progress.keepGoing = false;
    EXPECT_EQ(ftp.DownloadWithRetry("missing.pak", local("missing.pak"), "update", true, true), 1);
}

TEST_F(FtpClient, AFileThatIsNotThereIsNotAskedForAgain)
{
    CftpOp ftp;
    // Unlike in the test above, the number of attempts is not lowered, so -1 has to come from
    // seeing that the file is missing.
    ftp.m_retryPauseMs = 600000; // a retry would outlast the test's time-out
    ASSERT_EQ(ftp.Connect(0), 0);
    EXPECT_EQ(ftp.DownloadWithRetry("missing.pak", local("missing.pak"), "update", true, true), -1);
    EXPECT_FALSE(QFile::exists(local("missing.pak")));
}

TEST_F(FtpClient, SizeAndListingTakeExactNames)
{
    // One name is the beginning of the other and the sizes differ, so a lookup that compares only
    // the start of a name could return 999 for "a.pak". A name that is not listed gives -1.
    ASSERT_TRUE(velmora::test::WriteBytes(remote("a.pak"), QByteArray(10, 'a')));
    ASSERT_TRUE(velmora::test::WriteBytes(remote("a.pak.bak"), QByteArray(999, 'b')));
    ASSERT_TRUE(velmora::test::WriteBytes(remote("with blank.txt"), QByteArray(5, 'c')));
    QDir().mkpath(remote("folder"));
    CftpOp ftp;
    ASSERT_EQ(ftp.Connect(0), 0);
    EXPECT_EQ(ftp.GetRemoteFileSize("a.pak"), 10);
    EXPECT_EQ(ftp.GetRemoteFileSize("a.pak.bak"), 999);
    EXPECT_EQ(ftp.GetRemoteFileSize("missing"), -1);
    std::vector<std::string> names;
    EXPECT_EQ(ftp.ListFiles(names), 0);
    // The order of a listing is up to the server, so the names are sorted before comparing. The
    // folder must not appear among them.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.pak", "a.pak.bak", "blank.txt"}));
}

// Servers that refuse the first STOR or drop the connections mid-upload,
// with an older file of the final name already there.
TEST(FtpFaults, UploadAndRenameNeverTakesAnOlderFileForTheUpload)
{
    const QByteArray data = sample(700 * 1024 + 5);
    const struct {
        const char* name;
        FtpServer::Options options;
    } cases[] = {
        {"first STOR refused", {false, true, 0}},
        {"dropped after 200 KiB", {false, false, 200 * 1024}},
    };
    for (const auto& c : cases) {
        FtpServer server(c.options);
        ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
        tagSYSTEMINFO info;
        info.server0Address = "127.0.0.1:" + std::to_string(server.Port());
        info.server0Login = FtpServer::kUser;
        info.server0Password = FtpServer::kPassword;
        Env().m_systemInfo = info;
        Env().m_progress.Reset();
        Env().m_progress.running = true;
        QDir().mkpath(server.Root() + QStringLiteral("/albumdata"));
        const QString target = server.Root() + QStringLiteral("/albumdata/20260101000001.smt");
        // The start of this very file, as an earlier run would have left it.
        ASSERT_TRUE(velmora::test::WriteBytes(target, data.left(300 * 1024)));
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/upload.~mt");
        ASSERT_TRUE(velmora::test::WriteBytes(path, data));
        CftpOp ftp;
        ftp.m_retryPauseMs = 10;
        // At 200 KiB per connection, 716805 bytes would take four connections, so five attempts
        // leave one to spare.
        ftp.m_maxAttempts = 5;
        ASSERT_EQ(ftp.Connect(0), 0) << c.name;
        // The bytes go to the .part name first and get the final name only when complete, so a
        // broken upload is never seen under the final name.
        EXPECT_EQ(ftp.UploadAndRename("20260101000001.smt", "20260101000001.smt.3f2a.part", path, "albumdata"), 0)
            << c.name;
        EXPECT_EQ(velmora::test::ReadBytes(target), data) << c.name;
        // Exactly one file may remain: the older one has been replaced and the .part name is gone.
        EXPECT_EQ(QDir(server.Root() + QStringLiteral("/albumdata")).entryList(QDir::Files),
                  QStringList{QStringLiteral("20260101000001.smt")})
            << c.name;
    }
    Env().m_systemInfo = tagSYSTEMINFO{};
}

TEST_F(FtpClient, UploadAndRenameFailsWhenTheServerKeepsRefusing)
{
    QDir().mkpath(remote("albumdata"));
    const QByteArray data = sample(10 * 1024);
    ASSERT_TRUE(velmora::test::WriteBytes(local("up.~mt"), data));
    CftpOp ftp;
    ftp.m_retryPauseMs = 10;
    ftp.m_maxAttempts = 3;
    ASSERT_EQ(ftp.Connect(0), 0);
    // A folder the account cannot enter: every transfer fails.
    EXPECT_EQ(ftp.UploadAndRename("x.smt", "x.smt.1.part", local("up.~mt"), "no-such-folder"), -1);
    // A missing local file also ends in -1. Once keepGoing is false the result is 1, as with the
    // downloads, and in none of the three cases may the final name appear on the server.
    EXPECT_EQ(ftp.UploadAndRename("x.smt", "x.smt.1.part", local("missing.~mt"), "albumdata"), -1);
    Env().m_progress.keepGoing = false;
    EXPECT_EQ(ftp.UploadAndRename("x.smt", "x.smt.1.part", local("up.~mt"), "albumdata"), 1);
    EXPECT_FALSE(QFile::exists(remote("albumdata/x.smt")));
}

TEST(FtpScripted, ReadsSplitAndCombinedReplies)
{
    const std::string payload = "hello over the data connection";
    // The payload comes 100 ms late while the script sends 150 and 226 together. The client can
    // thus have the completion reply before any data, and must still read the data connection to
    // its end.
    ScriptedServer data({ScriptedServer::Pause(100), ScriptedServer::Send(payload)});
    // PASV gives the port as two numbers, high byte first: port 50000 would be sent as 195,80,
    // since 195 * 256 + 80 = 50000.
    const int p = data.Port();
    using S = ScriptedServer;
    ScriptedServer control({
        S::Send("220-Wel"),
        S::Pause(60),
        S::Send("come\r\n"),
        S::Pause(60),
        S::Send("220 ready\r\n"),
        S::ReadLine(),
        S::Send("331 password\r\n"),
        S::ReadLine(),
        S::Send("230 in\r\n"),
        S::ReadLine(),
        S::Send("200 binary\r\n"),
        S::ReadLine(),
        S::Send("350 ok\r\n"),
        S::ReadLine(),
        S::Send("350 ok\r\n"),
        S::ReadLine(),
        S::Send("200 binary\r\n"),
        S::ReadLine(),
        S::Send("227 Entering Passive Mode (10,9,8,7," + std::to_string(p / 256) + "," + std::to_string(p % 256) +
                ").\r\n"),
        S::ReadLine(),
        S::Send("150 Opening\r\n226 Transfer complete\r\n"),
        S::ReadLine(),
        S::Send("221 bye\r\n"),
    });
    tagSYSTEMINFO info;
    info.server0Address = "127.0.0.1:" + std::to_string(control.Port());
    info.server0Login = "u";
    info.server0Password = "p";
    Env().m_systemInfo = info;
    QTemporaryDir folder;
    {
        // The inner scope ends the connection before the commands are compared: the QUIT at the
        // end of the list is sent when the object goes away.
        CftpOp ftp;
        ASSERT_EQ(ftp.Connect(0), 0);
        EXPECT_EQ(ftp.RetrieveFile("file.bin", folder.path() + "/file.bin", false), 0);
        EXPECT_EQ(ftp.m_passive, 1);
    }
    EXPECT_EQ(velmora::test::ReadBytes(folder.path() + "/file.bin").toStdString(), payload);
    EXPECT_EQ(control.ReceivedLines(), (std::vector<std::string>{"USER u", "PASS p", "TYPE I", "REST 100", "REST 0",
                                                                 "TYPE I", "PASV", "RETR file.bin", "QUIT"}));
    Env().m_systemInfo = tagSYSTEMINFO{};
}

TEST(FtpScripted, ServerWithoutRestartFailsTheLogin)
{
    using S = ScriptedServer;
    // The script ends with a refusal of REST. Connect() then gives 1, distinct from the -1 of a
    // failed connection, because resuming depends on that command.
    ScriptedServer control({S::Send("220 ready\r\n"), S::ReadLine(), S::Send("331 password\r\n"), S::ReadLine(),
                            S::Send("230 in\r\n"), S::ReadLine(), S::Send("200 binary\r\n"), S::ReadLine(),
                            S::Send("502 REST not implemented\r\n")});
    tagSYSTEMINFO info;
    info.server0Address = "127.0.0.1:" + std::to_string(control.Port());
    Env().m_systemInfo = info;
    CftpOp ftp;
    EXPECT_EQ(ftp.Connect(0), 1);
    Env().m_systemInfo = tagSYSTEMINFO{};
}

namespace {

// A server that sends its greeting one byte at a time, never finishing it.
std::vector<ScriptedServer::Step> drippingGreeting()
{
    // 600 bytes at 50 ms each last about 30 seconds, and no line end is ever sent, so the reply
    // stays incomplete for the whole time.
    std::vector<ScriptedServer::Step> script;
    for (int i = 0; i < 600; ++i) {
        script.push_back(ScriptedServer::Send(i % 3 == 0 ? "2" : "0"));
        script.push_back(ScriptedServer::Pause(50));
    }
    return script;
}

} // namespace

TEST(FtpScripted, AServerThatDripsItsReplyIsLeftAndCancelIsHeard)
{
    struct Case {
        const char* name;
        int timeoutMs;
        bool cancel;
    };
    // Each drip comes well within the time-out between bytes: only the
    // bound of the whole reply or Cancel ends the wait (the test's own
    // time-out fails it otherwise).
    for (const Case c : {Case{"bounded", 250, false}, Case{"cancelled", 600000, true}}) {
        SCOPED_TRACE(c.name);
        ScriptedServer control(drippingGreeting());
        tagSYSTEMINFO info;
        info.server0Address = "127.0.0.1:" + std::to_string(control.Port());
        Env().m_systemInfo = info;
        // This test hands CftpOp its own progress object instead of using the shared one, so
        // cancelling has to be read from the object passed in.
        platform::ProgressState progress;
        progress.keepGoing = true;
        progress.running = true;
        CftpOp ftp(&progress);
        ftp.m_timeoutMs = c.timeoutMs;
        std::thread cancel;
        if (c.cancel)
            cancel = std::thread([&] {
                // 300 ms is enough for about six bytes, so the cancel arrives while Connect() is
                // in the middle of waiting for the greeting.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                progress.keepGoing = false;
            });
        EXPECT_EQ(ftp.Connect(0), -1);
        // The thread refers to progress, so it must be finished before that object goes away.
        // Destroying a std::thread that is still joinable would also end the program.
        if (cancel.joinable())
            cancel.join();
        // A CftpOp says QUIT when it goes away; with the socket closed first there is no
        // connection left to do that on while the server is still dripping.
        ftp.m_controlSocket.Close();
        Env().m_systemInfo = tagSYSTEMINFO{};
    }
}

TEST(FtpScripted, ADownloadStopsAtTheSizeTheListingGave)
{
    using S = ScriptedServer;
    // The listing promises 10 bytes, but the data server below sends 1048576. The client must stop
    // because of the listed size and not wait for the sender to finish.
    ScriptedServer listing({S::Send("-rw-r--r--   1 u g        10 Jan 01 00:00 big.bin\r\n")});
    ScriptedServer data({S::Send(std::string(1 << 20, 'x'))});
    auto pasv = [](int port) {
        return S::Send("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                       std::to_string(port % 256) + ").\r\n");
    };
    // Replies are played by position, whatever command arrives. If CftpOp sends one command more
    // or fewer, all later replies shift, so the ReadLine and Send pairs here have to follow its
    // order: login, listing for the size, then the transfer.
    ScriptedServer control({
        S::Send("220 ready\r\n"), S::ReadLine(), S::Send("331 password\r\n"), S::ReadLine(),
        S::Send("230 in\r\n"),    S::ReadLine(), S::Send("200 binary\r\n"),   S::ReadLine(),
        S::Send("350 ok\r\n"),    S::ReadLine(), S::Send("350 ok\r\n"),
        // the size from the listing
        S::ReadLine(), S::Send("257 \"/\"\r\n"), S::ReadLine(), S::Send("200 ascii\r\n"), S::ReadLine(),
        pasv(listing.Port()), S::ReadLine(), S::Send("150 here\r\n"), S::Pause(100), S::Send("226 done\r\n"),
        // the download
        S::ReadLine(), S::Send("200 binary\r\n"), S::ReadLine(), pasv(data.Port()), S::ReadLine(),
        S::Send("350 ok\r\n"), S::ReadLine(), S::Send("150 here\r\n"), S::Pause(500), S::Send("226 done\r\n"),
        S::ReadLine(), S::Send("350 ok\r\n"),
    });
    tagSYSTEMINFO info;
    info.server0Address = "127.0.0.1:" + std::to_string(control.Port());
    Env().m_systemInfo = info;
    QTemporaryDir folder;
    const QString path = folder.path() + "/big.bin";
    {
        CftpOp ftp;
        ftp.m_retryPauseMs = 600000; // a retry would outlast the test's time-out
        ASSERT_EQ(ftp.Connect(0), 0);
        // Too much data is a final failure and not a reason to try again, and the oversized local
        // file must be gone afterwards.
        EXPECT_EQ(ftp.DownloadWithRetry("big.bin", path, "", false, false), -1);
    }
    EXPECT_FALSE(QFile::exists(path));
    Env().m_systemInfo = tagSYSTEMINFO{};
}

// The window sets the service's record when the service answers, maybe while
// a worker connects: the worker logs in with one whole record.
TEST(FtpClientRecord, AWorkerConnectsWithOneWholeServiceRecord)
{
    // The two records differ in both address and login, so a mix such as the first address with
    // the second login is recognisable. The long logins make a half-copied string more likely to
    // show.
    tagSYSTEMINFO a, b;
    a.server0Address = "127.0.0.1:1"; // nothing listens: only the record matters
    a.server0Login = std::string(64, 'a');
    b.server0Address = "127.0.0.2:1";
    b.server0Login = std::string(64, 'b');
    // A record is set before the worker starts, so its first Connect() cannot pick up an empty
    // one. Updates go through SetSystemInfo() here, where the other tests simply assign the
    // member, because another thread reads at the same time.
    Env().SetSystemInfo(a);
    std::atomic<bool> done{false};
    // Only the worker touches this list until join(), so it needs no lock; done is atomic because
    // both threads use it.
    std::vector<std::pair<std::string, std::string>> seen;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            CftpOp ftp;
            ftp.m_timeoutMs = 200;
            (void)ftp.Connect(0); // refused: what it took is what is looked at
            seen.emplace_back(ftp.m_serverAddress, ftp.m_user);
        }
        done = true;
    });
    // The record keeps changing until the worker has finished, so all 200 connects run while it is
    // being replaced.
    for (int i = 0; !done; ++i)
        Env().SetSystemInfo(i % 2 ? a : b);
    worker.join();
    Env().SetSystemInfo(tagSYSTEMINFO{});
    ASSERT_EQ(seen.size(), 200u);
    for (const auto& [address, user] : seen) {
        const bool whole = (address == a.server0Address && user == a.server0Login) ||
                           (address == b.server0Address && user == b.server0Login);
        EXPECT_TRUE(whole) << address << " " << user;
    }
}
