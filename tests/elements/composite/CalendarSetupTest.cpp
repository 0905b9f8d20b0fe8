/*
 * Drives the calendar setup as a user would and checks the parameter block, the previewed calendar
 * and the calls made to the host. A change goes into the block with flags, is applied to the
 * selected calendar if there is one, and stays pending in the block otherwise. A run that starts
 * with Open ends with Ok, Cancel or a reset to defaults, and these differ in which values stay and
 * whether an undo step is pushed.
 */
#include "CalendarTestUtil.h"

#include "elements/composite/CalendarSetup.h"

using velmora::test::CalendarTest;

namespace {

class CalendarSetupRules : public CalendarTest {
protected:
    // The base SetUp must come first because it renews the environment whose block Build fills.
    // The calendar is handed to the host before Open, so the run starts with a selection.
    void SetUp() override
    {
        CalendarTest::SetUp();
        calendar = Build(2013, 3);
        host.calendar = calendar.get();
        setup.Open();
    }
    // Cell 20 is 8 March 2013: the title, 7 weekday names and 5 blanks take indexes 0 to 12, so
    // day n lies at 12 + n. The style is looked up on each call, so no reference is held across a
    // rebuild.
    const CFontstyle& DayNumberStyle() { return calendar->m_cells[20]->GetCharStyle(0, 0); }

    std::unique_ptr<CCalendarImage> calendar;
    velmora::test::RecordingSetupHost host;
    // Declared after host because it is constructed with host's address; members are built in
    // order of declaration and destroyed in reverse.
    CalendarSetup setup{&host};
};

} // namespace

TEST_F(CalendarSetupRules, ChangesArePreviewedAndCancelPutsThemBack)
{
    setup.SetFace(CalendarSetup::Day, "Other");
    setup.ToggleBold(CalendarSetup::Day);
    EXPECT_EQ(DayNumberStyle().FaceName(), "Other");
    EXPECT_EQ(DayNumberStyle().m_font.lfWeight, 700);
    // One redraw for each of the two changes.
    EXPECT_EQ(host.redraws, 2);
    EXPECT_EQ(Env().m_formatDialogLive, 1);
    EXPECT_EQ(setup.AppliedFlags()[11], 1);
    EXPECT_EQ(setup.AppliedFlags()[27], 1);

    setup.Cancel();
    EXPECT_EQ(Block().dayFont, "Arial");
    EXPECT_EQ(Block().bold[2], 0);
    EXPECT_EQ(DayNumberStyle().FaceName(), "Arial");
    EXPECT_EQ(DayNumberStyle().m_font.lfWeight, 400);
    EXPECT_EQ(Env().m_formatDialogLive, 0);
    // A cancelled run leaves nothing to undo.
    EXPECT_EQ(host.undoSteps, 0);
}

TEST_F(CalendarSetupRules, OkKeepsTheChangesWithAnUndoStep)
{
    setup.SetColor(CalendarSetup::SundayColor, MakeColorRef(0, 0, 255));
    setup.Ok();
    EXPECT_EQ(host.undoSteps, 1);
    EXPECT_EQ(Block().sundayColor, MakeColorRef(0, 0, 255));
    // By the same count, index 15 is 3 March, a Sunday.
    EXPECT_EQ(calendar->m_cells[15]->GetCharStyle(0, 0).m_fillColor, MakeColorRef(0, 0, 255));
    EXPECT_EQ(Env().m_formatDialogLive, 0);
}

TEST_F(CalendarSetupRules, ListsNumbersAndTypedSizes)
{
    Block().titleAlign = 7;
    setup.SelectListEntry(CalendarSetup::TitleAlign, 1); // "左右居中": the vertical part stays
    EXPECT_EQ(Block().titleAlign, 7);
    // The entry replaces only the horizontal part of the stored value: with 7 in the block, entry
    // 1 leaves 7 and entry 0 gives 6.
    setup.SelectListEntry(CalendarSetup::TitleAlign, 0);
    EXPECT_EQ(Block().titleAlign, 6);

    // The affixes reach the calendar at once.
    setup.SetAffixes("#", "");
    // A "#" in the prefix comes out as a space in the title.
    EXPECT_EQ(Text(*calendar, 0), " March");

    // Typed sizes: a number above 0 only.
    struct Typed {
        const char* text;
        bool taken;
        int size;
    };
    // The cases build on each other: a refused text must leave the last accepted size, so 30
    // stands until " 18 " is taken, its blanks ignored.
    for (const Typed& t : {Typed{"30", true, 30}, Typed{"0", false, 30}, Typed{"abc", false, 30},
                           Typed{"-4", false, 30}, Typed{" 18 ", true, 18}}) {
        EXPECT_EQ(setup.SetTypedSize(CalendarSetup::Day, QString::fromUtf8(t.text)), t.taken) << t.text;
        EXPECT_EQ(Block().daySize, t.size) << t.text;
    }
    EXPECT_EQ(DayNumberStyle().m_font.lfHeight, 18);

    // Numbers outside their range are not taken.
    struct Number {
        CalendarSetup::Number which;
        int value;
        bool taken;
    };
    for (const Number& n :
         {Number{CalendarSetup::TitleRowHeight, 301, false}, Number{CalendarSetup::TitleRowHeight, 300, true},
          Number{CalendarSetup::DayRowHeight, 0, false}, Number{CalendarSetup::DayCellWidth, 1000, true},
          Number{CalendarSetup::GridWidth, 21, false}})
        EXPECT_EQ(setup.SetNumber(n.which, n.value), n.taken) << n.value;
    // The refused 301 was tried first, so 300 shows that the limit itself is allowed.
    EXPECT_FLOAT_EQ(Block().titleRowHeight, 300);
    EXPECT_FLOAT_EQ(Block().dayCellWidth, 1000);
    EXPECT_EQ(setup.SetAreaTransparency(1, 101), false);
    EXPECT_EQ(setup.SetAreaTransparency(1, 40), true);
    EXPECT_EQ(calendar->m_areaStyle[1].m_transparency, 40);
}

TEST_F(CalendarSetupRules, EachListSetsItsFieldAndFlagsWhatItChanges)
{
    struct Case {
        CalendarSetup::List list;
        int32_t tagCALENDARPARAM::*field;
        std::vector<int> flags;
    };
    const Case cases[] = {
        {CalendarSetup::MonthNames, &tagCALENDARPARAM::monthNameStyle, {21}},
        {CalendarSetup::WeekdayNames, &tagCALENDARPARAM::weekdayNameStyle, {20}},
        {CalendarSetup::SixthWeek, &tagCALENDARPARAM::sixthWeekMode, {19, 22}},
        {CalendarSetup::GridStyle, &tagCALENDARPARAM::gridStyle, {24}},
        {CalendarSetup::DayNumberAlign, &tagCALENDARPARAM::dayNumberAlign, {19}},
        {CalendarSetup::LunarAlign, &tagCALENDARPARAM::lunarAlign, {19}},
        {CalendarSetup::VerticalAlign, &tagCALENDARPARAM::dayVerticalAlign, {19}},
    };
    // Without a calendar nothing consumes the flags, so they can be read from the block after each
    // choice.
    host.calendar = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.list));
        Block().changed.fill(0);
        setup.SelectListEntry(c.list, 2);
        EXPECT_EQ(Block().*c.field, 2);
        // Collecting every raised flag, not just testing the expected ones, also catches a list
        // that marks too much.
        std::vector<int> flagged;
        for (size_t k = 0; k < Block().changed.size(); ++k) {
            if (Block().changed[k])
                flagged.push_back(int(k));
        }
        EXPECT_EQ(flagged, c.flags);
    }
}

TEST_F(CalendarSetupRules, ArrangementSwitchesWithoutACalendar)
{
    host.calendar = nullptr; // the changes stay in the block, flagged
    Block().changed.fill(0);
    setup.SetHorizontal(false);
    EXPECT_EQ(Block().horizontal, 0);
    EXPECT_EQ(Block().changed[19], 0); // the layout was not mirrored
    EXPECT_EQ(Block().changed[22], 1);
    EXPECT_EQ(Env().m_formatDialogLive, 1);

    setup.ToggleArrangeLeft();
    setup.ToggleVerticalMonthLetters();
    // Clearing the flags here leaves only those that the switch back raises. That switch also
    // turns off both vertical options set just before.
    Block().changed.fill(0);
    setup.SetHorizontal(true);
    EXPECT_EQ(Block().changed[19], 1);
    EXPECT_EQ(Block().arrangeLeft, 0);
    EXPECT_EQ(Block().verticalMonthLetters, 0);
    EXPECT_EQ(host.redraws, 0);

    // Cancel still restores the block.
    setup.Cancel();
    EXPECT_EQ(Block().horizontal, 1);
    EXPECT_EQ(Block().changed[22], 1); // applied during the run: the next rebuild takes the old value
}

TEST_F(CalendarSetupRules, DefaultsResetTheBlockAndTheCalendar)
{
    setup.SetFace(CalendarSetup::Day, "Other");
    setup.ResetToDefaults();
    EXPECT_EQ(Block().dayFont, "Arial");
    EXPECT_EQ(DayNumberStyle().FaceName(), "Arial");
    // Unlike Cancel, the reset counts as an edit: it pushes an undo step, and it ends the run
    // without Ok.
    EXPECT_EQ(host.undoSteps, 1);
    EXPECT_EQ(Env().m_formatDialogLive, 0);
}
