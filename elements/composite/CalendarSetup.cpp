#include "elements/composite/CalendarSetup.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "elements/composite/CCalendarImage.h"

namespace {

// Change flags of the block that the controls set.
constexpr int kFaceFlag[4] = {9, 10, 11, 16};
constexpr int kSizeFlag[4] = {12, 13, 14, 18};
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
    for (size_t k = 0; k < m_applied.size(); ++k) {
        if (p.changed[k])
            m_applied[k] = 1;
    }
    if (CCalendarImage* calendar = m_host ? m_host->SelectedCalendar() : nullptr) {
        calendar->BuildCells(0);
        m_host->RedrawPage();
    }
    Env().m_formatDialogLive = 1;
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
    const int size = text.trimmed().toInt(&ok, 10);
    if (!ok || size <= 0)
        return false;
    SetSize(part, size);
    return true;
}

void CalendarSetup::ToggleBold(TextPart part)
{
    int32_t& v = Block().bold[size_t(part)];
    v = !v;
    flag(kBoldFlag + part);
    liveRebuild();
}

void CalendarSetup::ToggleItalic(TextPart part)
{
    int32_t& v = Block().italic[size_t(part)];
    v = !v;
    flag(kItalicFlag + part);
    liveRebuild();
}

void CalendarSetup::SetColor(ColorButton button, COLORREF color)
{
    tagCALENDARPARAM& p = Block();
    struct Target {
        COLORREF* field;
        int flag;
    };
    const Target targets[] = {{&p.titleColor, 6},    {&p.weekdayColor, 7}, {&p.dayColor, 8},
                              {&p.saturdayColor, 4}, {&p.sundayColor, 3},  {&p.gridColor, kGridFlag}};
    *targets[button].field = color;
    flag(targets[button].flag);
    liveRebuild();
}

void CalendarSetup::SetAreaStyle(int area, const CFontstyle& style)
{
    if (area < 0 || area > 2)
        return;
    auto& target = Block().areaStyle[size_t(area)];
    if (!target)
        target = std::make_unique<CFontstyle>();
    target->CopyFrom(style);
    flag(area);
    liveRebuild();
}

bool CalendarSetup::SetAreaTransparency(int area, int percent)
{
    if (area < 0 || area > 2 || percent < 0 || percent > 100)
        return false;
    auto& target = Block().areaStyle[size_t(area)];
    if (!target)
        target = std::make_unique<CFontstyle>();
    target->m_transparency = percent;
    flag(area);
    liveRebuild();
    return true;
}

void CalendarSetup::SelectListEntry(List list, int index)
{
    if (index < 0)
        return;
    tagCALENDARPARAM& p = Block();
    switch (list) {
    case TitleAlign:
        // Only the horizontal part: the vertical part stays.
        p.titleAlign = index + (p.titleAlign / 3) * 3;
        flag(kTitleFlag);
        break;
    case MonthNames:
        p.monthNameStyle = index;
        flag(kTitleFlag);
        break;
    case WeekdayNames:
        p.weekdayNameStyle = index;
        flag(kHeaderFlag);
        break;
    case SixthWeek:
        p.sixthWeekMode = index;
        flag(kDayFlag);
        flag(kSizesFlag);
        break;
    case GridStyle:
        p.gridStyle = index;
        flag(kGridFlag);
        break;
    case DayNumberAlign:
        p.dayNumberAlign = index;
        flag(kDayFlag);
        break;
    case LunarAlign:
        p.lunarAlign = index;
        flag(kDayFlag);
        break;
    case VerticalAlign:
        p.dayVerticalAlign = index;
        flag(kDayFlag);
        break;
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
    if (horizontal) {
        p.arrangeLeft = 0;
        p.verticalMonthLetters = 0;
    }
    liveRebuild();
}

void CalendarSetup::Ok()
{
    if (CCalendarImage* calendar = m_host ? m_host->SelectedCalendar() : nullptr) {
        m_host->PushUndo();
        calendar->BuildCells(0);
        m_host->RedrawPage();
    }
    Env().m_formatDialogLive = 0;
}

void CalendarSetup::Cancel()
{
    CEnvParam& env = Env();
    env.CopyCalendarParamsFrom(m_saved);
    if (env.m_formatDialogLive) {
        tagCALENDARPARAM& p = Block();
        for (size_t k = 0; k < m_applied.size(); ++k) {
            if (m_applied[k])
                p.changed[k] = 1;
        }
        if (CCalendarImage* calendar = m_host ? m_host->SelectedCalendar() : nullptr) {
            calendar->BuildCells(0);
            m_host->RedrawPage();
        }
    }
    env.m_formatDialogLive = 0;
}

void CalendarSetup::ResetToDefaults()
{
    CEnvParam& env = Env();
    env.ResetCalendarParams();
    if (CCalendarImage* calendar = m_host ? m_host->SelectedCalendar() : nullptr) {
        m_host->PushUndo();
        calendar->BuildCells(0);
        m_host->RedrawPage();
    }
    env.m_formatDialogLive = 0;
}
