#pragma once

// What the frame's calendar commands use of a calendar element (kind 17):
// building its cells again after the environment's calendar parameter
// block changed. The calendar element implements it.
class CalendarCellBuilder {
public:
    virtual ~CalendarCellBuilder() = default;
    // allParameters: every cell from every parameter; else only what the
    // block's change flags name, which clears those flags.
    virtual void BuildCells(bool allParameters) = 0;
};
