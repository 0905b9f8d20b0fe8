#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {
class TcpSocket;
}

// Length of the first complete reply of an FTP or SMTP control connection
// at the start of text, 0 while it is incomplete. A reply is complete at
// the CR LF of a line that begins with the three-digit code and a blank
// (or at the end of its only line); a text shorter than a code still ends
// at its CR LF.
size_t CompleteReplyLength(std::string_view text);
[[nodiscard]] inline bool IsReplyComplete(std::string_view text)
{
    return CompleteReplyLength(text) > 0;
}
// The number the reply begins with, 0 when it begins with no digit.
int ReplyCode(std::string_view reply);

// How long one reply may take. A server that sends a byte now and then
// would hold a time-out between bytes for ever: the whole reply is bounded
// too, and Cancel is seen while waiting.
struct ReplyLimits {
    int silenceMs = 30000;                     // between bytes
    int totalMs = 120000;                      // for the whole reply
    // Cancel: the wait ends when keepGoing is cleared while running is set
    // (a transfer's progress fields; either may be absent).
    const std::atomic<bool>* keepGoing = nullptr;
    const std::atomic<bool>* running = nullptr;
    // The usual bounds for a connection whose waits are timeoutMs each.
    static ReplyLimits ForTimeout(int timeoutMs, const std::atomic<bool>* keepGoing = nullptr,
                                  const std::atomic<bool>* running = nullptr);
    [[nodiscard]] bool Cancelled() const { return keepGoing && !keepGoing->load() && (!running || running->load()); }
};

// Reads one reply at a time from a control connection. Bytes that came
// behind a reply (two replies in one packet) are kept for the next read.
class ReplyReader {
public:
    static constexpr size_t kMaxReply = 64 * 1024;

    // 0 when the reply carries the expected code, 1 when another, -1 when
    // the connection failed, closed, timed out, was cancelled or sent an
    // oversized reply.
    int Read(platform::TcpSocket& socket, int expectedCode, std::string* reply = nullptr,
             const ReplyLimits& limits = {});
    // Whether a whole reply already waits in the buffer.
    [[nodiscard]] bool HasPendingReply() const { return IsReplyComplete(m_pending); }
    void Reset() { m_pending.clear(); }

private:
    std::string m_pending;
};
