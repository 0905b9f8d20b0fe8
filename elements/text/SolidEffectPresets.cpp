/*
 * Holds the table of named X, Y, Z angle sets and looks one up by index, with preset 1 as the
 * fallback.
 */
#include "elements/text/SolidEffectPresets.h"

const std::array<SolidEffectPreset, 11>& SolidEffectPresets()
{
    static const std::array<SolidEffectPreset, 11> presets = {{
        {"平面内图像", {0, 0, 0}},
        {"等轴左下", {35.0, 45.0, 0}},
        {"等轴右上", {35.0, 315.0, 0}},
        {"等长顶部朝上", {324.6, 314.7, 60.2}},
        {"等长底部朝下", {35.4, 314.7, 299.8}},
        {"离轴1左", {18.0, 64.0, 0}},
        {"离轴1右", {18.0, 334.0, 0}},
        {"离轴1上", {301.3, 306.5, 57.6}},
        {"离轴2左", {18.0, 26.0, 0}},
        {"离轴2右", {18.0, 296.0, 0}},
        {"离轴2上", {301.3, 53.5, 302.4}},
    }};
    return presets;
}

std::array<double, 3> ThreeDPreset(int index)
{
    const auto& presets = SolidEffectPresets();
    // The 10 is the last index of the 11 entries and must follow the array size; -1 or 11 gives
    // {35, 45, 0}.
    return presets[index >= 0 && index <= 10 ? std::size_t(index) : 1].angles;
}
