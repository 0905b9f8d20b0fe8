#pragma once

#include "elements/composite/CalendarSetup.h"

#include <functional>
#include <memory>

class CanvasController;
class CCalendarSetupDlg;
class CCanvasUndo;
class QWidget;

// The frame's calendar setup command: runs the one setup dialog modally on
// the calendar selected in the canvas of the moment. The dialog previews
// every change on the calendar at once; an OK that changed it is one undo
// step back to the page as it was when the dialog opened (and marks the
// album changed); Cancel leaves the page and the album as they were.
// Without a selected calendar the dialog edits the calendar settings only.
class CalendarSetupRunner : public CalendarSetupHost {
public:
    // canvas: the canvas controller of the moment (may give null); parent:
    // the dialog's owner window.
    CalendarSetupRunner(std::function<CanvasController*()> canvas, QWidget* parent);
    ~CalendarSetupRunner() override;
    CalendarSetupRunner(const CalendarSetupRunner&) = delete;
    CalendarSetupRunner& operator=(const CalendarSetupRunner&) = delete;

    // One modal run; the dialog's result.
    int Run();
    // The dialog, made on the first run.
    CCalendarSetupDlg* Dialog() const { return m_dialog.get(); }

    // CalendarSetupHost
    CCalendarImage* SelectedCalendar() override;
    void RedrawPage() override;
    void PushUndo() override;

private:
    std::function<CanvasController*()> m_canvas;
    QWidget* m_parent;
    std::unique_ptr<CCalendarSetupDlg> m_dialog;
    // The page when the run started (with a calendar selected).
    std::unique_ptr<CCanvasUndo> m_before;
};
