// CanvasController: the caret of a calendar cell under in-place editing.
// The calendar picks the cell under a click and computes the caret of its
// cell itself.
#include "canvas/CanvasController.h"

#include "elements/composite/CCalendarImage.h"

bool CanvasController::CalendarCaret(CRendImage* element, tagCARETINFO& caret, int pick)
{
    auto* calendar = dynamic_cast<CCalendarImage*>(element);
    if (!calendar)
        return false;
    caret.found = 0;
    calendar->GetCellEditFrame(&caret, pick);
    return true;
}
