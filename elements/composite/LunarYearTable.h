#pragma once

#include <cstdint>

// Packed lunar years from LunarYearFirst, one entry a year:
//   bits 0-7   Gregorian date of the lunar new year, month * 100 + day
//   bits 8-11  number of the leap month, 0 for none
//   bits 12-15 1 when the leap month has 30 days (else 29)
//   bits 16-27 bit 28 - m set when regular month m has 30 days (else 29)
constexpr int LunarYearFirst = 1899;
constexpr int LunarYearCount = 202;

extern const uint32_t LunarYearTable[LunarYearCount];
