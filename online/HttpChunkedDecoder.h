#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes a body sent with "Transfer-Encoding: chunked", fed in any pieces.
class HttpChunkedDecoder {
public:
    // Appends the body bytes of data to body; false when the encoding is
    // broken (the decoder then stays failed).
    [[nodiscard]] bool Feed(const char* data, size_t length, std::string& body);
    // The last chunk and the trailer have arrived.
    [[nodiscard]] bool Done() const { return m_state == State::Done; }
    [[nodiscard]] bool Failed() const { return m_state == State::Failed; }

private:
    enum class State { Size, Data, DataEnd, Trailer, Done, Failed };
    [[nodiscard]] bool endSizeLine();
    State m_state = State::Size;
    std::string m_line;
    uint64_t m_remaining = 0;
};
