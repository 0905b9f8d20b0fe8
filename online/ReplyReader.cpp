/*
 * Cuts the byte stream of a control connection into single replies and checks their codes.
 * ReplyReader::Read collects received blocks in m_pending until CompleteReplyLength finds a whole
 * reply, removes just that reply and compares its code. What is left in the buffer is examined
 * before the socket at the next call, so Reset is needed before the reader serves a different
 * connection.
 */
#include "online/ReplyReader.h"

#include "platform/TcpSocket.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cctype>

size_t CompleteReplyLength(std::string_view text)
{
    const size_t firstEnd = text.find("\r\n");
    if (firstEnd == std::string_view::npos)
        return 0;
    if (text.size() < 4 || text[3] != '-')
        return firstEnd + 2;
    const std::string_view code = text.substr(0, 3);
    size_t lineStart = firstEnd + 2;
    for (;;) {
        const size_t lineEnd = text.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            return 0;
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // For "220-a", CR LF, "220 b", CR LF the first line ends at 5, the second starts at 7 and
        // ends at 12, and the result is 14. Lines in between may hold any text, even "220-" again.
        if (line.size() >= 4 && line.substr(0, 3) == code && line[3] == ' ')
            return lineEnd + 2;
        lineStart = lineEnd + 2;
    }
}

int ReplyCode(std::string_view reply)
{
    int code = 0;
    // Stopping after nine digits keeps the value within an int.
    for (size_t i = 0; i < reply.size() && i < 9 && std::isdigit(static_cast<unsigned char>(reply[i])); ++i)
        code = code * 10 + (reply[i] - '0');
    return code;
}

ReplyLimits ReplyLimits::ForTimeout(int timeoutMs, const std::atomic<bool>* keepGoing,
                                    const std::atomic<bool>* running)
{
    return {timeoutMs, timeoutMs * 4, keepGoing, running};
}

int ReplyReader::Read(platform::TcpSocket& socket, int expectedCode, std::string* reply, const ReplyLimits& limits)
{
    // Cancel is looked at this often while the server is silent.
    constexpr qint64 kCancelCheckMs = 100;
    char block[4096];
    size_t length = CompleteReplyLength(m_pending);
    QElapsedTimer total;
    total.start();
    qint64 lastByte = 0;
    while (length == 0) {
        if (m_pending.size() > kMaxReply)
            return -1;
        if (limits.Cancelled())
            return -1;
        const qint64 now = total.elapsed();
        // Whichever bound runs out first counts. With the default limits, 110000 ms elapsed and
        // the last byte at 100000, 10000 ms remain of the total and 20000 of the silence, so left
        // is 10000.
        const qint64 left = std::min<qint64>(limits.totalMs - now, limits.silenceMs - (now - lastByte));
        if (left <= 0)
            return -1;
        // A slice that ends without data goes round the loop again, where Cancel and both bounds
        // are tested anew.
        if (!socket.WaitReadable(static_cast<int>(std::min(left, kCancelCheckMs))))
            continue;
        const long n = socket.Receive(block, sizeof block);
        if (n <= 0)
            return -1;
        lastByte = total.elapsed();
        m_pending.append(block, static_cast<size_t>(n));
        length = CompleteReplyLength(m_pending);
    }
    const std::string text = m_pending.substr(0, length);
    m_pending.erase(0, length);
    if (reply)
        *reply = text;
    return ReplyCode(text) == expectedCode ? 0 : 1;
}
