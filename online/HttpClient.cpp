/*
 * Downloads one plain HTTP URL into a local file, with retries, progress and a stop flag.
 * HttpDownload opens the file and loops over fetch, which streams the body itself or, for a large
 * body of known length, leaves it to downloadSegments, where each thread fills its own byte range.
 * A stream that broke off is continued by runSegment with a ranged request, and a server that
 * refuses ranges is asked for the whole body instead. HttpDownloadState ties these together: its
 * lock guards file and counters, and the Outcome of each step tells the loop whether another try
 * makes sense.
 */
#include "online/HttpClient.h"

#include "document/CEnvParam.h"
#include "online/Base64.h"
#include "online/HttpChunkedDecoder.h"
#include "platform/AppPaths.h"
#include "platform/ProgressState.h"
#include "platform/TcpSocket.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

// What the threads of one download share: the output file and the
// progress, written under one lock.
struct HttpDownloadState {
    // Both arguments are kept as references, so they must outlive the download; downloadSegments
    // joins its threads before it returns, so none uses them later.
    HttpDownloadState(tagHTTPREQUEST& r, platform::ProgressState& p) : request(r), progress(p) {}

    tagHTTPREQUEST& request;
    platform::ProgressState& progress;
    // The status text from before the download; reportLocked puts it in front of the byte counts.
    QString prefix;
    std::mutex lock;
    QFile file;
    // Bytes written so far. In a single stream this is also the next write position; with several
    // segments it is only their sum, because the file may still have gaps.
    int64_t done = 0;
    int64_t total = 0;
    // Tells a local file error from a network error: the first ends the download, the second may
    // be tried again.
    bool writeFailed = false;
    // Set by segment threads without the lock, hence atomic; HttpDownload reads it to decide on
    // the fallback to one stream.
    std::atomic<bool> rangeRefused{false};
    std::atomic<bool> finalFailure{false};

    // Writes at a position (the caller holds the lock) and reports it.
    bool writeAt(int64_t position, const char* data, int64_t length)
    {
        // The threads share one file position, so each write must seek first, and seek and write
        // must stay under the same lock.
        if (!file.seek(position) || file.write(data, length) != length) {
            writeFailed = true;
            return false;
        }
        done += length;
        reportLocked();
        return true;
    }
    // The caller must hold the lock, since the counters are read here. With 2048 of 10240 bytes
    // done the status reads "(2K/10K)......" after the prefix.
    void reportLocked()
    {
        progress.bytesDone = done;
        progress.bytesTotal = total;
        progress.SetStatus(QStringLiteral("%1(%2K/%3K)......").arg(prefix).arg(done / 1024).arg(total / 1024));
        // Without this test a total of 0 would divide by zero; min keeps the position from passing
        // its maximum.
        if (total > 0)
            progress.SetPosition(
                static_cast<int>(std::min(done, total) * platform::ProgressState::kMaxPosition / total));
    }
};

namespace {

// Tested before each receive, so the head can exceed it by at most one block before reading is
// given up.
constexpr size_t kMaxHead = 64 * 1024;
// 405504 bytes (396 KB). A segment gathers this much before it writes, so the threads take the
// shared lock less often.
constexpr size_t kSegmentFlush = 0x63000;
constexpr size_t kReceiveBlock = 64 * 1024;

// Retry is for trouble that may pass, Final for failures that another try would not cure, and
// Stopped for a cleared keepGoing flag.
enum class Outcome { Done, Retry, Final, Stopped };

// The value -1 means that the field was missing or had no number. A status of 0 means that no
// three-digit code was found, which statusOutcome turns into Final.
struct ResponseHead {
    int status = 0;
    int64_t contentLength = -1;
    bool chunked = false;
    int64_t rangeStart = -1;
};

// The field is given in lower case with its leading line break, so it matches only at the start of
// a header line. At most 18 digits are read, which keeps the value within 64 bits.
int64_t numberAfter(const std::string& head, const char* field)
{
    const size_t at = head.find(field);
    if (at == std::string::npos)
        return -1;
    size_t i = at + std::char_traits<char>::length(field);
    while (i < head.size() && head[i] == ' ')
        ++i;
    int64_t value = 0;
    const size_t start = i;
    for (; i < head.size() && head[i] >= '0' && head[i] <= '9' && i - start < 18; ++i)
        value = value * 10 + (head[i] - '0');
    return i > start ? value : -1;
}

ResponseHead parseHead(const std::string& lowered)
{
    ResponseHead head;
    const size_t blank = lowered.find(' ');
    if (blank != std::string::npos) {
        int status = 0;
        size_t i = blank + 1;
        for (; i < lowered.size() && i < blank + 4 && lowered[i] >= '0' && lowered[i] <= '9'; ++i)
            status = status * 10 + (lowered[i] - '0');
        // In "http/1.1 206 partial" the blank is at 8 and the digits fill 9 to 11, so i ends at 12
        // and the status is 206; a shorter number is not accepted.
        if (i == blank + 4)
            head.status = status;
    }
    head.contentLength = numberAfter(lowered, "\r\ncontent-length:");
    const size_t te = lowered.find("\r\ntransfer-encoding:");
    if (te != std::string::npos) {
        // The search is limited to this one header line, so the word "chunked" in another field
        // does not count.
        const size_t end = lowered.find("\r\n", te + 2);
        head.chunked = lowered.substr(te, end - te).find("chunked") != std::string::npos;
    }
    // "bytes 100-199/500" gives 100, the start that downloadSegment compares with the one it asked
    // for.
    head.rangeStart = numberAfter(lowered, "\r\ncontent-range: bytes");
    return head;
}

// Receives the response head; the body bytes that came with it go to rest.
[[nodiscard]] bool readHead(platform::TcpSocket& socket, ResponseHead& head, std::string& rest, const std::atomic<bool>& keepGoing)
{
    std::string text;
    char block[4096];
    for (;;) {
        // Searched in the whole text each time, because the blank line that ends the head may be
        // split between two receives.
        const size_t end = text.find("\r\n\r\n");
        if (end != std::string::npos) {
            rest = text.substr(end + 4);
            // Keeps the line break of the last header line, so that parseHead finds an end for
            // that line too.
            std::string lowered = text.substr(0, end + 2);
            std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            head = parseHead(lowered);
            return true;
        }
        if (text.size() > kMaxHead || !keepGoing)
            return false;
        const long n = socket.Receive(block, sizeof block);
        if (n <= 0)
            return false;
        text.append(block, static_cast<size_t>(n));
    }
}

// extra must consist of complete header lines, each with its own line break, or be empty; the
// blank line that ends the head is added here.
[[nodiscard]] bool sendGet(platform::TcpSocket& socket, const tagHTTPSEGMENT& target, const std::string& extra)
{
    HttpUrlParts parts;
    if (!SplitHttpUrl(target.url, parts))
        return false;
    std::string request = "GET " + parts.path + " HTTP/1.1\r\nHost: " + parts.host;
    if (parts.port != 80)
        request += ":" + std::to_string(parts.port);
    request += "\r\n" + extra + "\r\n";
    return socket.SendAll(request);
}

// So 503 is tried again, while 404 and 302 end the download at once.
Outcome statusOutcome(int status)
{
    if (status >= 200 && status < 300)
        return Outcome::Done;
    // Server trouble may pass; anything else (a missing file, a refusal,
    // a redirect this client does not follow) will not.
    return status >= 500 ? Outcome::Retry : Outcome::Final;
}

void pause(const tagHTTPREQUEST& request)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(request.retryPauseMs));
}

// One ranged GET for the rest of the segment: Done when it is complete.
Outcome downloadSegment(tagHTTPSEGMENT& segment)
{
    HttpDownloadState& state = *segment.owner;
    platform::TcpSocket socket;
    if (HttpConnect(socket, segment, state.request.timeoutMs) != 0)
        return Outcome::Retry;
    // References into the segment, not copies: what an attempt has written moves the start, and
    // the next attempt by runSegment goes on from there.
    int64_t& p = segment.rangeStart;
    int64_t& r = segment.rangeLength;
    // The end of a range is inclusive: start 1000 and length 500 ask for bytes=1000-1499.
    if (!sendGet(socket, segment, "Range: bytes=" + std::to_string(p) + "-" + std::to_string(p + r - 1) + "\r\n"))
        return Outcome::Retry;
    ResponseHead head;
    std::string buffer;
    // readHead gives the same false for a network failure and for a stop, so the flag is looked at
    // again to tell them apart.
    if (!readHead(socket, head, buffer, state.progress.keepGoing))
        return state.progress.keepGoing ? Outcome::Retry : Outcome::Stopped;
    if (statusOutcome(head.status) != Outcome::Done)
        return statusOutcome(head.status);
    // A server that ignores the range sends the whole body: it must not be
    // written at this segment's place.
    if (head.status != 206 || head.rangeStart != p) {
        state.rangeRefused = true;
        return Outcome::Final;
    }
    // Room for an almost full buffer plus one more block, so the loop does not reallocate.
    buffer.reserve(kSegmentFlush + kReceiveBlock + 1);
    auto flush = [&] {
        // Surplus bytes are cut off here; written, they would spill into the range of the next
        // segment.
        const int64_t length = std::min<int64_t>(static_cast<int64_t>(buffer.size()), r);
        std::lock_guard guard(state.lock);
        if (!state.writeAt(p, buffer.data(), length))
            return false;
        // Moved only after a successful write. Start and length change by the same amount, so the
        // end of the range stays fixed.
        p += length;
        r -= length;
        buffer.clear();
        return true;
    };
    std::vector<char> block(kReceiveBlock);
    for (;;) {
        // Tested before the first receive, because a small body may have arrived whole together
        // with the head.
        if (buffer.size() >= kSegmentFlush || static_cast<int64_t>(buffer.size()) >= r) {
            if (!flush())
                return Outcome::Final;
            if (r == 0)
                return Outcome::Done;
        }
        // Bytes still in the buffer are dropped here, as a stopped download is not continued.
        if (!state.progress.keepGoing)
            return Outcome::Stopped;
        const long n = socket.Receive(block.data(), block.size());
        if (n <= 0) {
            // What came is kept: the next attempt asks for the rest only.
            if (!buffer.empty() && !flush())
                return Outcome::Final;
            return Outcome::Retry;
        }
        buffer.append(block.data(), static_cast<size_t>(n));
    }
}

// Runs one segment to its end; attempts that bring no byte are bounded.
Outcome runSegment(tagHTTPSEGMENT& segment)
{
    const tagHTTPREQUEST& request = segment.owner->request;
    int fruitless = 0;
    for (;;) {
        const int64_t before = segment.rangeLength;
        const Outcome outcome = downloadSegment(segment);
        if (outcome != Outcome::Retry)
            return outcome;
        if (!segment.owner->progress.keepGoing)
            return Outcome::Stopped;
        // Only attempts in a row without a written byte count. With maxAttempts at 3, the third
        // such attempt ends the segment, while a single flushed byte starts the count anew.
        fruitless = segment.rangeLength < before ? 0 : fruitless + 1;
        if (fruitless >= request.maxAttempts)
            return Outcome::Final;
        pause(request);
    }
}

Outcome downloadSegments(HttpDownloadState& state, int64_t bodyLength)
{
    const auto plan = PlanHttpSegments(bodyLength);
    // Sized once before the threads start: they hold references to its elements, so the vector
    // must not grow while they run.
    std::vector<tagHTTPSEGMENT> segments(plan.size());
    std::vector<Outcome> outcomes(plan.size(), Outcome::Retry);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < plan.size(); ++i) {
        CopyHttpRequestFields(segments[i], state.request);
        segments[i].rangeStart = plan[i].first;
        segments[i].rangeLength = plan[i].second;
        segments[i].owner = &state;
        // Each thread writes only its own element of outcomes, and these are read after the joins,
        // so no lock is needed.
        threads.emplace_back([&, i] { outcomes[i] = runSegment(segments[i]); });
    }
    for (std::thread& thread : threads)
        thread.join();
    if (std::all_of(outcomes.begin(), outcomes.end(), [](Outcome o) { return o == Outcome::Done; }))
        return Outcome::Done;
    if (std::any_of(outcomes.begin(), outcomes.end(), [](Outcome o) { return o == Outcome::Stopped; }))
        return Outcome::Stopped;
    // Retry is never returned from here. After a partial failure the file may have gaps, so
    // HttpDownload could not use done as the point to go on from.
    return Outcome::Final;
}

// One GET of the whole URL. allowSegments: a large body is fetched in
// ranged segments instead.
Outcome fetch(HttpDownloadState& state, bool allowSegments, bool& lengthKnown)
{
    tagHTTPSEGMENT target;
    CopyHttpRequestFields(target, state.request);
    platform::TcpSocket socket;
    if (HttpConnect(socket, target, state.request.timeoutMs) != 0 || !sendGet(socket, target, {}))
        return Outcome::Retry;
    ResponseHead head;
    std::string first;
    if (!readHead(socket, head, first, state.progress.keepGoing))
        return state.progress.keepGoing ? Outcome::Retry : Outcome::Stopped;
    if (statusOutcome(head.status) != Outcome::Done)
        return statusOutcome(head.status);
    // With chunked encoding a Content-Length field does not tell the size of the body, so it is
    // ignored.
    lengthKnown = !head.chunked && head.contentLength >= 0;
    {
        std::lock_guard guard(state.lock);
        // An unknown length starts as 1 and take raises it with the bytes that arrive, so total
        // never promises a rest that HttpDownload would try to continue.
        state.total = lengthKnown ? std::max<int64_t>(head.contentLength, 1) : 1;
        state.reportLocked();
    }
    if (lengthKnown && allowSegments && head.contentLength > kHttpSegmentThreshold) {
        // The body of this response is abandoned; the segments open connections of their own.
        socket.Close();
        return downloadSegments(state, head.contentLength);
    }
    HttpChunkedDecoder decoder;
    std::string decoded;
    auto take = [&](const char* data, size_t n) {
        const char* bytes = data;
        size_t length = n;
        if (head.chunked) {
            decoded.clear();
            if (!decoder.Feed(data, n, decoded))
                return false;
            bytes = decoded.data();
            length = decoded.size();
        } else if (lengthKnown) {
            // Cuts what comes after the announced length. With a length of 1000, 900 bytes done
            // and 300 received, 100 are written.
            length = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), head.contentLength - state.done));
        }
        std::lock_guard guard(state.lock);
        if (!lengthKnown)
            state.total = std::max<int64_t>(state.done + static_cast<int64_t>(length), 1);
        // This stream is written without gaps, so done is the position for the next bytes.
        return state.writeAt(state.done, bytes, static_cast<int64_t>(length));
    };
    // A body with neither length nor chunks is never complete by this test; it ends when the
    // server closes the connection.
    auto complete = [&] { return head.chunked ? decoder.Done() : lengthKnown && state.done >= head.contentLength; };
    // The body bytes that came with the head must be written before more are received, or the file
    // would lose its beginning.
    if (!first.empty() && !take(first.data(), first.size()))
        return state.writeFailed ? Outcome::Final : Outcome::Retry;
    std::vector<char> block(kReceiveBlock);
    while (!complete()) {
        if (!state.progress.keepGoing)
            return Outcome::Stopped;
        const long n = socket.Receive(block.data(), block.size());
        if (n < 0)
            return Outcome::Retry;
        if (n == 0)
            // The end of a body that has no length; else it broke off.
            return !head.chunked && !lengthKnown ? Outcome::Done : Outcome::Retry;
        if (!take(block.data(), static_cast<size_t>(n)))
            return state.writeFailed ? Outcome::Final : Outcome::Retry;
    }
    return Outcome::Done;
}

[[nodiscard]] bool isUsableFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

void InitHttpRequest(tagHTTPREQUEST& request)
{
    request = tagHTTPREQUEST{};
}

void InitHttpSegment(tagHTTPSEGMENT& segment)
{
    segment = tagHTTPSEGMENT{};
}

// Range and owner are not copied; the caller sets them before it runs the segment.
void CopyHttpRequestFields(tagHTTPSEGMENT& segment, const tagHTTPREQUEST& request)
{
    segment.proxyHost = request.proxyHost;
    segment.proxyPort = request.proxyPort;
    segment.proxyUser = request.proxyUser;
    segment.proxyPassword = request.proxyPassword;
    segment.host = request.host;
    segment.port = request.port;
    segment.url = request.url;
}

bool SplitHttpUrl(const std::string& url, HttpUrlParts& parts)
{
    // Blanks and control characters (CR, LF) never reach a request line.
    std::string text;
    for (char c : url)
        if (static_cast<unsigned char>(c) > 0x20 && c != 0x7F)
            text += c;
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos) {
        std::string name = text.substr(0, scheme);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name != "http")
            return false;
        text.erase(0, scheme + 3);
    }
    // A host without a path is fetched as its root, under the name "/"
    // (which only a given local path can take).
    size_t slash = text.find('/');
    const bool rootOnly = slash == std::string::npos;
    if (rootOnly) {
        slash = text.size();
        text += '/';
    }
    if (slash == 0)
        return false;
    std::string authority = text.substr(0, slash);
    parts.port = 80;
    const size_t colon = authority.find(':');
    if (colon != std::string::npos) {
        const std::string digits = authority.substr(colon + 1);
        // Five digits at most also keep stoi within its range; the value is checked below.
        if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            return false;
        parts.port = std::stoi(digits);
        authority.resize(colon);
        if (parts.port <= 0 || parts.port > 65535)
            return false;
    }
    // Login data in front of the host is not supported, so an '@' refuses the URL.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    parts.host = authority;
    parts.path = text.substr(slash);
    if (rootOnly) {
        parts.fileName = "/";
        return true;
    }
    // Query and fragment are cut before the last '/' is looked for, so a slash in them does not
    // change the name. A path that ends in '/' gives an empty name.
    std::string name = parts.path.substr(0, parts.path.find_first_of("?#"));
    parts.fileName = name.substr(name.rfind('/') + 1);
    return true;
}

// Returns pairs of start and length that cover the body without gap or overlap. Say the segment
// size were 100 and the most segments 4: 250 bytes give (0, 100) and (100, 150), while 1000 bytes
// would need 10 segments and get 4 of 250 instead. A threshold no smaller than the segment size
// keeps count at 1 or more.
std::vector<std::pair<int64_t, int64_t>> PlanHttpSegments(int64_t bodyLength)
{
    std::vector<std::pair<int64_t, int64_t>> plan;
    if (bodyLength <= kHttpSegmentThreshold) {
        plan.emplace_back(0, bodyLength);
        return plan;
    }
    int64_t count = bodyLength / kHttpSegmentSize;
    int64_t size = kHttpSegmentSize;
    if (count > kHttpMaxSegments) {
        count = kHttpMaxSegments;
        size = bodyLength / kHttpMaxSegments;
    }
    for (int64_t i = 0; i + 1 < count; ++i)
        plan.emplace_back(i * size, size);
    // The last segment also takes the remainder of the division.
    plan.emplace_back((count - 1) * size, bodyLength - (count - 1) * size);
    return plan;
}

// Returns 0 with a connected socket whose timeouts are set, otherwise -1. Through a proxy, a
// refusal and a broken connection both become -1.
int HttpConnect(platform::TcpSocket& socket, const tagHTTPSEGMENT& target, int timeoutMs)
{
    if (!target.proxyHost.empty())
        return HttpConnectViaProxy(target, socket, timeoutMs) == 0 ? 0 : -1;
    if (socket.Connect(target.host, target.port, timeoutMs) != platform::TcpSocket::ConnectResult::Ok ||
        !socket.SetReceiveTimeout(timeoutMs) || !socket.SetSendTimeout(timeoutMs)) {
        socket.Close();
        return -1;
    }
    return 0;
}

// Asks the proxy for a tunnel with CONNECT; after a 2xx answer the socket is used as if it led
// straight to the target. Returns 1 when the proxy answered with another status and -1 for other
// failures, with the socket closed in both cases.
int HttpConnectViaProxy(const tagHTTPSEGMENT& target, platform::TcpSocket& socket, int timeoutMs)
{
    // The target's name is resolved on this machine and the proxy is given the address, so a
    // failed lookup ends the attempt before any request is sent.
    const auto address = platform::TcpSocket::ResolveIPv4(target.host);
    if (!address ||
        socket.Connect(target.proxyHost, target.proxyPort, timeoutMs) != platform::TcpSocket::ConnectResult::Ok ||
        !socket.SetReceiveTimeout(timeoutMs) || !socket.SetSendTimeout(timeoutMs)) {
        socket.Close();
        return -1;
    }
    const std::string where = platform::TcpSocket::FormatIPv4(*address) + ":" + std::to_string(target.port);
    std::string request = "CONNECT " + where + " HTTP/1.1\r\nHost: " + where + "\r\n";
    if (!target.proxyUser.empty())
        request +=
            "Proxy-Authorization: Basic " + Base64EncodeBytes(target.proxyUser + ":" + target.proxyPassword) + "\r\n";
    request += "\r\n";
    ResponseHead head;
    std::string rest;
    // The stop flag is not passed to this function, so during this exchange only the size limit
    // and the socket's timeouts end the wait.
    const std::atomic<bool> always{true};
    if (!socket.SendAll(request) || !readHead(socket, head, rest, always)) {
        socket.Close();
        return -1;
    }
    if (head.status < 200 || head.status >= 300) {
        socket.Close();
        return 1;
    }
    return 0;
}

// Returns 0 when the file is complete, 1 when the download was stopped and -1 on failure. It does
// not delete an incomplete file; that is left to the caller.
int HttpDownload(tagHTTPREQUEST& request)
{
    HttpUrlParts parts;
    if (!SplitHttpUrl(request.url, parts))
        return -1;
    // Stored in the request because CopyHttpRequestFields takes the connection target from there.
    request.host = parts.host;
    request.port = parts.port;
    if (request.localPath.isEmpty()) {
        // The name comes from the server's URL: it may not leave the folder.
        const QString folder = platform::paths::PrivateTempDir();
        if (folder.isEmpty() || !isUsableFileName(parts.fileName))
            return -1;
        request.localPath = folder + '/' + QString::fromLocal8Bit(parts.fileName.c_str());
    }
    HttpDownloadState state(request, request.progress ? *request.progress : Env().m_progress);
    // Must be read before the first report, which overwrites the status text.
    state.prefix = state.progress.Status();
    state.file.setFileName(request.localPath);
    if (!state.file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    {
        std::lock_guard guard(state.lock);
        state.reportLocked();
    }

    bool allowSegments = true;
    int fruitless = 0;
    Outcome outcome = Outcome::Retry;
    while (state.progress.keepGoing) {
        const int64_t before = state.done;
        bool lengthKnown = false;
        // True only after a stream of known length broke off, when the file holds the first done
        // bytes without a gap. With 400 of 1000 bytes there, the segment starts at 400 and has
        // length 600.
        if (state.done > 0 && state.total > state.done) {
            // An earlier GET broke off: the rest in one ranged request.
            tagHTTPSEGMENT segment;
            CopyHttpRequestFields(segment, request);
            segment.rangeStart = state.done;
            segment.rangeLength = state.total - state.done;
            segment.owner = &state;
            outcome = runSegment(segment);
        } else {
            outcome = fetch(state, allowSegments, lengthKnown);
            if (outcome == Outcome::Retry && !lengthKnown && state.done > 0) {
                // A body without a length cannot be continued: start again.
                std::lock_guard guard(state.lock);
                state.done = 0;
                state.file.resize(0);
            }
        }
        // allowSegments limits this fallback to one time: if ranges are refused again later, the
        // download ends as failed.
        if (outcome == Outcome::Final && state.rangeRefused && allowSegments && !state.writeFailed) {
            // Ranges are not served: the whole body in one stream.
            allowSegments = false;
            state.rangeRefused = false;
            std::lock_guard guard(state.lock);
            // Segments may have written anywhere in the file, so both the count and the file go
            // back to zero.
            state.done = 0;
            state.file.resize(0);
            continue;
        }
        if (outcome != Outcome::Retry)
            break;
        // A body without a length was set back to 0 above, so its broken attempts count as
        // fruitless although bytes came; this bounds them too.
        fruitless = state.done > before ? 0 : fruitless + 1;
        if (fruitless >= request.maxAttempts) {
            outcome = Outcome::Final;
            break;
        }
        pause(request);
    }
    // Buffered bytes can still fail to reach the disk, so a complete download counts only when
    // this flush succeeds.
    const bool flushed = state.file.flush();
    state.file.close();
    if (outcome == Outcome::Done && flushed)
        return 0;
    // If keepGoing was already false on entry, the loop never ran and the result is 1 as well.
    return outcome == Outcome::Stopped || !state.progress.keepGoing ? 1 : -1;
}
