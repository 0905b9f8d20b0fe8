#include "CalendarTestUtil.h"

#include <QImage>

#include <thread>
#include <vector>

using velmora::test::CalendarTest;

namespace {

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;

class CalendarRender : public CalendarTest {
protected:
    static const QImage& Draw(CCalendarImage& c, float zoom = 1.0f, int editing = 0)
    {
        const QImage* picture = c.Render(0, 0, 0, 0, zoom, nullptr, editing);
        EXPECT_NE(picture, nullptr);
        return *picture;
    }
};

} // namespace

TEST_F(CalendarRender, CachedPictureAndMargins)
{
    auto c = Build(2013, 3);
    const QImage& first = Draw(*c);
    const qint64 key = first.cacheKey();
    // Grid style 0: one page unit on every side.
    EXPECT_EQ(first.size(), QSize(282, 272));
    EXPECT_FLOAT_EQ(c->m_renderX, c->m_frameX - 1);
    EXPECT_FLOAT_EQ(c->m_renderWidth, c->m_frameWidth + 2);
    EXPECT_EQ(Draw(*c).cacheKey(), key); // unchanged: the same picture

    c->m_cells[20]->m_reRender = 1; // a changed cell renders the calendar again
    EXPECT_NE(Draw(*c).cacheKey(), key);

    // Style 1 of width 3: four units on every side; at zoom 2, twice as many pixels.
    Block().gridStyle = 1;
    Block().gridWidth = 3;
    Block().changed.fill(0);
    Block().changed[24] = 1;
    c->BuildCells(0);
    EXPECT_EQ(Draw(*c, 2.0f).size(), QSize(2 * 288, 2 * 278));

    // A mirrored calendar's picture lies on the mirrored side.
    c->m_frameWidth = -c->m_frameWidth;
    c->m_reRender = 1;
    Draw(*c);
    EXPECT_FLOAT_EQ(c->m_renderX, c->m_frameX + 4);
    EXPECT_FLOAT_EQ(c->m_renderWidth, c->m_frameWidth - 8);
}

TEST_F(CalendarRender, GridLinesPerStyle)
{
    // March 2013 at zoom 1, grid width 2: the grid origin lies at (2, 3.25)
    // of the picture; the day area starts at y 70, cells are 40 wide.
    struct Probe {
        int x, y;
    };
    const Probe column{43, 130};  // the line between the first two columns
    const Probe row{142, 153};    // the line below the second week
    const Probe top{142, 73};     // the top of the day area
    const Probe leftEdge{3, 130}; // the left edge of the day area
    struct Case {
        int style;
        bool column, row, top, left;
    };
    const std::vector<Case> cases = {
        {0, false, false, false, false}, {1, true, true, true, true},   {2, false, false, true, true},
        {3, true, false, true, true},    {4, false, true, true, false},
    };
    for (const Case& k : cases) {
        auto c = Build(2013, 3, [&](tagCALENDARPARAM& p) {
            p.gridStyle = k.style;
            p.gridWidth = 2;
            p.gridColor = MakeColorRef(0, 0, 255);
        });
        const QImage& g = Draw(*c);
        EXPECT_EQ(g.pixel(column.x, column.y) == kBlue, k.column) << k.style;
        EXPECT_EQ(g.pixel(row.x, row.y) == kBlue, k.row) << k.style;
        EXPECT_EQ(g.pixel(top.x, top.y) == kBlue, k.top) << k.style;
        EXPECT_EQ(g.pixel(leftEdge.x, leftEdge.y) == kBlue, k.left) << k.style;
    }

    // No title and no header: the day area is the whole element and its
    // outline starts at the top.
    auto bare = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.gridStyle = 2;
        p.gridWidth = 2;
        p.gridColor = MakeColorRef(0, 0, 255);
        p.monthNameStyle = 5;
        p.weekdayNameStyle = 4;
    });
    EXPECT_EQ(Draw(*bare).pixel(142, 3), kBlue);
}

TEST_F(CalendarRender, AreaStripsOfAVerticalCalendarArrangedLeftward)
{
    auto c = Build(2013, 3, [](tagCALENDARPARAM& p) {
        p.horizontal = 0;
        p.arrangeLeft = 1;
        p.areaStyle[0]->m_fillMode = CFontstyle::kSolidFill;
        p.areaStyle[0]->m_fillColor = MakeColorRef(255, 0, 0);
        p.areaStyle[2]->m_fillMode = CFontstyle::kSolidFill;
        p.areaStyle[2]->m_fillColor = MakeColorRef(0, 0, 255);
    });
    const QImage& g = Draw(*c);
    ASSERT_EQ(g.size(), QSize(272, 282));
    // The title strip is the last 40 units at the right, the day area the
    // first 200 at the left (picture offset by the one-unit margin).
    EXPECT_EQ(g.pixel(1 + 270 - 3, 3), kRed);
    EXPECT_EQ(g.pixel(1 + 2, 3), kBlue);
    EXPECT_EQ(c->m_cells[0]->m_rotation, 90);
}

TEST_F(CalendarRender, SelectionLeftInACellCollapses)
{
    auto c = Build(2013, 3);
    c->m_selectedCell = 20;
    CArtfont& cell = *c->m_cells[20];
    cell.m_selStartChar = 0;
    cell.m_selEndChar = 1;
    Draw(*c, 1.0f, 1); // being edited: kept
    EXPECT_EQ(cell.m_selStartChar, 0);
    c->m_selectedCell = -1;
    Draw(*c, 1.0f, 0);
    EXPECT_EQ(cell.m_selStartChar, 1);
    EXPECT_EQ(cell.m_selEndChar, 1);
}

TEST_F(CalendarRender, WorkerThreadDrawsTheSamePicture)
{
    auto here = Build(2013, 3, [](tagCALENDARPARAM& p) { p.gridStyle = 1; });
    auto there = here->Clone();
    const QImage mine = Draw(*here).copy();
    QImage theirs;
    std::thread worker([&] {
        const QImage* p = there->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        if (p)
            theirs = p->copy();
    });
    worker.join();
    EXPECT_EQ(theirs, mine);
}
