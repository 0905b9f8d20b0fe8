#pragma once

#include <array>
#include <bit>
#include <cstdint>

// The caret record of in-place typing (14 four-byte words). The canvas keeps
// it as words in its page record; art fonts, calendar cells and balloon
// texts fill it.
struct tagCARETINFO {
    static constexpr int32_t kByPoint = 1;    // find the caret at the hit point
    static constexpr int32_t kByPosition = 2; // place it at (line, character)

    int32_t character = 0;    // byte index in the line (first byte of a character)
    int32_t line = 0;         // -1 while a search by point has found nothing
    int32_t reserved = 0;     // copied, never read
    float hitX = 0, hitY = 0; // page units
    float topX = 0, topY = 0; // caret ends, in the element's unturned frame
    float bottomX = 0, bottomY = 0;
    float penX = 0, penY = 0; // cell of the caret's character, layout units
    int32_t advance = 0;
    int32_t mode = kByPoint;
    int32_t found = 0;

    using Words = std::array<int32_t, 14>;
    static tagCARETINFO FromWords(const Words& words) { return std::bit_cast<tagCARETINFO>(words); }
    Words ToWords() const { return std::bit_cast<Words>(*this); }
};
static_assert(sizeof(tagCARETINFO) == 14 * 4, "the caret record is 14 words");

inline void CopyCaretInfo(tagCARETINFO& destination, const tagCARETINFO& source)
{
    destination = source;
}
