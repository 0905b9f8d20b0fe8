#pragma once

#include "document/CalendarParam.h"
#include "imaging/ColorHelpers.h"

#include <QString>

#include <array>
#include <string>

class CCalendarImage;
class CFontstyle;

// What the calendar setup needs of the page canvas: the selected calendar
// (null unless the selected element exists, is editable and is a
// calendar), the page redraw and an undo step of the page.
class CalendarSetupHost {
public:
    virtual ~CalendarSetupHost() = default;
    virtual CCalendarImage* SelectedCalendar() = 0;
    virtual void RedrawPage() = 0;
    virtual void PushUndo() = 0;
};

// The rules of the calendar setup dialog without its window: every change
// goes into the environment's calendar block at once, sets its change flag
// and is previewed on the selected calendar; OK keeps it with an undo step,
// Cancel puts the block back as it was when the dialog opened and rebuilds
// the calendar with it, Defaults resets the block.
class CalendarSetup {
public:
    // Which text a font, size, bold or italic control is for.
    enum TextPart { Title = 0, Weekday = 1, Day = 2, Lunar = 3 };
    // The colour buttons.
    enum ColorButton { TitleColor, WeekdayColor, DayColor, SaturdayColor, SundayColor, GridColor };
    // The size and number edits.
    enum Number { TitleRowHeight, WeekdayRowHeight, DayRowHeight, DayCellWidth, GridWidth };
    // The lists.
    enum List { TitleAlign, MonthNames, WeekdayNames, SixthWeek, GridStyle, DayNumberAlign, LunarAlign, VerticalAlign };

    static constexpr int kSizeList[] = {8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 42, 48, 56, 72, 96};

    explicit CalendarSetup(CalendarSetupHost* host);

    // A new run: the saved copy taken, the live and applied flags cleared.
    void Open();

    static tagCALENDARPARAM& Block();

    void SetFace(TextPart part, const std::string& faceGbk);
    // From the size list.
    void SetSize(TextPart part, int size);
    // Typed: a decimal integer above 0 is taken; false (nothing taken)
    // otherwise, since the font scaling divides by the old size.
    [[nodiscard]] bool SetTypedSize(TextPart part, const QString& text);
    void ToggleBold(TextPart part);
    void ToggleItalic(TextPart part);
    void SetColor(ColorButton button, COLORREF color);
    // A fill button's choice: the style's attributes become the area's.
    void SetAreaStyle(int area, const CFontstyle& style);
    // 0..100; false when out of range (nothing taken).
    [[nodiscard]] bool SetAreaTransparency(int area, int percent);
    void SelectListEntry(List list, int index);
    // Row heights 1..300 (title, weekday), 1..1000 (day row, cell width),
    // grid width 1..20; false when out of range (nothing taken).
    [[nodiscard]] bool SetNumber(Number number, int value);
    static int NumberMinimum(Number) { return 1; }
    static int NumberMaximum(Number number);
    void SetAffixes(const std::string& prefixGbk, const std::string& suffixGbk);
    void ToggleLunarOnNewLine();
    void ToggleArrangeLeft();
    void ToggleVerticalMonthLetters();
    // The two arrangement radio buttons.
    void SetHorizontal(bool horizontal);

    void Ok();
    void Cancel();
    // After the user agreed to reset.
    void ResetToDefaults();

    const std::array<int32_t, tagCALENDARPARAM::kChangeFlagCount>& AppliedFlags() const { return m_applied; }

private:
    // Records the set flags as applied, previews them on the selected
    // calendar and marks the environment's live change.
    void liveRebuild();
    void flag(int k);
    // Builds the selected calendar's cells anew and redraws the page, after
    // an undo step when asked.
    void rebuildSelected(bool undoStep);
    void toggle(std::array<int32_t, 4>& values, TextPart part, int firstFlag);
    // The area's style in the block, made when it has none.
    CFontstyle& areaStyle(int area);

    CalendarSetupHost* m_host;
    tagCALENDARPARAM m_saved;
    std::array<int32_t, tagCALENDARPARAM::kChangeFlagCount> m_applied{};
};
