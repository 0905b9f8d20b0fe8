#pragma once

#include <array>

// The 3-D effect presets: index 0 flat, 1 to 10 the parallel turns.
struct SolidEffectPreset {
    const char* name;             // UTF-8
    std::array<double, 3> angles; // X, Y, Z in degrees
};
const std::array<SolidEffectPreset, 11>& SolidEffectPresets();

// The three 3-D angles of a preset; any other index takes preset 1.
std::array<double, 3> ThreeDPreset(int index);
