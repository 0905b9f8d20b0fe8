#pragma once

#include <cstdint>

// One wrapped sub-line of an art-font line.
struct tagSUBLINEINFO {
    int32_t line = 0;    // index of the text line
    int32_t subLine = 0; // number within the line, from 0
    int32_t end = 0;     // byte where the next sub-line starts; the line's length for the last
    float width = 0;     // advances of its characters, spacing included
    float height = 0;    // line height with the line spacing (tight for the text's last line)
};
