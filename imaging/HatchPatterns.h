#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>

// The hatch fills of styles, by their stored numbers. Each is an 8 × 8 pixel
// pattern of foreground and background drawn by this program.
enum class HatchStyle : int {
    Horizontal = 0,
    Vertical = 1,
    ForwardDiagonal = 2,
    BackwardDiagonal = 3,
    LargeGrid = 4,
    DiagonalCross = 5,
    Percent05 = 6,
    Percent10 = 7,
    Percent20 = 8,
    Percent25 = 9,
    Percent30 = 10,
    Percent40 = 11,
    Percent50 = 12,
    Percent60 = 13,
    Percent70 = 14,
    Percent75 = 15,
    Percent80 = 16,
    Percent90 = 17,
    LightDownwardDiagonal = 18,
    LightUpwardDiagonal = 19,
    DarkDownwardDiagonal = 20,
    DarkUpwardDiagonal = 21,
    WideDownwardDiagonal = 22,
    WideUpwardDiagonal = 23,
    LightVertical = 24,
    LightHorizontal = 25,
    NarrowVertical = 26,
    NarrowHorizontal = 27,
    DarkVertical = 28,
    DarkHorizontal = 29,
    DashedDownwardDiagonal = 30,
    DashedUpwardDiagonal = 31,
    DashedHorizontal = 32,
    DashedVertical = 33,
    SmallConfetti = 34,
    LargeConfetti = 35,
    ZigZag = 36,
    Wave = 37,
    DiagonalBrick = 38,
    HorizontalBrick = 39,
    Weave = 40,
    Plaid = 41,
    Divot = 42,
    DottedGrid = 43,
    DottedDiamond = 44,
    Shingle = 45,
    Trellis = 46,
    Sphere = 47,
    SmallGrid = 48,
    SmallCheckerBoard = 49,
    LargeCheckerBoard = 50,
    OutlinedDiamond = 51,
    SolidDiamond = 52,
};

constexpr int kHatchStyleCount = 53;

// One row per byte, top row first; bit 7 is the leftmost pixel.
using HatchBits = std::array<uint8_t, 8>;

// The pattern of a hatch number; numbers outside 0..52 give the pattern of 0.
const HatchBits& HatchPattern(int style);

// The pattern as an 8 × 8 ARGB32 picture (not premultiplied).
QImage HatchPatternImage(int style, QColor foreground, QColor background);

// A tiling brush of the pattern.
QBrush CreateHatchBrush(int style, QColor foreground, QColor background);

// The name the pattern dialog shows for a hatch number (UTF-8), or an empty
// string for the numbers it does not offer.
const char* HatchStyleName(int style);
