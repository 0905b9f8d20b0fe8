// CCalendarImage: the rebuild of the cells from the calendar block (texts,
// kinds, character styles) and the font scaling of folded cells.
#include "elements/composite/CCalendarImage.h"

#include "document/CEnvParam.h"
#include "document/CalendarParam.h"
#include "elements/composite/LunarCalendar.h"
#include "elements/text/GlyphProvider.h"
#include "platform/Gbk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

// Change flags of the calendar block.
enum CalendarFlag : int {
    // The values index the block's changed array. The three area flags must stay consecutive and
    // in the order of m_areaStyle, because ApplyCellStyles adds the area number to FlagTitleArea.
    FlagTitleArea = 0,
    FlagWeekdayArea = 1,
    FlagDayArea = 2,
    FlagSundayColor = 3,
    FlagSaturdayColor = 4,
    FlagFestivalColor = 5,
    FlagTitleColor = 6,
    FlagWeekdayColor = 7,
    FlagDayColor = 8,
    FlagTitleFont = 9,
    FlagWeekdayFont = 10,
    FlagDayFont = 11,
    FlagTitleSize = 12,
    FlagWeekdaySize = 13,
    FlagDaySize = 14,
    FlagTitleSecondFont = 15,
    FlagLunarFont = 16,
    FlagTitleSecondSize = 17,
    FlagLunarSize = 18,
    FlagDays = 19,
    FlagHeaders = 20,
    FlagTitle = 21,
    FlagSizes = 22,
    FlagGrid = 24,
    // The first of four flags, in the order title, weekday header, day number, lunar label. The
    // styling adds the offset, so FlagBold + 3 = 28 is the label's; the italic flags work the same
    // way.
    FlagBold = 25,   // 25..28
    FlagItalic = 29, // 29..32
};

struct NameTables {
    std::array<std::string, 12> english, chinese, capital;
    std::array<std::array<std::string, 7>, 4> weekdays; // styles 0..3
    std::string twoSpaces = "  ";
    std::string slashFormat = " / ";

    NameTables()
    {
        static const char* const englishText[12] = {"January",   "February", "March",    "April",
                                                    "May",       "June",     "July",     "August",
                                                    "September", "October",  "November", "December"};
        static const char* const chineseText[12] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                                    "七月", "八月", "九月", "十月", "十一月", "十二月"};
        static const char* const capitalText[12] = {"壹月", "贰月", "叁月", "肆月", "伍月",   "陆月",
                                                    "柒月", "捌月", "玖月", "拾月", "拾壹月", "拾贰月"};
        static const char* const weekdayText[4][7] = {
            {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
            {"日", "一", "二", "三", "四", "五", "六"},
            {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
            {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
        };
        for (size_t m = 0; m < 12; ++m) {
            // English names are plain ASCII, which has the same bytes in GBK; the Chinese ones
            // have to be converted, because cell text is held as GBK.
            english[m] = englishText[m];
            chinese[m] = platform::Gbk(chineseText[m]);
            capital[m] = platform::Gbk(capitalText[m]);
        }
        for (size_t s = 0; s < 4; ++s) {
            for (size_t d = 0; d < 7; ++d)
                weekdays[s][d] = platform::Gbk(weekdayText[s][d]);
        }
    }
};

const NameTables& names()
{
    // Built on the first call and then shared, so the conversion is done once.
    static const NameTables tables;
    return tables;
}

std::string hashesToSpaces(std::string text)
{
    // Going byte by byte cannot damage a GBK character: trail bytes start at 0x40, above the code
    // of '#', 0x23.
    for (char& c : text) {
        if (c == '#')
            c = ' ';
    }
    return text;
}

// A cell made by the rebuild: centred, no automatic sizing, no wrapping.
std::unique_ptr<CArtfont> newCell()
{
    auto cell = std::make_unique<CArtfont>();
    // 4 is 3 * 1 + 1, the middle position both vertically and horizontally.
    cell->m_alignments = {4};
    cell->m_fixedDesignSize = 0;
    cell->m_wrap = 0;
    return cell;
}

// A cell that held another group's role loses its box fill, line and shadow.
void resetBox(CArtfont& cell)
{
    cell.m_defaultStyle.m_fillMode = CFontstyle::kNoFill;
    cell.m_defaultStyle.m_lineDash = CFontstyle::kNoLine;
    cell.m_defaultStyle.m_shadowOn = 0;
}

// The styles follow the text: a rebuilt text drops styles beyond its bytes.
void setCellText(CArtfont& cell, std::string text)
{
    cell.m_text = std::move(text);
    // Styles are kept per byte of line text. A shorter text loses the styles at its tail, while
    // the remaining ones stay and carry the cell's look over to the new text.
    size_t bytes = 0;
    for (const std::string& line : cell.Lines())
        bytes += line.size();
    if (cell.m_styles.size() > bytes)
        cell.m_styles.resize(bytes);
    // Old selection positions could lie beyond the end of the new text.
    cell.m_selStartLine = cell.m_selEndLine = cell.m_selStartChar = cell.m_selEndChar = 0;
}

// A character's size; the cached outline of a face that is not installed
// scales with it.
void setCharSize(CFontstyle& s, int size)
{
    const CFontstyle* current = Env().m_pCurrentStyle;
    // Has to come before the assignment below, as the scaling needs the old height: going from 20
    // to 30 it is given 30 and 20.
    if (!artfont::GlyphProvider::IsFaceInstalled(s.FaceName()) && current && current->m_font.lfHeight > 0)
        (void)s.ScaleGlyph(size, s.m_font.lfHeight); // a zero height stays as it is
    s.m_font.lfHeight = size;
}

int32_t weight(int32_t bold)
{
    // The usual font weights on the 100 to 900 scale, 700 for bold and 400 for normal.
    return bold ? 700 : 400;
}

// What a cell's styling takes from the block: everything when its text was
// rebuilt, else only what the block's change flags name.
struct CellChange {
    const tagCALENDARPARAM& p;
    bool textRebuilt;
    bool operator()(int flag) const { return textRebuilt || p.changed[size_t(flag)] != 0; }
};

void alignCell(CArtfont& cell, const tagCALENDARPARAM& p, bool textRebuilt)
{
    // Blank cells are group 0 and match no branch, so their alignment stays as it is.
    const int group = cell.m_cellKind / 10;
    std::vector<uint32_t>& align = cell.m_alignments;
    if (group == 1 && (textRebuilt || p.changed[FlagTitle])) {
        for (uint32_t& a : align)
            a = uint32_t(p.titleAlign);
    } else if (group == 2 && textRebuilt) {
        // Headers are centred whatever the block says; it has no alignment setting for them.
        if (align.empty())
            align.push_back(4);
        for (uint32_t& a : align)
            a = 4;
    } else if (group == 3 && textRebuilt) {
        // One entry per line: the layout would give a missing second entry
        // the number's alignment, not the label's.
        align.resize(std::max<size_t>({align.size(), cell.Lines().size(), 1}));
        // With vertical 1 and horizontal 2 the entry is 3 * 1 + 2 = 5. Number and label share the
        // vertical part and differ only in the horizontal one.
        align[0] = uint32_t(3 * p.dayVerticalAlign + p.dayNumberAlign);
        for (size_t i = 1; i < align.size(); ++i)
            align[i] = uint32_t(3 * p.dayVerticalAlign + p.lunarAlign);
    }
}

// Sundays, Saturdays and festivals have their own colour; other days the
// colour of their row.
void colourBySub(CFontstyle& s, const CellChange& on, int sub, int rowFlag, COLORREF rowColour)
{
    const tagCALENDARPARAM& p = on.p;
    // Each branch tests the sub-kind together with its flag. A Sunday whose flag is not set
    // matches none of the later branches either, so it keeps its colour and does not take the
    // row's.
    if (sub == 1 && on(FlagSundayColor))
        s.m_fillColor = p.sundayColor;
    else if (sub == 2 && on(FlagSaturdayColor))
        s.m_fillColor = p.saturdayColor;
    else if (sub == 3 && on(FlagFestivalColor))
        s.m_fillColor = p.festivalColor;
    else if (sub == 0 && on(rowFlag))
        s.m_fillColor = rowColour;
}

void styleTitleCharacter(CFontstyle& s, const CellChange& on, bool firstLine)
{
    const tagCALENDARPARAM& p = on.p;
    // Weight and slant have one setting for both lines of the title, while font and size are set
    // for each line.
    if (on(FlagBold))
        s.m_font.lfWeight = weight(p.bold[0]);
    if (on(FlagItalic))
        s.m_font.lfItalic = uint8_t(p.italic[0] != 0);
    if (firstLine) {
        if (on(FlagTitleFont))
            s.SetFaceName(p.titleFont);
        if (on(FlagTitleSize))
            setCharSize(s, p.titleSize);
        if (on(FlagTitleColor))
            s.m_fillColor = p.titleColor;
    } else {
        if (on(FlagTitleSecondFont))
            s.SetFaceName(p.titleSecondFont);
        if (on(FlagTitleSecondSize))
            setCharSize(s, p.titleSecondSize);
    }
}

void styleWeekdayCharacter(CFontstyle& s, const CellChange& on, int sub)
{
    const tagCALENDARPARAM& p = on.p;
    if (on(FlagWeekdayFont))
        s.SetFaceName(p.weekdayFont);
    if (on(FlagBold + 1))
        s.m_font.lfWeight = weight(p.bold[1]);
    if (on(FlagItalic + 1))
        s.m_font.lfItalic = uint8_t(p.italic[1] != 0);
    if (on(FlagWeekdaySize))
        setCharSize(s, p.weekdaySize);
    // The day cells use the same Sunday and Saturday colours, so one flag recolours both headers
    // and days.
    colourBySub(s, on, sub, FlagWeekdayColor, p.weekdayColor);
}

// number: the character belongs to the day's number, not its lunar label.
void styleDayCharacter(CFontstyle& s, const CellChange& on, int sub, bool number)
{
    const tagCALENDARPARAM& p = on.p;
    if (number) {
        if (on(FlagDayFont))
            s.SetFaceName(p.dayFont);
        if (on(FlagBold + 2))
            s.m_font.lfWeight = weight(p.bold[2]);
        if (on(FlagItalic + 2))
            s.m_font.lfItalic = uint8_t(p.italic[2] != 0);
        if (on(FlagDaySize))
            setCharSize(s, p.daySize);
    } else {
        if (on(FlagLunarFont))
            s.SetFaceName(p.lunarFont);
        if (on(FlagBold + 3))
            s.m_font.lfWeight = weight(p.bold[3]);
        if (on(FlagItalic + 3))
            s.m_font.lfItalic = uint8_t(p.italic[3] != 0);
        if (on(FlagLunarSize))
            setCharSize(s, p.lunarSize);
    }
    // Outside the branches on purpose of the colour: number and label take the same one.
    colourBySub(s, on, sub, FlagDayColor, p.dayColor);
}

} // namespace

CArtfont& CCalendarImage::cellAt(size_t index, bool* made)
{
    *made = false;
    // Growing the array moves only the owning pointers, so a cell reference obtained earlier stays
    // valid. Slots passed over are null until they are asked for.
    if (index >= m_cells.size())
        m_cells.resize(index + 1);
    if (!m_cells[index]) {
        m_cells[index] = newCell();
        *made = true;
    }
    // Set on each call, so cells that were already there are covered as well as new ones.
    m_cells[index]->m_ownerCalendar = this;
    return *m_cells[index];
}

int CCalendarImage::WeeksSideBySide() const
{
    switch (m_weeksPerRow) {
    case 2:
    case 3:
        return m_weeksPerRow;
    case 4:
        // The whole month in one row: leading blanks plus days, rounded up to full weeks. Starting
        // on Saturday with 31 days gives (6 + 31 + 6) / 7 = 6. The first weekday and February's
        // length must be up to date before this is called.
        return (m_firstWeekday + daysOfMonth() + 6) / 7;
    default:
        return 1;
    }
}

std::string CCalendarImage::titleText(const std::string& current) const
{
    const NameTables& t = names();
    // Needs a month within 1..12, which repairOutOfRange ensures before BuildCells gets here.
    const size_t m = size_t(m_month - 1);
    std::string name;
    switch (m_monthNameStyle) {
    case 0:
        name = t.english[m];
        break;
    case 1:
        name = t.english[m] + t.slashFormat + t.chinese[m];
        break;
    case 2:
        name = t.chinese[m];
        break;
    case 3:
        name = t.capital[m];
        break;
    case 4:
        name = LunarYearName(m_year) + t.chinese[m];
        break;
    case 5:
        // The title is not shown in this style, but the two spaces still give its cell characters
        // that can carry a font, size and colour.
        name = t.twoSpaces;
        break;
    default:
        name = current;
        break;
    }
    return hashesToSpaces(m_monthPrefix) + name + hashesToSpaces(m_monthSuffix);
}

void CCalendarImage::buildTitle(const tagCALENDARPARAM& p, bool all, bool titleFlag)
{
    bool made = false;
    CArtfont& title = cellAt(0, &made);
    title.m_cellKind = kCellTitle;
    // A cell that has just been made has no text yet, so it is filled even when no flag asks for
    // it.
    const bool rebuilt = all || made || titleFlag;
    if (rebuilt) {
        setCellText(title, titleText(title.m_text));
        title.m_rotateAll = p.verticalMonthLetters;
    }
    // Set on every build, not only when the text changes, because takeSettings takes m_horizontal
    // on every build too.
    title.m_direction = m_horizontal ? CArtfont::kHorizontal : CArtfont::kVertical;
    title.m_reRender = 1;
    // The digit count has no effect here; only day cells look at it.
    ApplyCellStyles(title, rebuilt, 1);
}

void CCalendarImage::BuildCells(int all)
{
    tagCALENDARPARAM& p = Env().m_calendarParam;
    // The settings come first, since the steps below work from the members and not from the block.
    takeSettings(p, all != 0);
    // The block's month is 0 when the clock could not be read.
    repairOutOfRange();

    buildTitle(p, all, p.changed[FlagTitle]);

    // The order matters: the day count needs February's length, and the number of weeks side by
    // side needs both the day count and the first weekday.
    setFebruaryLength();
    m_firstWeekday = WeekdayOfMonthFirst(m_year, m_month);
    const int f = m_firstWeekday;
    const int d = daysOfMonth();
    const int W = WeeksSideBySide();
    buildWeekdayCells(p, all != 0, f, d, W);
    buildDayCells(p, all != 0, f, d, W);

    // The cells exist by now, so this only cuts off what a longer month or wider layout left
    // behind. A 30-day month starting on Wednesday with one week per row keeps 1 + 7 + 3 + 30 =
    // 41.
    m_cells.resize(size_t(1 + 7 * W + f + d));
    if (m_selectedCell >= int(m_cells.size()))
        m_selectedCell = -1;
    m_reRender = 1;

    if (all || p.changed[FlagSizes]) {
        const QSizeF natural = CalcAutoSize();
        if (natural.width() != 0 || natural.height() != 0) {
            // The sign is carried over, so a mirrored calendar stays mirrored: a width of -300
            // with a natural width of 280 becomes -280.
            m_frameWidth = float(m_frameWidth < 0 ? -natural.width() : natural.width());
            m_frameHeight = float(m_frameHeight < 0 ? -natural.height() : natural.height());
        }
    }
    // Cleared last, because p is the block itself and every step above, down to the single
    // characters, reads these flags.
    p.changed.fill(0);
}

void CCalendarImage::takeSettings(const tagCALENDARPARAM& p, bool all)
{
    auto flagged = [&](int k) { return all || p.changed[size_t(k)]; };
    // Bold, italic and direction are taken on every build. Their flags decide only whether
    // existing characters are restyled.
    m_bold = p.bold;
    m_italic = p.italic;
    m_horizontal = p.horizontal;
    // Month and year come over only in a full build, so changing one setting does not move the
    // calendar to another month.
    if (all) {
        m_month = p.month;
        m_year = p.year;
    }
    if (flagged(FlagSizes)) {
        m_titleRowHeight = p.titleRowHeight;
        m_weekdayRowHeight = p.weekdayRowHeight;
        m_dayRowHeight = p.dayRowHeight;
        m_dayCellWidth = p.dayCellWidth;
        m_arrangeLeft = p.arrangeLeft;
    }
    if (flagged(FlagGrid)) {
        m_gridStyle = p.gridStyle;
        m_gridWidth = p.gridWidth;
        m_gridColor = p.gridColor;
    }
    if (flagged(FlagDays)) {
        m_sixthWeekMode = p.sixthWeekMode;
        m_showLunar = p.showLunar;
        m_lunarOnNewLine = p.lunarOnNewLine;
    }
    if (flagged(FlagHeaders)) {
        m_weeksPerRow = p.weeksPerRow;
        m_weekdayNameStyle = p.weekdayNameStyle;
    }
    if (flagged(FlagTitle)) {
        m_monthNameStyle = p.monthNameStyle;
        m_monthPrefix = p.monthPrefix;
        m_monthSuffix = p.monthSuffix;
    }
}

void CCalendarImage::buildWeekdayCells(const tagCALENDARPARAM& p, bool all, int f, int d, int W)
{
    const NameTables& t = names();
    for (int i = 0; i < 7 * W; ++i) {
        const int weekday = i % 7;
        const int sub = weekday == 0 ? 1 : weekday == 6 ? 2 : 0;
        bool made = false;
        CArtfont& cell = cellAt(size_t(i + 1), &made);
        // When the number of weeks side by side changes, an index can change its role: going from
        // one week to two, cell 8 turns from the first day cell into a Sunday header. Such a cell
        // loses its old box and is filled anew.
        if (cell.m_cellKind / 10 != 2) {
            resetBox(cell);
            made = true;
        }
        const bool rebuilt = all || made || p.changed[FlagHeaders];
        if (rebuilt) {
            // Style 4 hides the header row and gets two spaces as text; a value outside 0..4
            // leaves the text as it was.
            if (m_weekdayNameStyle >= 0 && m_weekdayNameStyle <= 3)
                setCellText(cell, t.weekdays[size_t(m_weekdayNameStyle)][size_t(weekday)]);
            else if (m_weekdayNameStyle == 4)
                setCellText(cell, t.twoSpaces);
            // In the one-row layout, headers before the first day and after the last become blank.
            // With f = 6 and d = 31 these are i = 0..5 and 37..41; being kind 0, they are neither
            // styled nor picked.
            const bool outside = m_weeksPerRow == 4 && !(f <= i && i < f + d);
            cell.m_cellKind = outside ? kCellBlank : kCellHeader + sub;
        }
        cell.m_reRender = 1;
        ApplyCellStyles(cell, rebuilt, 1);
    }
}

void CCalendarImage::buildDayCells(const tagCALENDARPARAM& p, bool all, int f, int d, int W)
{
    const bool labelFirst = LunarLabelFirst();
    for (int k = 0; k < f + d; ++k) {
        // k = 0 is always a Sunday column, because f blanks come before day 1.
        int sub = k % 7 == 0 ? 1 : k % 7 == 6 ? 2 : 0;
        bool made = false;
        CArtfont& cell = cellAt(size_t(7 * W + 1 + k), &made);
        // Leading blanks have kind 0, so they take this path on each build, as does a blank that
        // becomes a day after a change of month.
        if (cell.m_cellKind / 10 != 3) {
            resetBox(cell);
            made = true;
        }
        // With f = 3, k = 3 is day 1. For the blanks n is 0 or less and is not used as a date.
        const int n = k - f + 1;
        const bool rebuilt = all || made || p.changed[FlagDays];
        if (k < f) {
            setCellText(cell, std::string());
            cell.m_cellKind = kCellBlank;
        } else if (rebuilt) {
            std::string text = std::to_string(n);
            if (m_showLunar) {
                tagLUNARDATE date;
                date.year = m_year;
                date.month = m_month;
                date.day = n;
                // Set to 0 before the call and read after it, to learn whether the day is a
                // festival.
                date.isFestival = 0;
                const std::string label = SolarToLunar(date);
                // A festival overrides the weekend, so one that falls on a Sunday gets kind 33 and
                // the festival colour. This is found out only while lunar labels are shown;
                // without them the kind follows the weekday alone.
                if (date.isFestival == 1)
                    sub = 3;
                const std::string separator = m_lunarOnNewLine ? "\r\n" : "";
                // Without a label no separator is added either, so the cell keeps a single line.
                if (!label.empty())
                    text = labelFirst ? label + separator + text : text + separator + label;
            }
            setCellText(cell, std::move(text));
            // The kind changes only along with the text. A build that just restyles leaves a
            // festival marked from before, although sub has not been worked out for it here.
            cell.m_cellKind = kCellDay + sub;
        }
        cell.m_reRender = 1;
        ApplyCellStyles(cell, rebuilt, n > 9 ? 2 : 1);
    }
}

QSizeF CCalendarImage::BuildForInsertion(int /*shapeId*/, QSizeF box)
{
    BuildCells(1);
    // Applied after the build, which has just set the natural size. A box with a width or height
    // of zero or less counts as not given.
    if (!box.isEmpty()) {
        m_frameWidth = float(box.width());
        m_frameHeight = float(box.height());
    }
    return QSizeF(std::fabs(m_frameWidth), std::fabs(m_frameHeight));
}

void CCalendarImage::ApplyCellStyles(CArtfont& cell, int textRebuilt, int digits)
{
    const tagCALENDARPARAM& p = Env().m_calendarParam;
    const CellChange on{p, textRebuilt != 0};
    // Changes are looked up in the block, so this has to run before BuildCells clears the flags.
    alignCell(cell, p, on.textRebuilt);
    // Done again for each cell, though the areas belong to the calendar; the source is the same
    // each time, so repeating it gives the same result. An area the block has no style for keeps
    // its own.
    for (size_t a = 0; a < 3; ++a) {
        if (on(FlagTitleArea + int(a)) && p.areaStyle[a])
            m_areaStyle[a].CopyFrom(*p.areaStyle[a]);
    }

    const int group = cell.m_cellKind / 10;
    const int sub = cell.m_cellKind % 10;
    const std::vector<std::string> lines = cell.Lines();
    const bool labelFirst = LunarLabelFirst();
    for (size_t n = 0; n < lines.size(); ++n) {
        const int length = int(lines[n].size());
        for (int i = 0; i < length; ++i) {
            CFontstyle& s = cell.GetCharStyle(int(n), i);
            if (group == 1) {
                styleTitleCharacter(s, on, n == 0);
            } else if (group == 2) {
                styleWeekdayCharacter(s, on, sub);
            } else if (group == 3) {
                // On two lines the first is the number. On one line the digits mark it off: for 15
                // joined to a 4-byte label, length is 6 and digits 2, so the number is bytes 0 and
                // 1, or bytes 4 and 5 when the label comes first.
                const bool number = lines.size() > 1 ? n == 0 : (labelFirst ? i >= length - digits : i < digits);
                styleDayCharacter(s, on, sub, number);
            }
        }
    }
}

void CCalendarImage::ScaleCellFonts(CArtfont& cell, float factor)
{
    const tagCALENDARPARAM& p = Env().m_calendarParam;
    const std::vector<std::string> lines = cell.Lines();
    for (size_t n = 0; n < lines.size(); ++n) {
        // Starts from the block's sizes and not from the cell's present ones, so repeated scaling
        // does not add up. A size of 15 at factor 0.5 gives 7.5, cut to 7. A label joined to the
        // number is on the first line and so takes the day size.
        const int size = int(std::trunc(float(n == 0 ? p.daySize : p.lunarSize) * factor));
        for (size_t i = 0; i < lines[n].size(); ++i)
            setCharSize(cell.GetCharStyle(int(n), int(i)), size);
    }
    cell.m_reRender = 1;
}
