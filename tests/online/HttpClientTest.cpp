/*
 * Runs the HTTP downloader against test servers and compares the saved file, the result code and
 * the requests the server saw. The first three tests call the URL splitter, the segment planner
 * and the chunked decoder directly. The others build a Download, which ties a request to its own
 * progress state, and call Run: 0 means saved, -1 failed and 1 cancelled. HttpClient tests each
 * get their own server and local folder, while the scripted tests spell out the exchange line by
 * line, so one header more or less in a request breaks their scripts.
 */
#include "FileBytes.h"
#include "HttpServer.h"
#include "ScriptedServer.h"

#include "online/Base64.h"
#include "online/HttpChunkedDecoder.h"
#include "online/HttpClient.h"
#include "platform/AppPaths.h"
#include "platform/ProgressState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using velmora::test::HttpServer;
using velmora::test::ScriptedServer;
using velmora::test::ServerProcess;

namespace {

// Gives repeatable bytes that differ between far-apart offsets. The factor 131 alone would repeat
// every 256 bytes; the i / 4099 term shifts the pattern, so byte 0 is 0 while byte 4194304 is 1023
// & 0xFF = 255. A segment saved at the wrong offset therefore shows up in the comparison.
QByteArray sample(int size)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>((unsigned(i) * 131u + unsigned(i) / 4099u) & 0xFFu);
    return data;
}

// The request points at the progress member of the same object, so a Download has to stay where it
// was built; a copy's request would still point at the original's progress.
struct Download {
    platform::ProgressState progress;
    tagHTTPREQUEST request;
    explicit Download(const QString& url, const QString& localPath = {})
    {
        request.url = url.toStdString();
        request.localPath = localPath;
        request.progress = &progress;
        // Keeps the tests that go through a retry short.
        request.retryPauseMs = 20;
        // The downloader adds its amounts behind this text, so it has to be set before Run.
        progress.SetStatus(QStringLiteral("正在下载画册样册......"));
    }
    int Run() { return HttpDownload(request); }
};

} // namespace

TEST(HttpUrl, SplitsHostPortPathAndName)
{
    struct Case {
        std::string url;
        bool ok;
        std::string host;
        int port;
        std::string path;
        std::string name;
    };
    // Scheme and port are optional and the scheme's case does not matter. Blanks, CR and LF are
    // dropped from the path, which keeps a URL from adding a header line. The name ends before the
    // query, so the slash in "?x=1/2" does not count. A URL without a path gets "/" as path and as
    // name, while "/dir/" has an empty name. Refused are an empty host, other schemes, an empty
    // port, a port above 65535 and a user before the host.
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/b/c.pak", true, "127.0.0.1", 8080, "/a/b/c.pak", "c.pak"},
        {"www.example.com/file.zip", true, "www.example.com", 80, "/file.zip", "file.zip"},
        {"HTTP://h/dir/", true, "h", 80, "/dir/", ""},
        {"http://h/f.zip?x=1/2", true, "h", 80, "/f.zip?x=1/2", "f.zip"},
        {"http://h/a b.txt", true, "h", 80, "/ab.txt", "ab.txt"},
        {"http://h/x\r\nHost: evil", true, "h", 80, "/xHost:evil", "xHost:evil"},
        {"www.example.com", true, "www.example.com", 80, "/", "/"},
        {"http://www.example.com:8080", true, "www.example.com", 8080, "/", "/"},
        {"http:///x", false, {}, 0, {}, {}},
        {"ftp://h/x", false, {}, 0, {}, {}},
        {"https://h/x", false, {}, 0, {}, {}},
        {"http://h:99999/x", false, {}, 0, {}, {}},
        {"http://h:/x", false, {}, 0, {}, {}},
        {"http://user@h/x", false, {}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        HttpUrlParts parts;
        ASSERT_EQ(SplitHttpUrl(c.url, parts), c.ok) << c.url;
        // The parts of a refused URL are left unchecked; callers should not count on them.
        if (!c.ok)
            continue;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.fileName, c.name) << c.url;
    }
}

// Each plan is a list of offset and length pairs that cover the body without gaps. Up to 8 MiB it
// is one piece; one byte more gives two. The last piece takes the remainder: 9 MiB + 5 becomes 4
// MiB and 5 MiB + 5. At 40 MiB the pieces have grown to 8 MiB, which keeps their number at five.
TEST(HttpSegments, PlanTable)
{
    using Plan = std::vector<std::pair<int64_t, int64_t>>;
    constexpr int64_t MiB = 1024 * 1024;
    const std::pair<int64_t, Plan> cases[] = {
        {0, {{0, 0}}},
        {8 * MiB, {{0, 8 * MiB}}},
        {8 * MiB + 1, {{0, 4 * MiB}, {4 * MiB, 4 * MiB + 1}}},
        {9 * MiB + 5, {{0, 4 * MiB}, {4 * MiB, 5 * MiB + 5}}},
        {20 * MiB + 3,
         {{0, 4 * MiB}, {4 * MiB, 4 * MiB}, {8 * MiB, 4 * MiB}, {12 * MiB, 4 * MiB}, {16 * MiB, 4 * MiB + 3}}},
        {40 * MiB, {{0, 8 * MiB}, {8 * MiB, 8 * MiB}, {16 * MiB, 8 * MiB}, {24 * MiB, 8 * MiB}, {32 * MiB, 8 * MiB}}},
        {40 * MiB + 4,
         {{0, 8 * MiB}, {8 * MiB, 8 * MiB}, {16 * MiB, 8 * MiB}, {24 * MiB, 8 * MiB}, {32 * MiB, 8 * MiB + 4}}},
    };
    for (const auto& [length, plan] : cases)
        EXPECT_EQ(PlanHttpSegments(length), plan) << length;
}

TEST(HttpChunked, DecodesInAnyPieces)
{
    // Holds a chunk extension, a size in hexadecimal with a leading zero (0B is 11 bytes) and a
    // trailer after the last chunk; none of these may reach the body.
    const std::string encoded = "5;ext=1\r\nhello\r\n0B\r\n, chunked!!\r\n0\r\nTrailer: x\r\n\r\n";
    // The 50 bytes arrive whole, one at a time, and in threes with a last piece of 2, so size
    // lines and line ends get split between calls and the decoder has to keep its state.
    for (size_t piece : {encoded.size(), size_t(1), size_t(3)}) {
        HttpChunkedDecoder decoder;
        std::string body;
        for (size_t at = 0; at < encoded.size(); at += piece)
            ASSERT_TRUE(decoder.Feed(encoded.data() + at, std::min(piece, encoded.size() - at), body));
        EXPECT_EQ(body, "hello, chunked!!");
        EXPECT_TRUE(decoder.Done());
    }
    // In turn: a size that is not hexadecimal, chunk data not followed by a line end, an empty
    // size line, and a size line of 2000 digits that never ends.
    for (const std::string& bad :
         std::vector<std::string>{"zz\r\n", "5\r\nhelloXX\r\n", "\r\n", std::string(2000, '1')}) {
        HttpChunkedDecoder decoder;
        std::string body;
        EXPECT_FALSE(decoder.Feed(bad.data(), bad.size(), body)) << bad.substr(0, 20);
    }
}

class HttpClient : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.IsRunning()) << m_server.Log().toStdString(); }
    // Puts a file under the server's root and returns its URL. The name may hold folders, which
    // are made first.
    QString serve(const QString& name, const QByteArray& data)
    {
        const QString path = m_server.Root() + '/' + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        velmora::test::WriteBytes(path, data);
        // The read right for others matters when the server's process runs under another account.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        return m_server.Url(name);
    }
    HttpServer m_server;
    QTemporaryDir m_local;
};

TEST_F(HttpClient, DownloadsSmallFilesInOneStream)
{
    const QByteArray data = sample(300 * 1024 + 5);
    Download download(serve(QStringLiteral("samples/album.pak"), data), m_local.path() + "/album.pak");
    EXPECT_EQ(download.Run(), 0);
    EXPECT_EQ(velmora::test::ReadBytes(m_local.path() + "/album.pak"), data);
    // 300 * 1024 + 5 bytes are shown as 300K, as the amount is rounded down; 200 is the position
    // of a finished download.
    EXPECT_EQ(download.progress.Status(), QStringLiteral("正在下载画册样册......(300K/300K)......"));
    EXPECT_EQ(download.progress.position, 200);
    // A log entry is the status and the requested range, with "-" for none. One entry means that a
    // file below the segment limit costs a single request.
    EXPECT_EQ(m_server.AccessLog(1), QStringList{QStringLiteral("200 -")});
}

TEST_F(HttpClient, WithoutALocalPathSavesInThePrivateTemporaryFolder)
{
    const QByteArray data = sample(1000);
    Download download(serve(QStringLiteral("icon.png"), data));
    EXPECT_EQ(download.Run(), 0);
    // Run writes the path it chose back into the request, which is how a caller learns where the
    // file went.
    EXPECT_EQ(download.request.localPath, platform::paths::PrivateTempDir() + QStringLiteral("/icon.png"));
    EXPECT_EQ(velmora::test::ReadBytes(download.request.localPath), data);
    // This folder is not the test's own, so the file would outlive the test.
    QFile::remove(download.request.localPath);

    // A URL that ends in a slash gives an empty file name, so there is nothing to save under.
    Download noName(m_server.Url(QStringLiteral("folder/")));
    EXPECT_EQ(noName.Run(), -1);
}

TEST_F(HttpClient, AHostWithoutAPathIsFetchedAsItsRoot)
{
    const QByteArray page("<html>root</html>");
    serve(QStringLiteral("index.html"), page);
    QString host = m_server.Url(QString());
    host.remove(QStringLiteral("http://"));
    // Leaves a bare host and port, without scheme or slash, which the splitter turns into the path
    // "/".
    while (host.endsWith('/'))
        host.chop(1);
    Download download(host, m_local.path() + "/root.html");
    EXPECT_EQ(download.Run(), 0);
    EXPECT_EQ(velmora::test::ReadBytes(m_local.path() + "/root.html"), page);

    Download noName(host); // the root has no name to save it under
    EXPECT_EQ(noName.Run(), -1);
}

TEST_F(HttpClient, EmptyBodyGivesAnEmptyFile)
{
    Download download(serve(QStringLiteral("empty.txt"), {}), m_local.path() + "/empty.txt");
    EXPECT_EQ(download.Run(), 0);
    EXPECT_TRUE(QFileInfo(m_local.path() + "/empty.txt").isFile());
    EXPECT_EQ(QFileInfo(m_local.path() + "/empty.txt").size(), 0);
    // The total of an empty body is kept as 1, not 0.
    EXPECT_EQ(download.progress.bytesTotal, 1);
}

TEST_F(HttpClient, MissingFileFailsAtOnce)
{
    Download download(m_server.Url(QStringLiteral("missing.pak")), m_local.path() + "/missing.pak");
    download.request.retryPauseMs = 10 * 60 * 1000; // a retry would never end the test
    EXPECT_EQ(download.Run(), -1);
    // One entry shows that a 404 is taken as final and is not tried again.
    EXPECT_EQ(m_server.AccessLog(1), QStringList{QStringLiteral("404 -")});
}

TEST_F(HttpClient, LargeFilesComeInRangedSegments)
{
    const QByteArray data = sample(20 * 1024 * 1024 + 3);
    Download download(serve(QStringLiteral("big.pak"), data), m_local.path() + "/big.pak");
    EXPECT_EQ(download.Run(), 0);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 20 MiB of bytes.
    EXPECT_TRUE(velmora::test::ReadBytes(m_local.path() + "/big.pak") == data);
    QStringList log = m_server.AccessLog(6);
    // The segments may reach the log in any order. The sort is by text, which puts 12582912 before
    // 4194304.
    log.sort();
    // One request without a range, then five ranges for the 20971523 bytes. Range ends are
    // inclusive, so the last one is 20971522, and the last segment is 3 bytes longer than the
    // others.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("200 -"), QStringLiteral("206 bytes=0-4194303"),
                           QStringLiteral("206 bytes=12582912-16777215"), QStringLiteral("206 bytes=16777216-20971522"),
                           QStringLiteral("206 bytes=4194304-8388607"), QStringLiteral("206 bytes=8388608-12582911")}));
}

TEST_F(HttpClient, StopsWhenCancelled)
{
    Download download(serve(QStringLiteral("x.pak"), sample(100)), m_local.path() + "/x.pak");
    // Cleared before Run, so the download is given up with 1, a result distinct from the -1 of a
    // failure.
    download.progress.keepGoing = false;
    EXPECT_EQ(download.Run(), 1);
}

TEST(HttpServerWithoutRanges, WholeBodyIsNotWrittenAtASegment)
{
    // A server that answers ranges with the whole body.
    ServerProcess server;
    // 9 MiB is above the 8 MiB limit and would be planned as segments of 4 and 5 MiB. Saving a
    // whole body at the second offset would spoil the file.
    const QByteArray data = sample(9 * 1024 * 1024);
    ASSERT_TRUE(velmora::test::WriteBytes(server.Folder() + "/big.bin", data));
    // Port 0 lets the system pick a free port, which the pattern reads from the server's first
    // line. Without -u Python could hold that line back in its buffer.
    ASSERT_TRUE(server.StartOnOwnPort(QStringLiteral("/usr/bin/python3"),
                                      {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                       QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("--directory"), server.Folder()},
                                      QRegularExpression(QStringLiteral("^Serving HTTP on \\S+ port (\\d+)"))))
        << server.Log().toStdString();
    QTemporaryDir local;
    Download download(QStringLiteral("http://127.0.0.1:%1/big.bin").arg(server.Port()), local.path() + "/big.bin");
    EXPECT_EQ(download.Run(), 0);
    EXPECT_TRUE(velmora::test::ReadBytes(local.path() + "/big.bin") == data);
}

TEST(HttpScripted, BrokenDownloadResumesWithOneRange)
{
    const std::string body = sample(1000).toStdString();
    using S = ScriptedServer;
    // The first answer promises 1000 bytes and sends 500. The script then waits for a second
    // connection, whose request has four lines instead of three because of the Range header; the
    // blank line that ends the headers counts as a line.
    ScriptedServer server({
        S::ReadLine(),
        S::ReadLine(),
        S::ReadLine(),
        S::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body.substr(0, 500)),
        S::Accept(),
        S::ReadLine(),
        S::ReadLine(),
        S::ReadLine(),
        S::ReadLine(),
        S::Send("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 500-999/1000\r\nContent-Length: 500\r\n\r\n" +
                body.substr(500)),
    });
    QTemporaryDir local;
    Download download(QStringLiteral("127.0.0.1:%1/pack.bin").arg(server.Port()), local.path() + "/pack.bin");
    EXPECT_EQ(download.Run(), 0);
    EXPECT_EQ(velmora::test::ReadBytes(local.path() + "/pack.bin").toStdString(), body);
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port());
    // The second request asks for 500-999 only, so the bytes already saved are kept and not
    // fetched again.
    EXPECT_EQ(server.ReceivedLines(),
              (std::vector<std::string>{"GET /pack.bin HTTP/1.1", host, "", "GET /pack.bin HTTP/1.1", host,
                                        "Range: bytes=500-999", ""}));
}

TEST(HttpScripted, ChunkedBodyIsDecoded)
{
    using S = ScriptedServer;
    // The first chunk is cut after 4 of its 5 bytes and the rest follows after a pause, so the
    // decoder meets a chunk spread over two reads.
    ScriptedServer server({S::ReadLine(), S::ReadLine(), S::ReadLine(),
                           S::Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nalbu"), S::Pause(50),
                           S::Send("m\r\n2\r\n!!\r\n0\r\n\r\n")});
    QTemporaryDir local;
    Download download(QStringLiteral("http://127.0.0.1:%1/a.txt").arg(server.Port()), local.path() + "/a.txt");
    EXPECT_EQ(download.Run(), 0);
    EXPECT_EQ(velmora::test::ReadBytes(local.path() + "/a.txt"), "album!!");
}

TEST(HttpScripted, ProxyTunnelCarriesTheLogin)
{
    using S = ScriptedServer;
    // The proxy plays the target too: four lines of CONNECT, its answer, then the three lines of
    // the tunnelled GET. Nothing has to listen on port 8123.
    ScriptedServer proxy({S::ReadLine(), S::ReadLine(), S::ReadLine(), S::ReadLine(),
                          S::Send("HTTP/1.1 200 Connection established\r\n\r\n"), S::ReadLine(), S::ReadLine(),
                          S::ReadLine(), S::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    QTemporaryDir local;
    Download download(QStringLiteral("http://127.0.0.1:8123/a.txt"), local.path() + "/a.txt");
    download.request.proxyHost = "127.0.0.1";
    download.request.proxyPort = proxy.Port();
    download.request.proxyUser = "bob";
    download.request.proxyPassword = "pw";
    EXPECT_EQ(download.Run(), 0);
    EXPECT_EQ(velmora::test::ReadBytes(local.path() + "/a.txt"), "ok");
    // The login goes to the proxy with CONNECT and is absent from the GET inside the tunnel, which
    // names just the path.
    EXPECT_EQ(proxy.ReceivedLines(),
              (std::vector<std::string>{"CONNECT 127.0.0.1:8123 HTTP/1.1", "Host: 127.0.0.1:8123",
                                        "Proxy-Authorization: Basic " + Base64EncodeBytes("bob:pw"), "",
                                        "GET /a.txt HTTP/1.1", "Host: 127.0.0.1:8123", ""}));
}
