#pragma once

#include <vector>

// The preset lists of the spacing dialog. The last entry of each list stands
// for a typed value.
struct SpacingPreset {
    const char* text; // UTF-8
    int value;        // percent; -1 for the typed value
};

namespace spacing {

const std::vector<SpacingPreset>& CharacterSpacing();
const std::vector<SpacingPreset>& LineSpacing();
// Side and top gaps.
const std::vector<SpacingPreset>& Gaps();

// The preset whose value is the value, else the typed entry (the last).
int PresetIndex(const std::vector<SpacingPreset>& list, int value);

// Ranges the dialog accepts.
constexpr int kSpacingMin = -1000, kSpacingMax = 1000;
constexpr int kGapMin = 10, kGapMax = 500;

} // namespace spacing
