/*
 * Manages the parameter block from which calendars are built: defaults, date, copying, storage and
 * repair. Construction fills the plain values but leaves the area styles null; ResetToDefaults and
 * ReadStored create them. CopyTo gives the target new style objects, while CopyFrom keeps those
 * the receiver already has. WriteStored and ReadStored must handle the same fields in the same
 * order, because the stored form carries no field names. ReadStored takes values as they come, and
 * RepairOutOfRange is the separate step that checks ranges.
 */
#include "document/CalendarParam.h"

#include "document/CFontstyle.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <cmath>
#include <ctime>

namespace {

// An area fill of the defaults: no fill, no line.
std::unique_ptr<CFontstyle> NewAreaStyle()
{
    auto style = std::make_unique<CFontstyle>();
    style->m_fillMode = CFontstyle::kNoFill;
    style->m_lineDash = CFontstyle::kNoLine;
    return style;
}

std::unique_ptr<CFontstyle> CloneStyle(const CFontstyle& style)
{
    return style.Clone();
}

// The finite test is there for infinity, which would pass the comparison; NaN fails both tests.
bool IsPositiveSize(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

} // namespace

tagCALENDARPARAM::tagCALENDARPARAM()
{
    // No area styles yet: a new style reads the environment, and this block
    // may be part of the environment being made. The reset adds them.
    setDefaultValues();
}

// Defined here, where CFontstyle is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the styles.
tagCALENDARPARAM::~tagCALENDARPARAM() = default;

void tagCALENDARPARAM::ResetToDefaults()
{
    setDefaultValues();
    // The old style objects are destroyed, so pointers to them held elsewhere become invalid.
    // CopyFrom is the way to change the styles without that.
    for (auto& style : areaStyle)
        style = NewAreaStyle();
}

// Leaves month, year and the area styles alone. The constructor relies on this, since it must not
// create styles.
void tagCALENDARPARAM::setDefaultValues()
{
    titleRowHeight = 40.0f;
    weekdayRowHeight = 30.0f;
    dayRowHeight = 40.0f;
    dayCellWidth = 40.0f;
    showLunar = 1;
    weeksPerRow = 1;
    sixthWeekMode = 0;
    monthNameStyle = 0;
    weekdayNameStyle = 0;
    // The middle of the 3 by 3 positions: 4 mod 3 is 1 and 4 div 3 is 1.
    titleAlign = 4;
    dayNumberAlign = 1;
    lunarAlign = 1;
    dayVerticalAlign = 1;
    gridStyle = 0;
    gridWidth = 1;
    gridColor = MakeColorRef(192, 192, 192);
    sundayColor = MakeColorRef(255, 0, 0);
    saturdayColor = MakeColorRef(255, 0, 0);
    festivalColor = MakeColorRef(255, 201, 14);
    titleColor = MakeColorRef(0, 0, 0);
    weekdayColor = MakeColorRef(0, 0, 0);
    dayColor = MakeColorRef(0, 0, 0);
    titleFont = "Arial";
    weekdayFont = "Arial";
    dayFont = "Arial";
    titleSize = 26;
    weekdaySize = 17;
    daySize = 22;
    // Face names are held as GBK, so the literal is converted; the plain ASCII names above have
    // the same bytes in both encodings.
    titleSecondFont = platform::Gbk("宋体");
    lunarFont = platform::Gbk("宋体");
    titleSecondSize = 20;
    lunarSize = 12;
    bold.fill(0);
    italic.fill(0);
    lunarOnNewLine = 1;
    horizontal = 1;
    monthPrefix.clear();
    monthSuffix.clear();
    arrangeLeft = 0;
    verticalMonthLetters = 0;
    // A new or reset block counts as changed throughout, so a build that goes by the flags leaves
    // nothing out.
    changed.fill(1);
}

void tagCALENDARPARAM::SetDateFromLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Both the clock and the conversion can fail. Zero is no valid month, so it marks the date as
    // unset and RepairOutOfRange will try again.
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) {
        month = 0;
        year = 0;
        return;
    }
    // tm counts months from 0 and years from 1900: tm_mon 0 with tm_year 100 gives month 1 of
    // 2000.
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
}

void tagCALENDARPARAM::CopyTo(tagCALENDARPARAM& target) const
{
    // Copying onto itself would swap the styles for clones and invalidate pointers to the present
    // ones.
    if (&target == this)
        return;
    target.month = month;
    target.year = year;
    target.titleRowHeight = titleRowHeight;
    target.weekdayRowHeight = weekdayRowHeight;
    target.dayRowHeight = dayRowHeight;
    target.dayCellWidth = dayCellWidth;
    target.showLunar = showLunar;
    target.weeksPerRow = weeksPerRow;
    target.sixthWeekMode = sixthWeekMode;
    target.monthNameStyle = monthNameStyle;
    target.weekdayNameStyle = weekdayNameStyle;
    target.titleAlign = titleAlign;
    target.dayNumberAlign = dayNumberAlign;
    target.lunarAlign = lunarAlign;
    target.dayVerticalAlign = dayVerticalAlign;
    target.gridStyle = gridStyle;
    target.gridWidth = gridWidth;
    target.gridColor = gridColor;
    // A null style is copied as null. Whatever style the target had in the slot is destroyed by
    // the assignment.
    for (size_t i = 0; i < areaStyle.size(); ++i)
        target.areaStyle[i] = areaStyle[i] ? CloneStyle(*areaStyle[i]) : nullptr;
    target.sundayColor = sundayColor;
    target.saturdayColor = saturdayColor;
    target.festivalColor = festivalColor;
    target.titleColor = titleColor;
    target.weekdayColor = weekdayColor;
    target.dayColor = dayColor;
    target.titleFont = titleFont;
    target.weekdayFont = weekdayFont;
    target.dayFont = dayFont;
    target.titleSize = titleSize;
    target.weekdaySize = weekdaySize;
    target.daySize = daySize;
    target.titleSecondFont = titleSecondFont;
    target.lunarFont = lunarFont;
    target.titleSecondSize = titleSecondSize;
    target.lunarSize = lunarSize;
    target.bold = bold;
    target.italic = italic;
    target.lunarOnNewLine = lunarOnNewLine;
    target.horizontal = horizontal;
    target.monthPrefix = monthPrefix;
    target.monthSuffix = monthSuffix;
    target.arrangeLeft = arrangeLeft;
    target.verticalMonthLetters = verticalMonthLetters;
    // Pending changes travel with the values, so the target is rebuilt for the same changes as
    // this block.
    target.changed = changed;
}

void tagCALENDARPARAM::CopyFrom(const tagCALENDARPARAM& source)
{
    if (&source == this)
        return;
    // Keep this block's style objects: others may point at them.
    std::array<std::unique_ptr<CFontstyle>, 3> own;
    // Moved out first, because CopyTo assigns to every slot and would destroy these objects.
    for (size_t i = 0; i < areaStyle.size(); ++i)
        own[i] = std::move(areaStyle[i]);
    // Each slot now holds a clone of the source's style, or null if the source has none.
    source.CopyTo(*this);
    for (size_t i = 0; i < areaStyle.size(); ++i) {
        // With no style in the source, this block's own style goes back unchanged. With no own
        // style, the clone made by CopyTo stays.
        if (!source.areaStyle[i] || !own[i]) {
            if (own[i] && !source.areaStyle[i])
                areaStyle[i] = std::move(own[i]);
            continue;
        }
        // With both present, the values go into the old object, which then takes its slot back and
        // drops the clone.
        own[i]->CopyFrom(*source.areaStyle[i]);
        areaStyle[i] = std::move(own[i]);
    }
}

void tagCALENDARPARAM::WriteStored(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(titleRowHeight);
    ar.WriteFloat(weekdayRowHeight);
    ar.WriteFloat(dayRowHeight);
    ar.WriteFloat(dayCellWidth);
    // The file has weeksPerRow before showLunar.
    ar.WriteI32(weeksPerRow);
    ar.WriteI32(showLunar);
    ar.WriteI32(sixthWeekMode);
    ar.WriteI32(monthNameStyle);
    ar.WriteI32(weekdayNameStyle);
    ar.WriteI32(titleAlign);
    ar.WriteI32(dayNumberAlign);
    ar.WriteI32(lunarAlign);
    ar.WriteI32(dayVerticalAlign);
    ar.WriteI32(gridStyle);
    ar.WriteI32(gridWidth);
    ar.WriteU32(gridColor);
    // The stored form groups by index: style, area colour, text colour, font and size for each i.
    // Sunday's colour thus sits beside the title strip's style only because of that order, not
    // because they are related.
    const COLORREF areaColor[3] = {sundayColor, saturdayColor, festivalColor};
    const COLORREF textColor[3] = {titleColor, weekdayColor, dayColor};
    const std::string* font[3] = {&titleFont, &weekdayFont, &dayFont};
    const int32_t size[3] = {titleSize, weekdaySize, daySize};
    for (int i = 0; i < 3; ++i) {
        // The reader expects three style records, so an empty slot is written as a default style.
        // The block itself keeps its null.
        const std::unique_ptr<CFontstyle> fallback = areaStyle[i] ? nullptr : NewAreaStyle();
        (areaStyle[i] ? *areaStyle[i] : *fallback).WriteRecord(ar);
        ar.WriteU32(areaColor[i]);
        ar.WriteU32(textColor[i]);
        ar.WriteString(*font[i]);
        ar.WriteI32(size[i]);
    }
    // Bold and italic alternate: bold[0], italic[0], bold[1] and so on, eight values in all.
    for (int i = 0; i < 4; ++i) {
        ar.WriteI32(bold[i]);
        ar.WriteI32(italic[i]);
    }
    ar.WriteString(titleSecondFont);
    ar.WriteString(lunarFont);
    ar.WriteI32(titleSecondSize);
    ar.WriteI32(lunarSize);
    ar.WriteI32(lunarOnNewLine);
    ar.WriteI32(horizontal);
    ar.WriteString(monthPrefix);
    ar.WriteString(monthSuffix);
    ar.WriteI32(arrangeLeft);
    ar.WriteI32(verticalMonthLetters);
}

// An error partway leaves the fields already read overwritten and the others as they were. The
// date and the change flags are not touched.
void tagCALENDARPARAM::ReadStored(platform::ArchiveReader& ar)
{
    titleRowHeight = ar.ReadFloat();
    weekdayRowHeight = ar.ReadFloat();
    dayRowHeight = ar.ReadFloat();
    dayCellWidth = ar.ReadFloat();
    weeksPerRow = ar.ReadI32();
    showLunar = ar.ReadI32();
    sixthWeekMode = ar.ReadI32();
    monthNameStyle = ar.ReadI32();
    weekdayNameStyle = ar.ReadI32();
    titleAlign = ar.ReadI32();
    dayNumberAlign = ar.ReadI32();
    lunarAlign = ar.ReadI32();
    dayVerticalAlign = ar.ReadI32();
    gridStyle = ar.ReadI32();
    gridWidth = ar.ReadI32();
    gridColor = ar.ReadU32();
    COLORREF* areaColor[3] = {&sundayColor, &saturdayColor, &festivalColor};
    COLORREF* textColor[3] = {&titleColor, &weekdayColor, &dayColor};
    std::string* font[3] = {&titleFont, &weekdayFont, &dayFont};
    int32_t* size[3] = {&titleSize, &weekdaySize, &daySize};
    for (int i = 0; i < 3; ++i) {
        // An existing style is read into in place, so pointers to it stay valid.
        if (!areaStyle[i])
            areaStyle[i] = NewAreaStyle();
        // The schema is the constant from the code; this function reads none from the stream.
        areaStyle[i]->ReadRecordChecked(ar, CFontstyle::kSchema);
        *areaColor[i] = ar.ReadU32();
        *textColor[i] = ar.ReadU32();
        *font[i] = ar.ReadString();
        *size[i] = ar.ReadI32();
    }
    for (int i = 0; i < 4; ++i) {
        bold[i] = ar.ReadI32();
        italic[i] = ar.ReadI32();
    }
    titleSecondFont = ar.ReadString();
    lunarFont = ar.ReadString();
    titleSecondSize = ar.ReadI32();
    lunarSize = ar.ReadI32();
    lunarOnNewLine = ar.ReadI32();
    horizontal = ar.ReadI32();
    monthPrefix = ar.ReadString();
    monthSuffix = ar.ReadString();
    arrangeLeft = ar.ReadI32();
    verticalMonthLetters = ar.ReadI32();
}

void tagCALENDARPARAM::RepairOutOfRange()
{
    // Taking the fallbacks from a fresh block keeps them equal to setDefaultValues, and its
    // constructor makes no styles.
    const tagCALENDARPARAM defaults;
    auto fixSize = [](float& v, float fallback) {
        if (!IsPositiveSize(v))
            v = fallback;
    };
    // Both limits are allowed values: weeksPerRow 4 stays, while 5 or 0 becomes 1.
    auto fixRange = [](int32_t& v, int lo, int hi, int32_t fallback) {
        if (v < lo || v > hi)
            v = fallback;
    };
    auto fixPositive = [](int32_t& v, int32_t fallback) {
        if (v <= 0)
            v = fallback;
    };
    fixSize(titleRowHeight, defaults.titleRowHeight);
    fixSize(weekdayRowHeight, defaults.weekdayRowHeight);
    fixSize(dayRowHeight, defaults.dayRowHeight);
    fixSize(dayCellWidth, defaults.dayCellWidth);
    fixRange(weeksPerRow, 1, 4, defaults.weeksPerRow);
    fixRange(sixthWeekMode, 0, 2, defaults.sixthWeekMode);
    fixRange(monthNameStyle, 0, 5, defaults.monthNameStyle);
    fixRange(weekdayNameStyle, 0, 4, defaults.weekdayNameStyle);
    fixRange(titleAlign, 0, 8, defaults.titleAlign);
    fixRange(dayNumberAlign, 0, 2, defaults.dayNumberAlign);
    fixRange(lunarAlign, 0, 2, defaults.lunarAlign);
    fixRange(dayVerticalAlign, 0, 2, defaults.dayVerticalAlign);
    fixRange(gridStyle, 0, 4, defaults.gridStyle);
    // Zero is a permitted width, so fixPositive would be too strict here.
    if (gridWidth < 0)
        gridWidth = defaults.gridWidth;
    fixPositive(titleSize, defaults.titleSize);
    fixPositive(weekdaySize, defaults.weekdaySize);
    fixPositive(daySize, defaults.daySize);
    fixPositive(titleSecondSize, defaults.titleSecondSize);
    fixPositive(lunarSize, defaults.lunarSize);
    // A bad month replaces the year as well. If the local date cannot be read, both end up 0.
    if (month < 1 || month > 12)
        SetDateFromLocalTime();
}
