// CCalendarImage: members, the record, copying, the exchange of its style
// with the current style and the calendar block, and cell picking.
#include "elements/composite/CCalendarImage.h"

#include "document/CEnvParam.h"
#include "document/CalendarParam.h"
#include "document/CanvasServices.h"
#include "document/MainViewServices.h"
#include "elements/composite/LunarCalendar.h"
#include "elements/text/tagCARETINFO.h"
#include "geometry/GeometryHelpers.h"
#include "platform/Archive.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CCalendarImage, CCalendarImage::kSchema, true)

namespace {

// A strip starts with nothing to paint, until a style from the calendar block or a record replaces
// it.
void makeAreaStyle(CFontstyle& style)
{
    style.m_fillMode = CFontstyle::kNoFill;
    style.m_lineDash = CFontstyle::kNoLine;
    style.m_shadowOn = 0;
}

// Whether the canvas is typing into an element (the calendar keeps its
// picked cell only then).
bool canvasEditsText()
{
    MainViewServices* view = Env().m_pMainViewServices;
    CanvasServices* canvas = view ? view->Canvas() : nullptr;
    return canvas && canvas->TextEditState() != 0;
}

// NaN and infinity are refused along with zero and negative values, because a plain v > 0 test
// would let infinity through.
bool validSize(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

} // namespace

CCalendarImage::CCalendarImage()
{
    m_kind = kElementCalendar;
    m_shapeId = -1;
    for (CFontstyle& style : m_areaStyle)
        makeAreaStyle(style);
}

CCalendarImage::~CCalendarImage() = default;

// ------------------------------------------------------------------ record

void CCalendarImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    // The order of the writes is the stored layout, and ReadRecord walks it in the same sequence.
    // A field moved here has to move there too.
    CRendImage::WriteRecord(ar);
    ar.WriteCount(uint32_t(m_cells.size()));
    // Null entries are written as well, so the cells after them keep their index.
    for (const auto& cell : m_cells)
        ar.WriteObject(cell.get());
    ar.WriteI32(m_month);
    ar.WriteI32(m_year);
    for (float v : {m_titleRowHeight, m_weekdayRowHeight, m_dayRowHeight, m_dayCellWidth})
        ar.WriteFloat(v);
    for (int32_t v : {m_sixthWeekMode, m_weeksPerRow, m_gridStyle, m_showLunar, m_gridWidth, int32_t(m_gridColor),
                      m_monthNameStyle, m_weekdayNameStyle})
        ar.WriteI32(v);
    ar.WriteI32(m_lunarOnNewLine);
    ar.WriteI32(m_horizontal);
    ar.WriteString(m_monthPrefix);
    ar.WriteString(m_monthSuffix);
    ar.WriteI32(m_arrangeLeft);
    for (size_t i = 0; i < 4; ++i) {
        ar.WriteI32(m_bold[i]);
        ar.WriteI32(m_italic[i]);
    }
    for (const CFontstyle& style : m_areaStyle)
        style.WriteRecord(ar);
}

void CCalendarImage::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    CRendImage::ReadRecord(ar, schema);
    const int32_t version = m_recordVersion;

    const uint32_t count = ar.ReadCount(2);
    // Checked before reserve, so a damaged count cannot ask for a huge allocation. The limit is
    // the largest one-row month: 1 title + 7 * 6 headers + 6 leading blanks + 31 days = 80.
    if (count > uint32_t(kMaxCells))
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "too many calendar cells");
    m_cells.clear();
    m_cells.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        m_cells.push_back(ar.ReadOwned<CArtfont>());

    m_month = ar.ReadI32();
    m_year = ar.ReadI32();
    for (float* v : {&m_titleRowHeight, &m_weekdayRowHeight, &m_dayRowHeight, &m_dayCellWidth})
        *v = ar.ReadFloat();
    for (int32_t* v : {&m_sixthWeekMode, &m_weeksPerRow, &m_gridStyle, &m_showLunar, &m_gridWidth})
        *v = ar.ReadI32();
    m_gridColor = COLORREF(ar.ReadI32());
    m_monthNameStyle = ar.ReadI32();
    m_weekdayNameStyle = ar.ReadI32();
    // The tests follow the order of the fields in the record, not the order of the versions. A
    // version 18 record goes straight from the weekday name style to the bold and italic flags;
    // the fields it lacks keep the values the object already has.
    if (version >= 19) {
        m_lunarOnNewLine = ar.ReadI32();
        m_horizontal = ar.ReadI32();
        m_monthPrefix = ar.ReadString();
        m_monthSuffix = ar.ReadString();
    }
    if (version >= 20)
        m_arrangeLeft = ar.ReadI32();
    if (version >= 18) {
        for (size_t i = 0; i < 4; ++i) {
            m_bold[i] = ar.ReadI32();
            m_italic[i] = ar.ReadI32();
        }
    }
    for (CFontstyle& style : m_areaStyle)
        style.ReadRecordChecked(ar, CFontstyle::kSchema);

    // Each cell that was read gets its pointer back to this calendar; a stored null stays null.
    for (auto& cell : m_cells) {
        if (cell)
            cell->m_ownerCalendar = this;
    }
    // The repair comes first because the values below are computed from the month. The February
    // length and first weekday are not in the record and are worked out again from year and month.
    repairOutOfRange();
    setFebruaryLength();
    m_firstWeekday = WeekdayOfMonthFirst(m_year, m_month);
    m_selectedCell = -1;
    m_reRender = 1;
}

void CCalendarImage::repairOutOfRange()
{
    // titleText indexes the name tables with m_month - 1, so the month has to be within 1..12.
    if (m_month < 1 || m_month > 12)
        m_month = 1;
    // 1 to 3 are weeks side by side and 4 is the whole month in one row; other values fall back to
    // a single week.
    if (m_weeksPerRow < 1 || m_weeksPerRow > 4)
        m_weeksPerRow = 1;
    const tagCALENDARPARAM defaults;
    auto fix = [](float& v, float fallback) {
        if (!validSize(v))
            v = fallback;
    };
    fix(m_titleRowHeight, defaults.titleRowHeight);
    fix(m_weekdayRowHeight, defaults.weekdayRowHeight);
    fix(m_dayRowHeight, defaults.dayRowHeight);
    fix(m_dayCellWidth, defaults.dayCellWidth);
    // A width of 0 is kept; only a negative one is replaced.
    if (m_gridWidth < 0)
        m_gridWidth = defaults.gridWidth;
}

void CCalendarImage::setFebruaryLength()
{
    // daysOfMonth reads this table, so this has to run after a change of m_year and before the
    // days are counted.
    m_monthDays[1] = IsGregorianLeapYear(m_year) ? 29 : 28;
}

int CCalendarImage::daysOfMonth() const
{
    return m_month >= 1 && m_month <= 12 ? m_monthDays[size_t(m_month - 1)] : 31;
}

// ------------------------------------------------------------------ copies

std::unique_ptr<CRendImage> CCalendarImage::Clone() const
{
    // The cells are cloned one by one rather than shared, as each calendar owns its cells.
    auto copy = std::make_unique<CCalendarImage>();
    CCalendarImage& c = *copy;
    c.m_month = m_month;
    c.m_year = m_year;
    c.m_titleRowHeight = m_titleRowHeight;
    c.m_weekdayRowHeight = m_weekdayRowHeight;
    c.m_dayRowHeight = m_dayRowHeight;
    c.m_dayCellWidth = m_dayCellWidth;
    c.m_showLunar = m_showLunar;
    c.m_weeksPerRow = m_weeksPerRow;
    c.m_sixthWeekMode = m_sixthWeekMode;
    c.m_monthNameStyle = m_monthNameStyle;
    c.m_weekdayNameStyle = m_weekdayNameStyle;
    c.m_gridStyle = m_gridStyle;
    c.m_gridWidth = m_gridWidth;
    c.m_gridColor = m_gridColor;
    for (size_t i = 0; i < m_areaStyle.size(); ++i)
        c.m_areaStyle[i].CopyFrom(m_areaStyle[i]);
    c.m_bold = m_bold;
    c.m_italic = m_italic;
    c.m_lunarOnNewLine = m_lunarOnNewLine;
    c.m_horizontal = m_horizontal;
    c.m_monthPrefix = m_monthPrefix;
    c.m_monthSuffix = m_monthSuffix;
    c.m_arrangeLeft = m_arrangeLeft;
    c.m_monthDays = m_monthDays;
    c.m_firstWeekday = m_firstWeekday;
    c.m_selectedCell = m_selectedCell;
    c.m_cells.reserve(m_cells.size());
    for (const auto& cell : m_cells) {
        std::unique_ptr<CArtfont> made;
        if (cell) {
            std::unique_ptr<CRendImage> cloned = cell->Clone();
            // The cast relies on a CArtfont's Clone making another CArtfont. The new cell must
            // name the copy as its owner, since the source calendar may be destroyed first.
            made.reset(static_cast<CArtfont*>(cloned.release()));
            made->m_ownerCalendar = &c;
        }
        // A null is pushed too: cells are found by position, title at 0 and headers from 1, and a
        // gap must not shift them.
        c.m_cells.push_back(std::move(made));
    }
    CopyTo(c);
    return copy;
}

// ------------------------------------------------------------------ cells

CArtfont* CCalendarImage::GetSelectedCell()
{
    // The index can be left over from a longer cell array, so it is checked on each call.
    if (m_selectedCell < 0 || size_t(m_selectedCell) >= m_cells.size())
        return nullptr;
    return m_cells[size_t(m_selectedCell)].get();
}

QRectF CCalendarImage::CellPickRect(int index) const
{
    // The index must name an existing, non-null cell; CellFromPoint sees to that before it calls.
    const CArtfont* cell = m_cells[size_t(index)].get();
    if (index == 0 && !m_horizontal && TitleShown()) {
        const float h = std::fabs(m_frameHeight), w = std::fabs(m_frameWidth);
        // The strip is m_titleRowHeight wide and runs the full height. With a frame width of 300
        // and a title height of 40 it starts at x = 260 when m_arrangeLeft is set, otherwise at 0.
        const float x = m_arrangeLeft ? w - m_titleRowHeight : 0.0f;
        return QRectF(x, 0, m_titleRowHeight, h);
    }
    return QRectF(cell->m_frameX, cell->m_frameY, cell->m_frameWidth, cell->m_frameHeight);
}

int CCalendarImage::CellFromPoint(QPointF p) const
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const CArtfont* cell = m_cells[i].get();
        // Blank cells have kind 0 and cannot be picked.
        if (!cell || cell->m_cellKind < kCellTitle)
            continue;
        const QRectF r = CellPickRect(int(i));
        // The right and bottom edges are excluded, so neighbours do not both claim a shared edge:
        // with cells at 0..40 and 40..80, x = 40 picks the second.
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom())
            return int(i);
    }
    return -1;
}

void CCalendarImage::GetCellEditFrame(tagCARETINFO* caret, int pick)
{
    if (!caret)
        return;
    // A negative frame size means the calendar is mirrored on that axis.
    const float sx = m_frameWidth < 0 ? -1.0f : 1.0f, sy = m_frameHeight < 0 ? -1.0f : 1.0f;
    // The work is done on a copy, so the caller's record stays as it was when no caret is found.
    tagCARETINFO work = *caret;
    QPointF hit(work.hitX, work.hitY);
    UnrotatePoint(hit);
    // Page to calendar units, once the rotation is undone. With frame x 100, width -200 and a hit
    // at x = 60, the result is (60 - 100) * -1 = 40.
    hit = QPointF((hit.x() - m_frameX) * sx, (hit.y() - m_frameY) * sy);
    work.hitX = float(hit.x());
    work.hitY = float(hit.y());
    // A click outside the cells sets the selection to -1, and the method then returns without
    // touching the record.
    if (caret->mode == tagCARETINFO::kByPoint && pick)
        m_selectedCell = CellFromPoint(hit);
    CArtfont* cell = GetSelectedCell();
    if (!cell)
        return;
    // Cleared so that a value brought in by the caller is not taken for the cell's answer.
    work.found = 0;
    cell->UpdateCaret(work);
    if (!work.found)
        return;
    caret->line = work.line;
    caret->character = work.character;
    caret->penX = work.penX;
    caret->penY = work.penY;
    caret->advance = work.advance;
    caret->found = 1;
    QPointF ends[2] = {{work.topX, work.topY}, {work.bottomX, work.bottomY}};
    for (QPointF& p : ends) {
        // The title of a vertical calendar is drawn turned.
        if (m_selectedCell == 0) {
            // The cell reports its caret unturned, so the ends are turned about the title's centre
            // first, while they are still in calendar units.
            const QPointF c = cell->FrameCentre();
            p = RotatePointAbout(float(c.x()), float(c.y()), cell->m_rotation * kDegToRad, p);
        }
        // The reverse of the conversion of the hit point: 40 * -1 + 100 = 60. The calendar's own
        // rotation is not put back.
        p = QPointF(p.x() * sx + m_frameX, p.y() * sy + m_frameY);
    }
    caret->topX = float(ends[0].x());
    caret->topY = float(ends[0].y());
    caret->bottomX = float(ends[1].x());
    caret->bottomY = float(ends[1].y());
}

// ------------------------------------------------------------------ style exchange

void CCalendarImage::CopyStyleToCurrent()
{
    CEnvParam& env = Env();
    // Outside text editing the picked cell is dropped, so the style below is the whole calendar's
    // and not that of a cell edited earlier.
    if (!canvasEditsText())
        m_selectedCell = -1;
    if (CArtfont* cell = GetSelectedCell()) {
        cell->CopyStyleToCurrent();
        return;
    }
    // A calendar without a style gets one with no fill and no line, so that there is an
    // m_styles[0] to copy.
    if (m_styles.empty()) {
        auto style = std::make_unique<CFontstyle>();
        style->m_fillMode = CFontstyle::kNoFill;
        style->m_fillColor = MakeColorRef(255, 255, 255);
        style->m_lineDash = CFontstyle::kNoLine;
        m_styles.push_back(std::move(style));
    }
    env.m_pCurrentStyle->CopyFrom(*m_styles[0]);
    // A calendar with fewer cells leaves the block as it is.
    if (m_cells.size() >= 37)
        writeBackToBlock(env.m_calendarParam);
}

namespace {

// The first cell of a kind, or null.
CArtfont* firstOfKind(const std::vector<std::unique_ptr<CArtfont>>& cells, int kind)
{
    for (const auto& cell : cells) {
        if (cell && cell->m_cellKind == kind)
            return cell.get();
    }
    return nullptr;
}

CArtfont* cellOrNull(const std::vector<std::unique_ptr<CArtfont>>& cells, size_t index)
{
    // An index past the end and a null entry give the same answer, so callers need a single test.
    return index < cells.size() ? cells[index].get() : nullptr;
}

bool isDayCell(const CArtfont& cell)
{
    // 30 to 33 all give 3, while a leading blank, kind 0, does not count as a day.
    return cell.m_cellKind / 10 == 3;
}

bool hasDoubleByte(const std::string& text)
{
    // The day number is ASCII and a GBK lead byte has its high bit set, so one such byte shows
    // that a lunar label is joined to the number.
    for (unsigned char c : text) {
        if (c >= 0x80)
            return true;
    }
    return false;
}

// The day cells' number and lunar fonts and their alignments, as the block
// keeps them: from the first day cell that shows each.
void takeDayCellStyles(const std::vector<std::unique_ptr<CArtfont>>& cells, bool labelFirst, bool lunarOnNewLine,
                       tagCALENDARPARAM& b)
{
    for (const auto& cell : cells) {
        if (!cell || !isDayCell(*cell) || cell->m_text.empty())
            continue;
        const std::string first = cell->Lines().front();
        // Picks a byte that belongs to the number. With the label first it is the last byte: a
        // label of 4 bytes followed by 15 has size 6, so index 5 is the 5. Otherwise the number
        // starts the line at byte 0.
        const int index = labelFirst ? int(first.size()) - 1 : 0;
        const CFontstyle& s = cell->GetCharStyle(0, std::max(index, 0));
        b.dayFont = s.FaceName();
        b.daySize = s.m_font.lfHeight;
        break;
    }
    // A separate search, because the first day cell may have a number but no label; the loop goes
    // on until a label turns up. If there is none, the block keeps its lunar font and size.
    for (const auto& cell : cells) {
        if (!cell || !isDayCell(*cell) || cell->m_text.empty())
            continue;
        const std::vector<std::string> lines = cell->Lines();
        const CFontstyle* s = nullptr;
        if (lunarOnNewLine) {
            if (lines.size() > 1)
                s = &cell->GetCharStyle(1, 0);
        } else if (hasDoubleByte(lines.front())) {
            // The label sits at the opposite end from the number: byte 0 when it comes first,
            // otherwise the last byte of the line.
            s = labelFirst ? &cell->GetCharStyle(0, 0) : &cell->GetCharStyle(0, int(lines.front().size()) - 1);
        }
        if (s) {
            b.lunarFont = s->FaceName();
            b.lunarSize = s->m_font.lfHeight;
            break;
        }
    }
    for (const auto& cell : cells) {
        if (cell && isDayCell(*cell) && cell->m_alignments.size() >= 2) {
            // An alignment holds 3 * vertical + horizontal, as alignCell builds it: 5 gives
            // horizontal 5 % 3 = 2 and vertical 5 / 3 = 1. The vertical part is taken from the
            // number's entry alone.
            const uint32_t a0 = cell->m_alignments[0], a1 = cell->m_alignments[1];
            b.dayNumberAlign = int32_t(a0 % 3);
            b.lunarAlign = int32_t(a1 % 3);
            b.dayVerticalAlign = int32_t(a0 / 3);
            break;
        }
    }
}

} // namespace

void CCalendarImage::writeBackToBlock(tagCALENDARPARAM& b)
{
    // Plain settings are copied from the members. Fonts, character sizes and text colours have no
    // member here and are sampled from cells that stand for their group.
    b.month = m_month;
    b.year = m_year;
    b.titleRowHeight = m_titleRowHeight;
    b.weekdayRowHeight = m_weekdayRowHeight;
    b.dayRowHeight = m_dayRowHeight;
    b.dayCellWidth = m_dayCellWidth;
    b.showLunar = m_showLunar;
    b.weeksPerRow = m_weeksPerRow;
    b.sixthWeekMode = m_sixthWeekMode;
    b.monthNameStyle = m_monthNameStyle;
    b.weekdayNameStyle = m_weekdayNameStyle;
    CArtfont* title = cellOrNull(m_cells, 0);
    if (title && !title->m_alignments.empty())
        b.titleAlign = int32_t(title->m_alignments.front());
    b.gridStyle = m_gridStyle;
    b.gridWidth = m_gridWidth;
    b.gridColor = m_gridColor;
    for (size_t i = 0; i < 3; ++i) {
        // The block may hold no style for an area yet, so one is made before the copy.
        if (!b.areaStyle[i])
            b.areaStyle[i] = std::make_unique<CFontstyle>();
        b.areaStyle[i]->CopyFrom(m_areaStyle[i]);
    }

    // A missing cell leaves the block's colour alone: a month without a festival keeps the
    // festival colour set before.
    auto firstColor = [](CArtfont* cell, COLORREF& out) {
        if (cell)
            out = cell->GetCharStyle(0, 0).m_fillColor;
    };
    firstColor(firstOfKind(m_cells, kCellDaySunday), b.sundayColor);
    // The headers of the first week are cells 1 to 7, Sunday to Saturday. Cell 7 therefore carries
    // the Saturday colour, and cell 2, Monday, the plain weekday colour that Sunday's header would
    // not show.
    firstColor(cellOrNull(m_cells, 7), b.saturdayColor);
    firstColor(firstOfKind(m_cells, kCellFestival), b.festivalColor);
    firstColor(title, b.titleColor);
    firstColor(cellOrNull(m_cells, 2), b.weekdayColor);
    firstColor(firstOfKind(m_cells, kCellDay), b.dayColor);

    if (title) {
        const CFontstyle& s = title->GetCharStyle(0, 0);
        b.titleFont = s.FaceName();
        b.titleSize = s.m_font.lfHeight;
    }
    // Here the Sunday header will do, as only the colour differs along the row, not the font or
    // size.
    if (CArtfont* header = cellOrNull(m_cells, 1)) {
        const CFontstyle& s = header->GetCharStyle(0, 0);
        b.weekdayFont = s.FaceName();
        b.weekdaySize = s.m_font.lfHeight;
    }
    if (title) {
        const std::vector<std::string> lines = title->Lines();
        // A title of one line leaves the block's second-line font and size unchanged.
        if (lines.size() > 1) {
            const CFontstyle& s = title->GetCharStyle(1, 0);
            b.titleSecondFont = s.FaceName();
            b.titleSecondSize = s.m_font.lfHeight;
        }
    }
    takeDayCellStyles(m_cells, LunarLabelFirst(), m_lunarOnNewLine != 0, b);
    b.bold = m_bold;
    b.italic = m_italic;
    b.lunarOnNewLine = m_lunarOnNewLine;
    b.horizontal = m_horizontal;
    b.monthPrefix = m_monthPrefix;
    b.monthSuffix = m_monthSuffix;
    b.arrangeLeft = m_arrangeLeft;
    if (title)
        b.verticalMonthLetters = title->m_rotateAll;
}

void CCalendarImage::ApplyCurrentStyle(int reshape)
{
    CEnvParam& env = Env();
    // While a cell is picked, the style goes to that cell alone and the calendar's own style is
    // not touched.
    if (CArtfont* cell = GetSelectedCell()) {
        cell->ApplyCurrentStyle(reshape);
        cell->m_reRender = 1;
        return;
    }
    if (m_styles.empty())
        m_styles.push_back(std::make_unique<CFontstyle>());
    applyCurrentStyleAttributes(false);
    // Cleared after the attributes have been applied, so that the same change is not applied again
    // by a later call.
    env.m_changeFlags.fill(0);
    m_reRender = 1;
}
