#pragma once

#include <cstdint>

// A colour reference: red in the low byte, then green, then blue.
using COLORREF = uint32_t;

constexpr COLORREF MakeColorRef(uint8_t r, uint8_t g, uint8_t b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
// From the 0xRRGGBB form that palettes are written in.
constexpr COLORREF ColorRefFromRgb(uint32_t rgb)
{
    return MakeColorRef(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}
constexpr uint8_t RedOf(COLORREF c) { return uint8_t(c); }
constexpr uint8_t GreenOf(COLORREF c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(COLORREF c) { return uint8_t(c >> 16); }
// The ARGB value a renderer uses for a colour reference.
constexpr uint32_t ColorRefToArgb(COLORREF c, uint8_t alpha = 0xFF)
{
    return (uint32_t(alpha) << 24) | (uint32_t(RedOf(c)) << 16) | (uint32_t(GreenOf(c)) << 8) | BlueOf(c);
}

// Hue in degrees (-1 when undefined), saturation and lightness in 0..1.
void RgbToHsl(COLORREF color, double& hue, double& saturation, double& lightness);
COLORREF HslToRgb(double hue, double saturation, double lightness);
double HueToComponent(double m1, double m2, double hue);
