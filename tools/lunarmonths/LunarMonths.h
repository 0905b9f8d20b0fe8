#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Chinese lunar calendar computed from new moons and solar terms, in
// the packed form of the program's lunar year table. Months begin on the
// day (China time) of the new moon; the month holding the winter solstice
// is the eleventh; in a year of thirteen months between two eleventh months
// the first month without a principal term is the leap month.
namespace lunarmonths {

struct Options {
    // Beijing local mean time (UTC+7:45:40) before 1929 instead of UTC+8.
    bool beijingMeanBefore1929 = false;
};

// Packed entries (new year as month * 100 + day, leap month, leap length,
// month lengths) for count lunar years from firstYear (1899..2100 at most).
std::vector<uint32_t> ComputeYearEntries(int firstYear, int count, const Options& options = {});

// New moons and principal terms of 1898..2101 that lie closer than the
// given minutes to midnight, China time, one line each.
std::vector<std::string> NearMidnightEvents(double minutes, const Options& options = {});

} // namespace lunarmonths
