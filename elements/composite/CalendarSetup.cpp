/*
 * Turns the choices of a calendar setup dialog into edits of the environment's one calendar block,
 * each followed by a rebuild of the selected calendar. Open has to run first, because it takes the
 * copy that Cancel restores. A setter writes its value, raises the matching change flags and calls
 * liveRebuild, which also gathers the flags in m_applied. Ok and ResetToDefaults rebuild with an
 * undo step, while Cancel copies the block back and raises the gathered flags again. Without a
 * host or a selected calendar the block still changes, but nothing is rebuilt.
 */
#include "elements/composite/CalendarSetup.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "elements/composite/CCalendarImage.h"

namespace {

// Change flags of the block that the controls set.
constexpr int kFaceFlag[4] = {9, 10, 11, 16};
// Indexed by TextPart like the face flags; the Lunar entry breaks the run, so the flag cannot be
// computed from the part.
constexpr int kSizeFlag[4] = {12, 13, 14, 18};
// Bold and italic each take four flags in a row, one per TextPart: 25 to 28 and 29 to 32, so
// italic for Lunar is 29 + 3 = 32.
constexpr int kBoldFlag = 25;
constexpr int kItalicFlag = 29;
constexpr int kDayFlag = 19;
constexpr int kHeaderFlag = 20;
constexpr int kTitleFlag = 21;
constexpr int kSizesFlag = 22;
constexpr int kGridFlag = 24;

} // namespace

CalendarSetup::CalendarSetup(CalendarSetupHost* host) : m_host(host) {}

tagCALENDARPARAM& CalendarSetup::Block()
{
    return Env().m_calendarParam;
}

void CalendarSetup::Open()
{
    Env().CopyCalendarParamsTo(m_saved);
    Env().m_formatDialogLive = 0;
    m_applied.fill(0);
}

void CalendarSetup::flag(int k)
{
    Block().changed[size_t(k)] = 1;
}

void CalendarSetup::liveRebuild()
{
    tagCALENDARPARAM& p = Block();
    // The flags are gathered before the rebuild and only ever added, so m_applied keeps one that a
    // later step clears in the block.
    for (size_t k = 0; k < m_applied.size(); ++k) {
        if (p.changed[k])
            m_applied[k] = 1;
    }
    rebuildSelected(false);
    Env().m_formatDialogLive = 1;
}

void CalendarSetup::rebuildSelected(bool undoStep)
{
    CCalendarImage* calendar = m_host ? m_host->SelectedCalendar() : nullptr;
    if (!calendar)
        return;
    if (undoStep)
        m_host->PushUndo();
    calendar->BuildCells(0);
    m_host->RedrawPage();
}

void CalendarSetup::SetFace(TextPart part, const std::string& faceGbk)
{
    tagCALENDARPARAM& p = Block();
    std::string* faces[4] = {&p.titleFont, &p.weekdayFont, &p.dayFont, &p.lunarFont};
    *faces[part] = faceGbk;
    flag(kFaceFlag[part]);
    liveRebuild();
}

void CalendarSetup::SetSize(TextPart part, int size)
{
    tagCALENDARPARAM& p = Block();
    int32_t* sizes[4] = {&p.titleSize, &p.weekdaySize, &p.daySize, &p.lunarSize};
    *sizes[part] = size;
    flag(kSizeFlag[part]);
    liveRebuild();
}

bool CalendarSetup::SetTypedSize(TextPart part, const QString& text)
{
    bool ok = false;
    // Spaces around the number are allowed, but the rest has to be a whole number: 12 with spaces
    // gives 12, while 12.5, 0 and an empty text are refused.
    const int size = text.trimmed().toInt(&ok, 10);
    if (!ok || size <= 0)
        return false;
    SetSize(part, size);
    return true;
}

void CalendarSetup::toggle(std::array<int32_t, 4>& values, TextPart part, int firstFlag)
{
    // The reference points into the block itself, and the negation leaves 0 or 1 whatever the old
    // value was.
    int32_t& v = values[size_t(part)];
    v = !v;
    flag(firstFlag + part);
    liveRebuild();
}

void CalendarSetup::ToggleBold(TextPart part)
{
    toggle(Block().bold, part, kBoldFlag);
}

void CalendarSetup::ToggleItalic(TextPart part)
{
    toggle(Block().italic, part, kItalicFlag);
}

void CalendarSetup::SetColor(ColorButton button, COLORREF color)
{
    tagCALENDARPARAM& p = Block();
    struct Target {
        COLORREF* field;
        int flag;
    };
    // The rows follow the order of ColorButton, not of the flags: SundayColor is 4 and picks the
    // fifth row, which raises flag 3.
    const Target targets[] = {{&p.titleColor, 6},    {&p.weekdayColor, 7}, {&p.dayColor, 8},
                              {&p.saturdayColor, 4}, {&p.sundayColor, 3},  {&p.gridColor, kGridFlag}};
    *targets[button].field = color;
    flag(targets[button].flag);
    liveRebuild();
}

CFontstyle& CalendarSetup::areaStyle(int area)
{
    auto& style = Block().areaStyle[size_t(area)];
    if (!style)
        style = std::make_unique<CFontstyle>();
    return *style;
}

void CalendarSetup::SetAreaStyle(int area, const CFontstyle& style)
{
    if (area < 0 || area > 2)
        return;
    areaStyle(area).CopyFrom(style);
    flag(area);
    liveRebuild();
}

bool CalendarSetup::SetAreaTransparency(int area, int percent)
{
    if (area < 0 || area > 2 || percent < 0 || percent > 100)
        return false;
    areaStyle(area).m_transparency = percent;
    flag(area);
    liveRebuild();
    return true;
}

void CalendarSetup::SelectListEntry(List list, int index)
{
    if (index < 0)
        return;
    tagCALENDARPARAM& p = Block();
    // In the order of List; -1: no second flag.
    const struct {
        int32_t* field;
        int flags[2];
    } entries[] = {
        {&p.titleAlign, {kTitleFlag, -1}},        {&p.monthNameStyle, {kTitleFlag, -1}},
        {&p.weekdayNameStyle, {kHeaderFlag, -1}}, {&p.sixthWeekMode, {kDayFlag, kSizesFlag}},
        {&p.gridStyle, {kGridFlag, -1}},          {&p.dayNumberAlign, {kDayFlag, -1}},
        {&p.lunarAlign, {kDayFlag, -1}},          {&p.dayVerticalAlign, {kDayFlag, -1}},
    };
    // For the title, titleAlign / 3 is the vertical part and the remainder the horizontal one:
    // from 7, index 0 stores 0 + 2 * 3 = 6.
    const auto& entry = entries[list];
    // The title's list sets only the horizontal part: the vertical part stays.
    *entry.field = list == TitleAlign ? index + (p.titleAlign / 3) * 3 : index;
    for (int k : entry.flags) {
        if (k >= 0)
            flag(k);
    }
    liveRebuild();
}

int CalendarSetup::NumberMaximum(Number number)
{
    switch (number) {
    case TitleRowHeight:
    case WeekdayRowHeight:
        return 300;
    case DayRowHeight:
    case DayCellWidth:
        return 1000;
    case GridWidth:
        return 20;
    }
    // No value can pass with a maximum of 0, as the minimum is 1, so SetNumber refuses an unknown
    // number.
    return 0;
}

bool CalendarSetup::SetNumber(Number number, int value)
{
    if (value < NumberMinimum(number) || value > NumberMaximum(number))
        return false;
    tagCALENDARPARAM& p = Block();
    switch (number) {
    case TitleRowHeight:
        p.titleRowHeight = float(value);
        break;
    case WeekdayRowHeight:
        p.weekdayRowHeight = float(value);
        break;
    case DayRowHeight:
        p.dayRowHeight = float(value);
        break;
    case DayCellWidth:
        p.dayCellWidth = float(value);
        break;
    case GridWidth:
        p.gridWidth = value;
        break;
    }
    flag(number == GridWidth ? kGridFlag : kSizesFlag);
    liveRebuild();
    return true;
}

void CalendarSetup::SetAffixes(const std::string& prefixGbk, const std::string& suffixGbk)
{
    tagCALENDARPARAM& p = Block();
    p.monthPrefix = prefixGbk;
    p.monthSuffix = suffixGbk;
    flag(kTitleFlag);
    liveRebuild();
}

void CalendarSetup::ToggleLunarOnNewLine()
{
    Block().lunarOnNewLine = !Block().lunarOnNewLine;
    flag(kDayFlag);
    liveRebuild();
}

void CalendarSetup::ToggleArrangeLeft()
{
    Block().arrangeLeft = !Block().arrangeLeft;
    flag(kDayFlag);
    flag(kSizesFlag);
    liveRebuild();
}

void CalendarSetup::ToggleVerticalMonthLetters()
{
    Block().verticalMonthLetters = !Block().verticalMonthLetters;
    flag(kTitleFlag);
    liveRebuild();
}

void CalendarSetup::SetHorizontal(bool horizontal)
{
    tagCALENDARPARAM& p = Block();
    if (p.horizontal == (horizontal ? 1 : 0))
        return;
    // Day texts change order only when the layout was mirrored.
    p.changed[kDayFlag] = p.arrangeLeft ? 1 : 0;
    flag(kSizesFlag);
    p.horizontal = horizontal ? 1 : 0;
    // These are cleared only after arrangeLeft has been read for the day flag above; the other way
    // round that flag would be 0 on each switch to horizontal.
    if (horizontal) {
        p.arrangeLeft = 0;
        p.verticalMonthLetters = 0;
    }
    liveRebuild();
}

void CalendarSetup::Ok()
{
    rebuildSelected(true);
    Env().m_formatDialogLive = 0;
}

void CalendarSetup::Cancel()
{
    CEnvParam& env = Env();
    env.CopyCalendarParamsFrom(m_saved);
    // Without a live change no rebuild follows. Otherwise every flag gathered in m_applied is
    // raised after the copy, so that the copy cannot undo it and the rebuild sees all that was
    // previewed.
    if (env.m_formatDialogLive) {
        tagCALENDARPARAM& p = Block();
        for (size_t k = 0; k < m_applied.size(); ++k) {
            if (m_applied[k])
                p.changed[k] = 1;
        }
        rebuildSelected(false);
    }
    env.m_formatDialogLive = 0;
}

void CalendarSetup::ResetToDefaults()
{
    CEnvParam& env = Env();
    env.ResetCalendarParams();
    rebuildSelected(true);
    env.m_formatDialogLive = 0;
}
