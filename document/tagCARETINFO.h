#pragma once

#include <array>
#include <cstdint>

// The caret record of in-place text editing, fourteen words as the canvas
// keeps them: line, character, hit point x and y, caret top x and y, caret
// bottom x and y, two offsets, sub-line, mode, a spare word, found flag.
struct tagCARETINFO {
    static constexpr int kLine = 0;
    static constexpr int kCharacter = 1;
    static constexpr int kMode = 11;
    static constexpr int kFound = 13;
    std::array<int32_t, 14> words{};
};
