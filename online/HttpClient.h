#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class ProgressState;
class TcpSocket;
} // namespace platform
struct HttpDownloadState;

// The HTTP download client: one URL into one local file. Bodies above
// 8 MiB come in up to five ranged segments on parallel threads; a broken
// single download goes on with one ranged request from where it stopped.
// Progress goes to the environment's transfer fields (or the given ones).

struct tagHTTPREQUEST {
    std::string proxyHost; // empty: connect directly
    int proxyPort = 0;
    std::string proxyUser; // empty: no proxy login
    std::string proxyPassword;
    std::string host; // filled from the URL
    int port = 80;
    std::string url;   // with or without "http://"
    QString localPath; // empty: the temporary folder + the URL's file name

    platform::ProgressState* progress = nullptr; // the environment's when none
    int timeoutMs = 3000;                        // every wait for the server
    int retryPauseMs = 2000;                     // between attempts
    int maxAttempts = 10;                        // attempts in a row that bring no byte
};

struct tagHTTPSEGMENT {
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;
    std::string proxyPassword;
    std::string host;
    int port = 80;
    std::string url;
    int64_t rangeStart = 0;
    int64_t rangeLength = 0;
    HttpDownloadState* owner = nullptr;
};

inline constexpr int64_t kHttpSegmentThreshold = 8388608;
inline constexpr int64_t kHttpSegmentSize = 4194304;
inline constexpr int kHttpMaxSegments = 5;

void InitHttpRequest(tagHTTPREQUEST& request);
void InitHttpSegment(tagHTTPSEGMENT& segment);
void CopyHttpRequestFields(tagHTTPSEGMENT& segment, const tagHTTPREQUEST& request);

// The parts of a URL ("http://" optional, blanks and control characters
// removed). False when the URL names no path, another scheme, a bad port.
struct HttpUrlParts {
    std::string host;
    int port = 80;
    std::string path;     // from the first '/' on
    std::string fileName; // after the last '/', without a query
};
[[nodiscard]] bool SplitHttpUrl(const std::string& url, HttpUrlParts& parts);

// (start, length) of each segment of a body of that length.
std::vector<std::pair<int64_t, int64_t>> PlanHttpSegments(int64_t bodyLength);

// 0 when the file was downloaded whole, 1 when stopped by the keep-going
// flag, -1 when it failed (bad URL, unwritable file, the server refused or
// the attempts ran out).
[[nodiscard]] int HttpDownload(tagHTTPREQUEST& request);

// 0 with a connected socket, -1 (proxy: 1 when the proxy refused).
[[nodiscard]] int HttpConnect(platform::TcpSocket& socket, const tagHTTPSEGMENT& target, int timeoutMs);
[[nodiscard]] int HttpConnectViaProxy(const tagHTTPSEGMENT& target, platform::TcpSocket& socket, int timeoutMs);
