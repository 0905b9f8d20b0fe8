#pragma once

#include "document/CEnvParam.h"
#include "document/CalendarParam.h"
#include "elements/composite/CCalendarImage.h"
#include "elements/composite/CalendarSetup.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velmora::test {

// The canvas side of the calendar setup: the selected calendar, and counts
// of page redraws and undo steps.
struct RecordingSetupHost : CalendarSetupHost {
    CCalendarImage* calendar = nullptr;
    int redraws = 0;
    int undoSteps = 0;
    CCalendarImage* SelectedCalendar() override { return calendar; }
    void RedrawPage() override { ++redraws; }
    void PushUndo() override { ++undoSteps; }
};

// Every test starts and ends with a new environment.
class CalendarTest : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }

    static tagCALENDARPARAM& Block() { return Env().m_calendarParam; }

    // A calendar of the month built from the block (all settings), after
    // the block was put back to its defaults and changed by tweak.
    static std::unique_ptr<CCalendarImage> Build(int year, int month,
                                                 const std::function<void(tagCALENDARPARAM&)>& tweak = {})
    {
        tagCALENDARPARAM& p = Block();
        p.ResetToDefaults();
        p.year = year;
        p.month = month;
        if (tweak)
            tweak(p);
        auto c = std::make_unique<CCalendarImage>();
        c->BuildCells(1);
        return c;
    }

    // A cell's text as UTF-8.
    static std::string Text(const CCalendarImage& c, size_t index)
    {
        return platform::FromGbk(c.m_cells.at(index)->m_text).toStdString();
    }
    static int Kind(const CCalendarImage& c, size_t index) { return c.m_cells.at(index)->m_cellKind; }
};

} // namespace velmora::test
