// Compares the built-in lunar year table with the calendar computed from new
// moons and solar terms, year by year in the table's packed form, and lists
// the events that fall close to midnight. Usage:
//   lunarmonths [--beijing-mean-before-1929] [--near MINUTES]
// 1914 differs by design: its tenth month's new moon falls at 00:01 UTC+8
// (23:47 the day before in the Beijing time of the day), and the table keeps
// the earlier day.
#include "LunarMonths.h"

#include "elements/composite/LunarYearTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    lunarmonths::Options options;
    double near = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--beijing-mean-before-1929") == 0) {
            options.beijingMeanBefore1929 = true;
        } else if (std::strcmp(argv[i], "--near") == 0 && i + 1 < argc) {
            near = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--beijing-mean-before-1929] [--near MINUTES]\n", argv[0]);
            return 2;
        }
    }
    if (near > 0) {
        for (const std::string& line : lunarmonths::NearMidnightEvents(near, options))
            std::printf("%s\n", line.c_str());
    }
    const auto computed = lunarmonths::ComputeYearEntries(LunarYearFirst, LunarYearCount, options);
    int differences = 0;
    for (int i = 0; i < LunarYearCount; ++i) {
        const uint32_t table = LunarYearTable[i];
        // Bits 12-15 other than 1 all mean a 29-day leap month.
        const uint32_t normal = (table & ~0xF000u) | (((table >> 12) & 0xF) == 1 ? 0x1000u : 0u);
        if (normal != computed[i]) {
            std::printf("%d: table %08X computed %08X\n", LunarYearFirst + i, table, computed[i]);
            ++differences;
        }
    }
    std::printf("%d years differ\n", differences);
    return differences ? 1 : 0;
}
