/*
 * Checks the arithmetic behind the page buttons and page labels with tables of plain numbers; no
 * document or canvas is needed. Slots count from 0, the cover, and lastSlot is the last valid
 * slot, not the number of slots. A double-page album puts two inner pages on a spread, which is
 * why the page count is passed beside the slot.
 */
#include "app/PageNavigation.h"

#include <gtest/gtest.h>

namespace {

// target is -1 where the command has nowhere to go: back from slot 0, on from the last slot, in an
// album without slots (lastSlot -1) or for an unknown command. kFirst on slot 0 still gives 0.
struct TargetCase {
    int command;
    int current;
    int lastSlot;
    int target;
};

TEST(PageNavigation, CommandsGoToTheirSlotAndStopAtTheEnds)
{
    const TargetCase cases[] = {
        {PageNavigation::kFirst, 5, 11, 0},     {PageNavigation::kFirst, 0, 11, 0},
        {PageNavigation::kPrevious, 5, 11, 4},  {PageNavigation::kPrevious, 1, 11, 0},
        {PageNavigation::kPrevious, 0, 11, -1}, {PageNavigation::kNext, 5, 11, 6},
        {PageNavigation::kNext, 10, 11, 11},    {PageNavigation::kNext, 11, 11, -1},
        {PageNavigation::kLast, 3, 11, 11},     {PageNavigation::kLast, 0, 19, 19},
        {PageNavigation::kNext, 0, 0, -1},      {PageNavigation::kPrevious, 0, 0, -1},
        {PageNavigation::kNext, 0, -1, -1},     {999, 3, 11, -1},
    };
    for (const TargetCase& c : cases)
        EXPECT_EQ(PageNavigation::Target(c.command, c.current, c.lastSlot), c.target)
            << c.command << " from " << c.current << " of " << c.lastSlot;
}

struct EnabledCase {
    int slot;
    int lastSlot;
    int pages;
    std::array<bool, 4> enabled; // first, previous, next, last
};

TEST(PageNavigation, ButtonsFollowTheSlotAndAOnePageAlbumHasNone)
{
    // In the row {0, 0, 1} the only slot is first and last at once, so both pairs of buttons go
    // off.
    const EnabledCase cases[] = {
        {0, 11, 20, {false, false, true, true}},  {5, 11, 20, {true, true, true, true}},
        {11, 11, 20, {true, true, false, false}}, {0, 0, 1, {false, false, false, false}},
        {0, 1, 2, {false, false, true, true}},    {1, 1, 2, {true, true, false, false}},
    };
    for (const EnabledCase& c : cases)
        EXPECT_EQ(PageNavigation::Enabled(c.slot, c.lastSlot, c.pages), c.enabled) << c.slot << "/" << c.pages;
}

struct LabelCase {
    int slot;
    int lastSlot;
    int pages;
    bool single;
    const char* status;
    const char* label;
};

TEST(PageNavigation, LabelsNameCoverInnerPagesSpreadsAndBackCover)
{
    // On a spread, slot s shows pages 2s - 2 and 2s - 1: slot 3 gives 4-5, slot 10 gives 18-19.
    // Slot 1 holds page 1 alone, and the last slot is named instead of numbered.
    const LabelCase cases[] = {
        // A single-page album of 20 pages: 20 slots.
        {0, 19, 20, true, "封面/共20页", "册 (封面)"},
        {1, 19, 20, true, "第1页/共20页", "册 (第1页)"},
        {7, 19, 20, true, "第7页/共20页", "册 (第7页)"},
        {19, 19, 20, true, "底页/共20页", "册 (底页)"},
        // A double-page album of 20 pages: 12 slots of spreads.
        {1, 11, 20, false, "第1页/共20页", "册 (第1页)"},
        {3, 11, 20, false, "第4-5页/共20页", "册 (第4-5页)"},
        {10, 11, 20, false, "第18-19页/共20页", "册 (第18-19页)"},
        {11, 11, 20, false, "底页/共20页", "册 (底页)"},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(PageNavigation::StatusText(c.slot, c.lastSlot, c.pages, c.single), QString::fromUtf8(c.status));
        EXPECT_EQ(PageNavigation::LabelText(QStringLiteral("册"), c.slot, c.lastSlot, c.single),
                  QString::fromUtf8(c.label));
    }
}

} // namespace

TEST(PageNavigation, PageTemplatesAreListedAgainWhenThePageKindMayChange)
{
    // previous is the slot being left. Without halves, 112 from 1 steps back onto the cover and
    // gives true, while 112 from 2 gives false. With halves, slot 1 and the last slot differ from
    // the spreads too, so 112 from 2 turns true.
    struct Case {
        int command, previous, last;
        bool halves, changes;
    } cases[] = {
        {145, 5, 11, false, true},  {112, 1, 11, false, true},  {112, 2, 11, false, false},
        {112, 2, 11, true, true},   {112, 11, 11, true, true},  {112, 5, 11, true, false},
        {112, 0, 11, true, false},  // nothing before the cover
        {113, 0, 11, false, true},  {113, 1, 11, false, false}, {113, 1, 11, true, true},
        {113, 10, 11, true, true},  {113, 5, 11, true, false},  {113, 11, 11, true, false},
        {146, 5, 11, false, false}, {146, 5, 11, true, true},   {146, 0, 1, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageNavigation::PageKindMayChange(c.command, c.previous, c.last, c.halves), c.changes)
            << c.command << " from " << c.previous << (c.halves ? " halves" : "");
}
