#pragma once

#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CalendarCellSource.h"
#include "document/InsertableElement.h"
#include "elements/text/CArtfont.h"

#include <QPointF>
#include <QSizeF>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct tagCALENDARPARAM;
struct tagCARETINFO;

// Cell kinds of a calendar, held in each cell's m_cellKind: kind / 10 is the
// group (1 title, 2 weekday header, 3 day), kind % 10 the sub-kind.
enum CalendarCellKind : int32_t {
    kCellBlank = 0,
    kCellTitle = 10,
    kCellHeader = 20,
    kCellHeaderSunday = 21,
    kCellHeaderSaturday = 22,
    kCellDay = 30,
    kCellDaySunday = 31,
    kCellDaySaturday = 32,
    kCellFestival = 33,
};

// The month sheet element (kind 17): a title cell, 7 x W weekday header cells
// and one day cell per leading blank and per day, every cell an art font
// owned by the calendar. Cell frames are in page units relative to the
// calendar's frame origin. Fonts, sizes and colours live in the cells'
// character styles; the rebuild sets them from the environment's calendar
// parameter block.
class CCalendarImage : public CRendImage, public CalendarCellSource, public InsertableElement {
    VELMORA_DECLARE_SERIAL(CCalendarImage)
public:
    static constexpr int kSchema = 8;
    // The one-row layout of a 31-day month that starts on a Saturday.
    static constexpr int kMaxCells = 80;
    static constexpr int kChangeFlagCount = 33;

    CCalendarImage();
    ~CCalendarImage() override;

    // ---- record, copy, style exchange, cell picking (CCalendarImage.cpp)
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    // Archive errors of the calendar's own part are left to the page reader.
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;
    std::unique_ptr<CRendImage> Clone() const override;
    void CopyStyleToCurrent() override;
    void ApplyCurrentStyle(int reshape) override;

    // The cell under in-place editing, or null.
    CArtfont* GetSelectedCell() override;
    // The first cell (array order) of kind 10 or more whose rectangle holds
    // the point (calendar units, mirroring undone); -1 none.
    int CellFromPoint(QPointF p) const;
    // The rectangle a cell is picked in: its frame, or for the shown title
    // of a vertical calendar the strip the turned title occupies.
    QRectF CellPickRect(int index) const;
    // The caret of the cell under editing, by the record's hit point or
    // position; with pick set, a new click (mode 1) first picks the cell
    // under the hit point. The caret ends come back in page units in the
    // calendar's unturned frame. Nothing happens without a record or a cell.
    void GetCellEditFrame(tagCARETINFO* caret, int pick);

    // ---- rebuild (CCalendarImageCells.cpp)
    // all 1: every setting from the environment's calendar block; 0: only
    // what the block's change flags mark. Always clears the flags.
    void BuildCells(int all);
    void ApplyCellStyles(CArtfont& cell, int textRebuilt, int digits);
    // Character sizes: first line daySize x factor, later lines lunarSize x
    // factor, truncated.
    void ScaleCellFonts(CArtfont& cell, float factor);
    // The calendar tool's build: every setting from the block; the natural
    // size, or the box when one is given.
    QSizeF BuildForInsertion(int shapeId, QSizeF box) override;

    // ---- layout (CCalendarImageLayout.cpp)
    // The natural (width, height) for the present settings and cell count.
    QSizeF CalcAutoSize() const;
    // Scales the four sizes to the present frame and places every cell.
    void LayoutCells();
    // Weeks side by side (the columns are 7 x this).
    int WeeksSideBySide() const;
    // Whether a day cell reads label then number.
    [[nodiscard]] bool LunarLabelFirst() const { return !m_lunarOnNewLine && !m_horizontal && m_arrangeLeft; }
    [[nodiscard]] bool TitleShown() const { return m_monthNameStyle != 5; }
    [[nodiscard]] bool HeaderShown() const { return m_weekdayNameStyle != 4; }

    // ---- drawing (CCalendarImageRender.cpp)
    const QImage* Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                         int editing) override;

    // ---- members, in the design's order
    int32_t m_selectedCell = -1;
    std::vector<std::unique_ptr<CArtfont>> m_cells; // a stored array may hold nulls
    int32_t m_month = 1;
    int32_t m_year = 2000;
    float m_titleRowHeight = 40.0f;
    float m_weekdayRowHeight = 30.0f;
    float m_dayRowHeight = 40.0f;
    float m_dayCellWidth = 40.0f;
    int32_t m_showLunar = 1;
    int32_t m_weeksPerRow = 1;
    int32_t m_sixthWeekMode = 0;
    int32_t m_monthNameStyle = 0;
    int32_t m_weekdayNameStyle = 0;
    int32_t m_gridStyle = 0;
    int32_t m_gridWidth = 1;
    COLORREF m_gridColor = MakeColorRef(192, 192, 192);
    std::array<CFontstyle, 3> m_areaStyle; // title strip, weekday strip, day area
    std::array<int32_t, 4> m_bold{};
    std::array<int32_t, 4> m_italic{};
    int32_t m_lunarOnNewLine = 1;
    int32_t m_horizontal = 1;
    std::string m_monthPrefix; // GBK; '#' stands for a space
    std::string m_monthSuffix;
    int32_t m_arrangeLeft = 0;
    std::array<int32_t, 12> m_monthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t m_firstWeekday = 0;

private:
    // Steps of Render (CCalendarImageRender.cpp).
    struct RenderGeometry;
    void collapseStaleSelections(int editing);
    // The title, weekday and day strips' fills; returns where the day
    // area starts across the calendar.
    float paintAreaStrips(QPainter& p, const RenderGeometry& d) const;
    void paintCells(QPainter& p, int left, int top, int right, int bottom, float zoom, const QImage* background,
                    int editing);
    void paintGrid(QPainter& p, const RenderGeometry& d, float S) const;
    // Month, weeks per row and sizes that index tables or divide back in
    // range (a damaged file or an unreadable clock brings others).
    void repairOutOfRange();
    void setFebruaryLength();
    int daysOfMonth() const;
    // Writes the calendar's settings back into the block (37 cells or more).
    void writeBackToBlock(tagCALENDARPARAM& block);
    CArtfont& cellAt(size_t index, bool* made);
    void buildTitle(const tagCALENDARPARAM& p, bool all, bool titleFlag);
    // Steps of BuildCells: the block's settings taken (all, or what its
    // flags name), then the weekday and day cells for first weekday f, d days
    // and W weeks side by side.
    void takeSettings(const tagCALENDARPARAM& p, bool all);
    void buildWeekdayCells(const tagCALENDARPARAM& p, bool all, int f, int d, int W);
    void buildDayCells(const tagCALENDARPARAM& p, bool all, int f, int d, int W);
    std::string titleText(const std::string& current) const;
};
