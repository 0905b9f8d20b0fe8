#include "CalendarTestUtil.h"

#include <QRectF>

#include <cmath>
#include <vector>

using velmora::test::CalendarTest;

namespace {

class CalendarCells : public CalendarTest {
protected:
    static QRectF Frame(const CCalendarImage& c, size_t i)
    {
        const CArtfont& a = *c.m_cells.at(i);
        return QRectF(a.m_frameX, a.m_frameY, a.m_frameWidth, a.m_frameHeight);
    }
    static void ExpectFrame(const CCalendarImage& c, size_t i, QRectF expected)
    {
        const QRectF f = Frame(c, i);
        EXPECT_NEAR(f.x(), expected.x(), 1e-3) << "cell " << i;
        EXPECT_NEAR(f.y(), expected.y(), 1e-3) << "cell " << i;
        EXPECT_NEAR(f.width(), expected.width(), 1e-3) << "cell " << i;
        EXPECT_NEAR(f.height(), expected.height(), 1e-3) << "cell " << i;
    }
};

struct CellCase {
    size_t index;
    const char* text; // UTF-8
    int kind;
};

} // namespace

// 1 March 2013 is a Friday: five leading blanks, 31 days.
TEST_F(CalendarCells, MarchOfOneAndTwoWeeksARow)
{
    const std::vector<CellCase> oneWeek = {
        {0, "March", 10},
        {1, "SUN", 21},
        {2, "MON", 20},
        {6, "FRI", 20},
        {7, "SAT", 22},
        {8, "", 0},
        {12, "", 0},
        {13, "1\r\n二十", 30},
        {14, "2\r\n廿一", 32},
        {15, "3\r\n廿二", 31},
        {20, "8\r\n妇女节", 33},
        {24, "12\r\n二月", 30},
        {43, "31\r\n二十", 31},
    };
    auto c = Build(2013, 3);
    ASSERT_EQ(c->m_cells.size(), 44u); // 1 + 7 + 5 + 31
    EXPECT_EQ(c->m_firstWeekday, 5);
    for (const CellCase& k : oneWeek) {
        EXPECT_EQ(Text(*c, k.index), k.text) << k.index;
        EXPECT_EQ(Kind(*c, k.index), k.kind) << k.index;
        EXPECT_EQ(c->m_cells[k.index]->m_ownerCalendar, c.get());
    }

    // Two weeks side by side: 14 headers, then the same days.
    const std::vector<CellCase> twoWeeks = {
        {8, "SUN", 21}, {14, "SAT", 22}, {15, "", 0}, {20, "1\r\n二十", 30}, {27, "8\r\n妇女节", 33},
    };
    auto two = Build(2013, 3, [](tagCALENDARPARAM& p) { p.weeksPerRow = 2; });
    ASSERT_EQ(two->m_cells.size(), 51u);
    for (const CellCase& k : twoWeeks) {
        EXPECT_EQ(Text(*two, k.index), k.text) << k.index;
        EXPECT_EQ(Kind(*two, k.index), k.kind) << k.index;
    }

    // Without lunar labels the cells hold the numbers only.
    auto plain = Build(2013, 3, [](tagCALENDARPARAM& p) { p.showLunar = 0; });
    EXPECT_EQ(Text(*plain, 20), "8");
    EXPECT_EQ(Kind(*plain, 20), 30);
}

TEST_F(CalendarCells, LabelOnTheNumbersLineAndLabelFirst)
{
    auto same = Build(2013, 3, [](tagCALENDARPARAM& p) { p.lunarOnNewLine = 0; });
    EXPECT_EQ(Text(*same, 20), "8妇女节");
    EXPECT_FALSE(same->LunarLabelFirst());

    // Vertical, arranged leftward, label on the number's line: label first,
    // and the last one or two bytes take the day font and size.
    auto first = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.lunarOnNewLine = 0;
        p.horizontal = 0;
        p.arrangeLeft = 1;
        p.dayFont = "DayFace";
        p.lunarFont = "LunarFace";
        p.daySize = 30;
        p.lunarSize = 10;
    });
    ASSERT_TRUE(first->LunarLabelFirst());
    EXPECT_EQ(Text(*first, 20), "妇女节8");
    EXPECT_EQ(Text(*first, 24), "二月12");
    CArtfont& twelve = *first->m_cells[24];
    const int length = int(twelve.m_text.size());
    for (int i = 0; i < length; ++i) {
        const bool number = i >= length - 2;
        const CFontstyle& s = twelve.GetCharStyle(0, i);
        EXPECT_EQ(s.FaceName(), number ? "DayFace" : "LunarFace") << i;
        EXPECT_EQ(s.m_font.lfHeight, number ? 30 : 10) << i;
    }
}

TEST_F(CalendarCells, TitleAndWeekdayTextsPerStyle)
{
    const std::vector<std::pair<int, const char*>> titles = {
        {0, "March"}, {1, "March / 三月"}, {2, "三月"}, {3, "叁月"}, {4, "癸巳蛇年三月"}, {5, "  "},
    };
    for (const auto& [style, text] : titles) {
        auto c = Build(2013, 3, [&](tagCALENDARPARAM& p) { p.monthNameStyle = style; });
        EXPECT_EQ(Text(*c, 0), text) << style;
    }
    // '#' becomes a space; nothing is trimmed.
    auto affixed = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.monthPrefix = platform::Gbk("#2013年");
        p.monthSuffix = "##";
    });
    EXPECT_EQ(Text(*affixed, 0), " 2013年March  ");

    const std::vector<std::pair<int, const char*>> weekdays = {
        {0, "SUN"}, {1, "日"}, {2, "星期日"}, {3, "Sunday"}, {4, "  "},
    };
    for (const auto& [style, text] : weekdays) {
        auto c = Build(2013, 3, [&](tagCALENDARPARAM& p) { p.weekdayNameStyle = style; });
        EXPECT_EQ(Text(*c, 1), text) << style;
    }
}

TEST_F(CalendarCells, NaturalSizes)
{
    struct Case {
        int year, month, weeks, sixth, monthStyle, weekdayStyle, horizontal;
        size_t cells;
        double w, h;
    };
    // Title 40, header 30, day row 40, cell 40.
    const std::vector<Case> cases = {
        {2015, 2, 1, 0, 0, 0, 1, 36, 280, 230},                                          // four day rows
        {2013, 3, 1, 0, 0, 0, 1, 44, 280, 270},                                          // sixth week folded
        {2013, 3, 1, 1, 0, 0, 1, 44, 280, 270},  {2013, 3, 1, 2, 0, 0, 1, 44, 280, 310}, // a sixth row
        {2013, 3, 2, 0, 0, 0, 1, 51, 560, 190},  {2013, 3, 3, 0, 0, 0, 1, 58, 840, 150},
        {2015, 4, 4, 0, 0, 0, 1, 69, 1200, 110}, // 30 days in one row
        {2013, 3, 1, 0, 0, 4, 1, 44, 280, 240},  // no header row
        {2013, 3, 1, 0, 5, 0, 1, 44, 280, 230},  // no title row
        {2013, 3, 1, 0, 0, 0, 0, 44, 270, 280},  // vertical
    };
    for (const Case& k : cases) {
        auto c = Build(k.year, k.month, [&](tagCALENDARPARAM& p) {
            p.weeksPerRow = k.weeks;
            p.sixthWeekMode = k.sixth;
            p.monthNameStyle = k.monthStyle;
            p.weekdayNameStyle = k.weekdayStyle;
            p.horizontal = k.horizontal;
        });
        const std::string at =
            std::to_string(k.year) + "-" + std::to_string(k.month) + " weeks " + std::to_string(k.weeks);
        EXPECT_EQ(c->m_cells.size(), k.cells) << at;
        const QSizeF size = c->CalcAutoSize();
        EXPECT_DOUBLE_EQ(size.width(), k.w) << at;
        EXPECT_DOUBLE_EQ(size.height(), k.h) << at;
        // The rebuild gives the element its natural size.
        EXPECT_FLOAT_EQ(c->m_frameWidth, float(k.w)) << at;
        EXPECT_FLOAT_EQ(c->m_frameHeight, float(k.h)) << at;
    }

    // A mirrored calendar stays mirrored.
    auto mirrored = Build(2013, 3);
    mirrored->m_frameWidth = -10;
    Block().changed[22] = 1;
    mirrored->BuildCells(0);
    EXPECT_FLOAT_EQ(mirrored->m_frameWidth, -280);
    EXPECT_FLOAT_EQ(mirrored->m_frameHeight, 270);
}

TEST_F(CalendarCells, SixthWeekModes)
{
    // March 2013, one week a row: the 31st (cell 43) is the only day of the
    // sixth week, below the 24th (cell 36).
    auto folded = Build(2013, 3, [](tagCALENDARPARAM& p) { p.sixthWeekMode = 0; });
    folded->LayoutCells();
    ExpectFrame(*folded, 0, QRectF(0, 0, 280, 40));
    ExpectFrame(*folded, 1, QRectF(0, 40, 40, 30));
    ExpectFrame(*folded, 13, QRectF(200, 70, 40, 40));
    ExpectFrame(*folded, 36, QRectF(0, 230, 20, 80.0 / 3));
    ExpectFrame(*folded, 43, QRectF(20, 230 + 40.0 / 3, 20, 80.0 / 3));
    for (size_t i : {36u, 43u}) {
        EXPECT_EQ(folded->m_cells[i]->GetCharStyle(0, 0).m_font.lfHeight, 15) << i; // 22 x 0.7
        EXPECT_EQ(folded->m_cells[i]->GetCharStyle(1, 0).m_font.lfHeight, 8) << i;  // 12 x 0.7
    }
    EXPECT_EQ(folded->m_cells[37]->GetCharStyle(0, 0).m_font.lfHeight, 22);

    auto onFirst = Build(2013, 3, [](tagCALENDARPARAM& p) { p.sixthWeekMode = 1; });
    onFirst->LayoutCells();
    ExpectFrame(*onFirst, 43, Frame(*onFirst, 8));
    ExpectFrame(*onFirst, 36, QRectF(0, 230, 40, 40));

    auto sixRows = Build(2013, 3, [](tagCALENDARPARAM& p) { p.sixthWeekMode = 2; });
    sixRows->LayoutCells();
    ExpectFrame(*sixRows, 43, QRectF(0, 270, 40, 40));
}

TEST_F(CalendarCells, FebruaryOfFourWeeks)
{
    auto c = Build(2015, 2);
    ASSERT_EQ(c->m_cells.size(), 36u);
    EXPECT_EQ(c->m_firstWeekday, 0);
    EXPECT_EQ(Kind(*c, 8), 31); // the 1st, a Sunday
    c->LayoutCells();
    ExpectFrame(*c, 35, QRectF(240, 190, 40, 40)); // the 28th, last of row 4
}

// 1 April 2015 is a Wednesday: 5 weeks of headers, named from the 1st to the
// 30th only, and both rows placed from x = 0 without gaps.
TEST_F(CalendarCells, OneRowLayout)
{
    auto c = Build(2015, 4, [](tagCALENDARPARAM& p) { p.weeksPerRow = 4; });
    ASSERT_EQ(c->m_cells.size(), 69u);
    for (int i = 0; i < 35; ++i) {
        const bool named = i >= 3 && i < 33;
        const int sub = i % 7 == 0 ? 1 : i % 7 == 6 ? 2 : 0;
        EXPECT_EQ(Kind(*c, size_t(i + 1)), named ? 20 + sub : 0) << i;
    }
    EXPECT_EQ(Text(*c, 4), "WED");
    c->LayoutCells();
    ExpectFrame(*c, 4, QRectF(0, 40, 40, 30));
    ExpectFrame(*c, 33, QRectF(29 * 40, 40, 40, 30));
    ExpectFrame(*c, 39, QRectF(0, 70, 40, 40));       // the 1st
    ExpectFrame(*c, 68, QRectF(29 * 40, 70, 40, 40)); // the 30th
}

// One row holds as many weeks as the month touches, Sunday first.
TEST_F(CalendarCells, OneRowCountsTheWeeksTheMonthTouches)
{
    const struct {
        int month, weeks;
    } cases[] = {{2, 4} /* Sunday the 1st, 28 days */, {4, 5}, {5, 6} /* Friday the 1st, 31 days */, {8, 6}};
    for (const auto& m : cases) {
        auto c = Build(2015, m.month, [](tagCALENDARPARAM& p) { p.weeksPerRow = 4; });
        EXPECT_EQ(c->WeeksSideBySide(), m.weeks) << "2015-" << m.month;
    }
}

TEST_F(CalendarCells, VerticalAndMirroredPlacement)
{
    auto v = Build(2013, 3, [](tagCALENDARPARAM& p) { p.horizontal = 0; });
    v->LayoutCells();
    // The title turns about its centre to fill the strip x 0..40.
    EXPECT_EQ(v->m_cells[0]->m_rotation, 90);
    ExpectFrame(*v, 0, QRectF((40 - 280) / 2.0, (280 - 40) / 2.0, 280, 40));
    EXPECT_EQ(v->m_cells[0]->m_direction, CArtfont::kVertical);
    ExpectFrame(*v, 1, QRectF(40, 0, 30, 40));    // header transposed
    ExpectFrame(*v, 13, QRectF(70, 200, 40, 40)); // the 1st

    auto left = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.horizontal = 0;
        p.arrangeLeft = 1;
    });
    left->LayoutCells();
    ExpectFrame(*left, 1, QRectF(270 - 40 - 30, 0, 30, 40));
    ExpectFrame(*left, 13, QRectF(270 - 70 - 40, 200, 40, 40));
    EXPECT_NEAR(left->m_cells[0]->FrameCentre().x(), 270 - 20, 1e-3); // title strip at the right
}

TEST_F(CalendarCells, ResizingScalesTheSizesAtTheNextLayout)
{
    auto c = Build(2013, 3);
    c->LayoutCells();
    for (auto& cell : c->m_cells)
        cell->m_reRender = 0;
    c->m_frameWidth *= 1.005f;
    c->LayoutCells();
    EXPECT_EQ(c->m_cells[20]->m_reRender, 0); // below 1 %: cells keep their pictures

    c->m_frameWidth = 560;
    c->m_frameHeight = 540;
    c->LayoutCells();
    EXPECT_NEAR(c->m_dayCellWidth, 80, 1e-3);
    EXPECT_NEAR(c->m_titleRowHeight, 80, 1e-3);
    EXPECT_NEAR(c->m_weekdayRowHeight, 60, 1e-3);
    EXPECT_NEAR(c->m_dayRowHeight, 80, 1e-3);
    EXPECT_EQ(c->m_cells[20]->m_reRender, 1);
    ExpectFrame(*c, 13, QRectF(400, 140, 80, 80));

    // A calendar squeezed to no width keeps its sizes.
    c->m_frameWidth = 0;
    c->LayoutCells();
    EXPECT_NEAR(c->m_dayCellWidth, 80, 1e-3);
}

TEST_F(CalendarCells, SelectiveRebuildKeepsTexts)
{
    auto c = Build(2013, 3);
    std::vector<std::string> before;
    for (size_t i = 0; i < c->m_cells.size(); ++i)
        before.push_back(Text(*c, i));
    const COLORREF blue = MakeColorRef(0, 0, 255);

    tagCALENDARPARAM& p = Block();
    p.sundayColor = blue;
    p.showLunar = 0;     // not flagged: texts stay
    p.dayFont = "Other"; // not flagged: faces stay
    p.changed[3] = 1;
    c->BuildCells(0);
    for (size_t i = 0; i < c->m_cells.size(); ++i)
        EXPECT_EQ(Text(*c, i), before[i]) << i;
    EXPECT_EQ(c->m_cells[1]->GetCharStyle(0, 0).m_fillColor, blue);  // Sunday header
    EXPECT_EQ(c->m_cells[15]->GetCharStyle(1, 1).m_fillColor, blue); // Sunday the 3rd
    EXPECT_EQ(c->m_cells[2]->GetCharStyle(0, 0).m_fillColor, 0u);    // Monday header
    EXPECT_EQ(c->m_cells[15]->GetCharStyle(0, 0).FaceName(), "Arial");
    EXPECT_EQ(c->m_showLunar, 1);
    for (int32_t f : p.changed)
        EXPECT_EQ(f, 0);

    // Flag 19 rebuilds the day texts.
    p.changed[19] = 1;
    c->BuildCells(0);
    EXPECT_EQ(Text(*c, 20), "8");
    EXPECT_EQ(c->m_cells[20]->m_styles.size(), 1u); // styles follow the shorter text
    EXPECT_EQ(Text(*c, 0), "March");
}

TEST_F(CalendarCells, OutOfRangeBlockValues)
{
    // The block's month is 0 when the clock could not be read.
    auto c = Build(2013, 0);
    EXPECT_EQ(c->m_month, 1);
    EXPECT_EQ(Text(*c, 0), "January");
    // A style outside the table keeps the old name, affixes added again.
    Block().monthNameStyle = 9;
    Block().monthSuffix = "!";
    Block().changed[21] = 1;
    c->BuildCells(0);
    EXPECT_EQ(Text(*c, 0), "January!");
}

TEST_F(CalendarCells, CellFromPoint)
{
    struct Case {
        double x, y;
        int cell;
    };
    auto h = Build(2013, 3);
    h->LayoutCells();
    const std::vector<Case> horizontal = {
        {10, 10, 0},   {279.9, 39.9, 0},   {10, 50, 1},    {10, 80, -1}, // a blank is never picked
        {210, 80, 13}, {279.9, 269.9, 42}, {280, 100, -1}, {-1, 10, -1},
        {5, 235, 36},  {35, 265, 43}, // the 24th and the 31st share a cell
    };
    for (const Case& k : horizontal)
        EXPECT_EQ(h->CellFromPoint(QPointF(k.x, k.y)), k.cell) << k.x << "," << k.y;

    // Vertical: the title strip picks the title although its stored frame
    // lies elsewhere; hidden, the stored frame counts.
    auto v = Build(2013, 3, [](tagCALENDARPARAM& p) { p.horizontal = 0; });
    v->LayoutCells();
    auto vl = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.horizontal = 0;
        p.arrangeLeft = 1;
    });
    vl->LayoutCells();
    auto hidden = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.horizontal = 0;
        p.monthNameStyle = 5;
    });
    hidden->LayoutCells();
    struct VCase {
        const CCalendarImage* c;
        double x, y;
        int cell;
    };
    const std::vector<VCase> vertical = {
        {v.get(), 10, 10, 0},   {v.get(), 39, 270, 0},     {v.get(), 50, 10, 1},
        {v.get(), 80, 210, 13}, {vl.get(), 265, 10, 0},    {vl.get(), 10, 30, 43},
        {vl.get(), 220, 10, 1}, {hidden.get(), 10, 10, 1}, {hidden.get(), -100, 130, 0},
    };
    for (const VCase& k : vertical)
        EXPECT_EQ(k.c->CellFromPoint(QPointF(k.x, k.y)), k.cell) << k.x << "," << k.y;
}

TEST_F(CalendarCells, LineAlignmentsOfEveryCellGroup)
{
    auto c = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.titleAlign = 7;
        p.dayNumberAlign = 2;
        p.lunarAlign = 0;
        p.dayVerticalAlign = 1;
    });
    EXPECT_EQ(c->m_cells[0]->m_alignments, std::vector<uint32_t>{7});
    EXPECT_EQ(c->m_cells[1]->m_alignments, std::vector<uint32_t>{4});
    // The label line has its own alignment from the first build on.
    EXPECT_EQ(c->m_cells[20]->m_alignments, (std::vector<uint32_t>{5, 3}));
    EXPECT_EQ(c->m_cells[0]->m_fixedDesignSize, 0);
    EXPECT_EQ(c->m_cells[0]->m_wrap, 0);
}

TEST_F(CalendarCells, CellEditCaretInPageUnits)
{
    struct Case {
        bool mirrored, vertical;
        QPointF click;    // page point
        int cell;         // picked
        QRectF caretArea; // where the caret ends must lie (page units)
    };
    // The calendar's frame starts at (100, 50); mirrored, it runs left from 380.
    const std::vector<Case> cases = {
        {false, false, QPointF(320, 130), 13, QRectF(300, 120, 40, 40)},
        {true, false, QPointF(160, 130), 13, QRectF(140, 120, 40, 40)},
        {false, true, QPointF(120, 190), 0, QRectF(100, 50, 40, 280)}, // the turned title strip
        {false, false, QPointF(110, 130), -1, QRectF()},               // a blank cell
    };
    for (const Case& k : cases) {
        auto c = Build(2013, 3, [&](tagCALENDARPARAM& p) { p.horizontal = k.vertical ? 0 : 1; });
        c->m_frameY = 50;
        c->m_frameX = k.mirrored ? 380 : 100;
        if (k.mirrored)
            c->m_frameWidth = -c->m_frameWidth;
        c->Render(0, 0, 0, 0, 1.0f, nullptr, 0); // the canvas draws before a click

        tagCARETINFO caret;
        caret.mode = tagCARETINFO::kByPoint;
        caret.hitX = float(k.click.x());
        caret.hitY = float(k.click.y());
        c->GetCellEditFrame(&caret, 1);
        EXPECT_EQ(c->m_selectedCell, k.cell) << k.click.x();
        EXPECT_EQ(caret.found, k.cell >= 0 ? 1 : 0) << k.click.x();
        if (k.cell < 0)
            continue;
        EXPECT_EQ(c->GetSelectedCell(), c->m_cells[size_t(k.cell)].get());

        tagCARETINFO placed;
        placed.mode = tagCARETINFO::kByPosition;
        placed.line = 0;
        placed.character = 0;
        c->GetCellEditFrame(&placed, 1); // by position: the pick stays
        EXPECT_EQ(c->m_selectedCell, k.cell);
        ASSERT_EQ(placed.found, 1);
        for (QPointF end : {QPointF(placed.topX, placed.topY), QPointF(placed.bottomX, placed.bottomY)})
            EXPECT_TRUE(k.caretArea.adjusted(-0.5, -0.5, 0.5, 0.5).contains(end)) << end.x() << "," << end.y();
    }

    auto c = Build(2013, 3);
    c->GetCellEditFrame(nullptr, 1); // no record: nothing happens
    EXPECT_EQ(c->m_selectedCell, -1);
}
