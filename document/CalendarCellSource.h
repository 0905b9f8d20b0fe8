#pragma once

class CArtfont;

// What the text formatting uses of a calendar element: the cell being
// edited. The calendar element implements it.
class CalendarCellSource {
public:
    virtual ~CalendarCellSource() = default;
    // The selected cell, or null.
    virtual CArtfont* GetSelectedCell() = 0;
};
