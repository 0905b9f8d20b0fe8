#pragma once

#include "imaging/ColorHelpers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CFontstyle;

namespace platform {
class ArchiveReader;
class ArchiveWriter;
} // namespace platform

// The calendar parameter block: the date the next calendar shows, and the
// layout, name styles, fonts, colours, area fills and change flags from which
// a calendar builds its cells. Face names and the month affixes are GBK.
// The three area styles belong to the block.
struct tagCALENDARPARAM {
    static constexpr int kChangeFlagCount = 33;

    // The defaults without area styles (ResetToDefaults adds them).
    tagCALENDARPARAM();
    ~tagCALENDARPARAM();
    // Copies go through CopyTo/CopyFrom, field by field: the block owns styles.
    tagCALENDARPARAM(const tagCALENDARPARAM&) = delete;
    tagCALENDARPARAM& operator=(const tagCALENDARPARAM&) = delete;

    // Everything but the date to the defaults, new default area styles, and
    // every change flag set.
    void ResetToDefaults();
    // month and year from the local date (both 0 when it cannot be read).
    void SetDateFromLocalTime();

    // Every field into target; target's area styles are replaced by clones.
    void CopyTo(tagCALENDARPARAM& target) const;
    // Every field from source; source's area styles are copied into this
    // block's own style objects, which stay the same objects.
    void CopyFrom(const tagCALENDARPARAM& source);

    // The stored fields (everything but the date and the flags) in the order
    // of "calparam.env". Reading throws ArchiveError on damaged input.
    void WriteStored(platform::ArchiveWriter& ar) const;
    void ReadStored(platform::ArchiveReader& ar);
    // Puts fields that are out of their range (and would index tables or size
    // cells with nonsense) back to their defaults.
    void RepairOutOfRange();

    int32_t month = 0;
    int32_t year = 0;
    float titleRowHeight;
    float weekdayRowHeight;
    float dayRowHeight;
    float dayCellWidth;
    int32_t showLunar;
    int32_t weeksPerRow;      // 1, 2, 3 weeks side by side; 4 the month in one row
    int32_t sixthWeekMode;    // 0 fold into week 5, 1 onto week 1, 2 a sixth row
    int32_t monthNameStyle;   // 0..5
    int32_t weekdayNameStyle; // 0..4
    int32_t titleAlign;       // mod 3 horizontal, div 3 vertical
    int32_t dayNumberAlign;   // 0 left, 1 centre, 2 right
    int32_t lunarAlign;
    int32_t dayVerticalAlign; // 0 top, 1 middle, 2 bottom
    int32_t gridStyle;        // 0..4
    int32_t gridWidth;
    COLORREF gridColor;
    // Fills of the title strip, the weekday strip and the day area.
    std::array<std::unique_ptr<CFontstyle>, 3> areaStyle;
    COLORREF sundayColor;
    COLORREF saturdayColor;
    COLORREF festivalColor;
    COLORREF titleColor;
    COLORREF weekdayColor;
    COLORREF dayColor;
    std::string titleFont;
    std::string weekdayFont;
    std::string dayFont;
    int32_t titleSize;
    int32_t weekdaySize;
    int32_t daySize;
    std::string titleSecondFont;
    std::string lunarFont;
    int32_t titleSecondSize;
    int32_t lunarSize;
    // Title, weekday headers, day numbers, lunar labels.
    std::array<int32_t, 4> bold{};
    std::array<int32_t, 4> italic{};
    int32_t lunarOnNewLine;
    int32_t horizontal;      // 0: vertical calendar
    std::string monthPrefix; // '#' stands for a space
    std::string monthSuffix;
    int32_t arrangeLeft; // columns run right to left
    int32_t verticalMonthLetters;
    std::array<int32_t, kChangeFlagCount> changed{};

private:
    void setDefaultValues();
};
