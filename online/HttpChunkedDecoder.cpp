/*
 * Turns a chunked HTTP body back into plain bytes with a state machine that can pause and go on at
 * any byte. Feed passes through Size, Data and DataEnd for each chunk, and a chunk of size 0 leads
 * to Trailer and then Done. The unfinished line and the count of bytes still due live between
 * calls, so one decoder serves one body.
 */
#include "online/HttpChunkedDecoder.h"

namespace {

constexpr size_t kMaxLine = 1024;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool HttpChunkedDecoder::endSizeLine()
{
    uint64_t size = 0;
    size_t i = 0;
    for (; i < m_line.size() && hexValue(m_line[i]) >= 0; ++i) {
        // Tested before each further digit, so size stays below 2^60 and cannot overflow. The line
        // "1a;x" gives 1 * 16 + 10 = 26.
        if (size >> 56)
            return false;
        size = size * 16 + static_cast<uint64_t>(hexValue(m_line[i]));
    }
    // Extensions after ';' are ignored; anything else is broken.
    if (i == 0 || (i < m_line.size() && m_line[i] != ';' && m_line[i] != ' ' && m_line[i] != '\t'))
        return false;
    m_line.clear();
    m_remaining = size;
    m_state = size == 0 ? State::Trailer : State::Data;
    return true;
}

bool HttpChunkedDecoder::Feed(const char* data, size_t length, std::string& body)
{
    size_t at = 0;
    while (at < length && m_state != State::Done && m_state != State::Failed) {
        switch (m_state) {
        case State::Size:
        case State::DataEnd:
        case State::Trailer: {
            const char c = data[at++];
            if (c != '\n') {
                // m_line keeps the part of a line received so far, also across calls; the limit
                // stops a line that never ends.
                m_line += c;
                if (m_line.size() > kMaxLine)
                    m_state = State::Failed;
                break;
            }
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            if (m_state == State::Size) {
                if (!endSizeLine())
                    m_state = State::Failed;
            } else if (m_state == State::DataEnd) {
                // Only a line end may follow a chunk's data; anything else means that size and
                // data do not agree.
                m_state = m_line.empty() ? State::Size : State::Failed;
                m_line.clear();
            } else {
                if (m_line.empty())
                    m_state = State::Done;
                m_line.clear();
            }
            break;
        }
        case State::Data: {
            // With 26 bytes due and 10 at hand, 10 are taken and 16 stay due for the next call.
            const size_t take = static_cast<size_t>(std::min<uint64_t>(m_remaining, length - at));
            body.append(data + at, take);
            at += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = State::DataEnd;
            break;
        }
        case State::Done:
        case State::Failed:
            break;
        }
    }
    return m_state != State::Failed;
}
