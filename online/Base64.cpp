/*
 * Turns bytes into Base64 text, three bytes into four characters. Base64EncodeBytes does the
 * encoding, and the other two functions prepare its input or fold its result.
 */
#include "online/Base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string Base64EncodeBytes(std::string_view data)
{
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes form 24 bits, read as four groups of six: "Man" is 0x4D616E, the groups are
        // 19, 22, 5 and 46, and the text is "TWFu".
        const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = data.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero bits and their characters become "=": a lone "M" gives the
        // groups 19 and 16, so "TQ==".
        const unsigned v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64EncodeString(const char* text)
{
    // A null pointer gives an empty text.
    return text ? Base64EncodeBytes(std::string_view(text, std::strlen(text))) : std::string();
}

std::string Base64EncodeLines(std::string_view data, int lineLength)
{
    const std::string line = Base64EncodeBytes(data);
    // Without a usable length the text stays one line; the loop below could not move forward with
    // 0.
    if (lineLength <= 0)
        return line + "\r\n";
    std::string out;
    out.reserve(line.size() + line.size() / static_cast<size_t>(lineLength) * 2 + 2);
    for (size_t at = 0; at < line.size(); at += static_cast<size_t>(lineLength)) {
        out.append(line, at, static_cast<size_t>(lineLength));
        out += "\r\n";
    }
    return out;
}
