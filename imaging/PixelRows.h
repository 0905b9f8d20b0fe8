#pragma once

#include <cstdint>

// Per-pixel passes over rows of 32-bit pixels shared by the effects and the
// row stretcher, each with Qt's rounding where Qt's drawing is the model.

// Each pixel's alpha is capped by the grey level (r + g + b) / 3 of the
// opaque mask pixel beside it.
void CapAlphaByGreyRow(uint32_t* line, const uint32_t* grey, int count);

// The plain pixels premultiplied into to, as Qt converts them.
void PremultiplyRow(const uint32_t* from, uint32_t* to, int count);

// Premultiplies each plain pixel of the row as Qt converts it, then puts the
// premultiplied pixel of over on it (source over, Qt's rounding). True when
// every pixel comes out opaque: the premultiplied row is then the plain one.
[[nodiscard]] bool PremultiplyAndDrawOverRow(uint32_t* line, const uint32_t* over, int count);

// Puts each premultiplied pixel of over on the premultiplied pixel of the
// row (source over, Qt's rounding).
void SourceOverRow(uint32_t* line, const uint32_t* over, int count);
