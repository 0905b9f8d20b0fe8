/*
 * Splits text into lines at CR LF, with characters or line order reversed on request, and joins
 * lines again. A byte with its high bit set starts a two-byte character. Reversal and the end-byte
 * test both walk from the start by that rule.
 */
#include "document/TextHelpers.h"

namespace {

bool isLeadByte(char c)
{
    return (static_cast<unsigned char>(c) & 0x80) != 0;
}

std::string reverseCharacters(const std::string& line)
{
    // Pairs move whole: bytes 41 B0 A1 become B0 A1 41. A lead byte ending the line counts alone.
    std::vector<std::string> chars;
    for (size_t i = 0; i < line.size();) {
        const size_t n = isLeadByte(line[i]) && i + 1 < line.size() ? 2 : 1;
        chars.push_back(line.substr(i, n));
        i += n;
    }
    std::string out;
    out.reserve(line.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it)
        out += *it;
    return out;
}

} // namespace

void SplitTextLines(const std::string& text, int mode, std::vector<std::string>& lines)
{
    lines.clear();
    const bool reverseChars = (mode & 1) != 0;
    // Mode 1 reverses characters, 2 lines, 3 both.
    const bool reverseLines = mode >= 2 || mode <= -2;
    size_t start = 0;
    for (;;) {
        // Empty text gives one empty line, as does the end after a final CR LF.
        const size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (reverseChars)
            line = reverseCharacters(line);
        if (reverseLines)
            lines.insert(lines.begin(), std::move(line));
        else
            lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

std::string JoinTextLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

bool IsCharEndByte(const std::string& text, int index)
{
    if (index < 0 || size_t(index) >= text.size())
        return false;
    // A second byte may also have its high bit set, so only a scan from the start tells the halves
    // apart.
    size_t i = 0;
    for (;;) {
        const size_t end = isLeadByte(text[i]) ? i + 1 : i;
        if (size_t(index) <= end)
            return size_t(index) == end;
        i = end + 1;
    }
}
