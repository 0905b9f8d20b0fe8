#include "MouseFixture.h"

#include "document/CEnvParam.h"
#include "elements/composite/CCalendarImage.h"

#include <gtest/gtest.h>

using canvastest::MouseFixture;

namespace {

// The calendar tool places March 2013 (natural size 280 x 270) at a click.
CCalendarImage& insertCalendar(MouseFixture& f, double x, double y)
{
    tagCALENDARPARAM& p = Env().m_calendarParam;
    p.ResetToDefaults();
    p.year = 2013;
    p.month = 3;
    f.controller->SetToolMode(TM_INSERT_CALENDAR);
    f.Click(x, y);
    EXPECT_EQ(f.controller->Elements().size(), 1u);
    return dynamic_cast<CCalendarImage&>(*f.controller->Elements().at(0));
}

} // namespace

TEST(CalendarOnCanvas, ToolPlacesANewCalendarAtTheClick)
{
    MouseFixture f;
    const int undos = f.Undos();
    CCalendarImage& c = insertCalendar(f, 100, 100);
    EXPECT_EQ(c.m_kind, kElementCalendar);
    EXPECT_EQ(f.Frame(0), QRectF(100, 100, 280, 270));
    EXPECT_EQ(c.m_cells.size(), 44u);
    EXPECT_EQ(f.controller->Selected(), 0);
    EXPECT_EQ(f.Undos(), undos + 1);
    for (int32_t flag : Env().m_calendarParam.changed)
        EXPECT_EQ(flag, 0);
}

TEST(CalendarOnCanvas, ContentEditingPicksTheCellUnderAClick)
{
    MouseFixture f;
    CCalendarImage& c = insertCalendar(f, 100, 100);
    f.controller->EditElement(&c, 0);
    ASSERT_EQ(f.controller->ToolMode(), TM_EDIT_CONTENT);

    // The content press hands the point to the calendar, which picks the
    // cell and finds the caret in it.
    f.controller->SetEditedElement(0);
    ASSERT_TRUE(f.controller->LocateCaret(QPointF(100 + 220, 100 + 85), 1)); // the middle of the 1st
    EXPECT_EQ(c.m_selectedCell, 13);
    EXPECT_EQ(f.controller->EditedText(), c.m_cells[13].get());
    EXPECT_FALSE(f.controller->LocateCaret(QPointF(100 + 20, 100 + 85), 1)); // a blank cell
    EXPECT_EQ(c.m_selectedCell, -1);

    // The caret tick places the caret in the picked cell, in page units.
    ASSERT_TRUE(f.controller->LocateCaret(QPointF(100 + 220, 100 + 85), 1));
    ASSERT_TRUE(f.controller->PlaceCaret());
    const auto caret = tagCARETINFO::FromWords(f.controller->CaretWords());
    EXPECT_TRUE(QRectF(300, 170, 40, 40).contains(QPointF(caret.topX, caret.topY)));
}
