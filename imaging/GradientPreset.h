#pragma once

#include <cstdint>
#include <vector>

// The colour stops of one preset gradient: ARGB colours and positions in
// 0..1, always of equal length.
struct GradientPreset {
    std::vector<uint32_t> colors;
    std::vector<float> positions;
};
