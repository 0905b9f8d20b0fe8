/*
 * Runs the setup dialog and serves as its host, giving it the calendar, redraws and the undo step.
 * The canvas is asked for anew at each call and may be null, so no canvas pointer is kept between
 * calls. m_before lives only during Run() and links the page's state at opening to PushUndo().
 */
#include "app/ui/CalendarSetupRunner.h"

#include "canvas/CanvasController.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "elements/composite/CCalendarImage.h"
#include "elements/composite/ui/CCalendarSetupDlg.h"

#include <algorithm>

CalendarSetupRunner::CalendarSetupRunner(std::function<CanvasController*()> canvas, QWidget* parent)
    : m_canvas(std::move(canvas)), m_parent(parent)
{
}

CalendarSetupRunner::~CalendarSetupRunner() = default;

int CalendarSetupRunner::Run()
{
    if (!m_dialog)
        m_dialog = std::make_unique<CCalendarSetupDlg>(this, m_parent);
    CanvasController* canvas = m_canvas ? m_canvas() : nullptr;
    // The live preview changes the calendar before OK: the undo step has to
    // go back to the page as it is now.
    m_before = canvas && SelectedCalendar() ? canvas->SnapshotPage() : nullptr;
    const int result = m_dialog->exec();
    m_before.reset();
    return result;
}

CCalendarImage* CalendarSetupRunner::SelectedCalendar()
{
    CanvasController* canvas = m_canvas ? m_canvas() : nullptr;
    CRendImage* e = canvas ? canvas->GetSelectedElement() : nullptr;
    // The kind and editability are tested before the cast, so a locked calendar counts as no
    // selection.
    if (!e || e->m_kind != kElementCalendar || !e->IsEditable())
        return nullptr;
    return dynamic_cast<CCalendarImage*>(e);
}

void CalendarSetupRunner::RedrawPage()
{
    if (CanvasController* canvas = m_canvas ? m_canvas() : nullptr)
        canvas->RenderPage(1, 1, 1, 1);
}

void CalendarSetupRunner::PushUndo()
{
    CanvasController* canvas = m_canvas ? m_canvas() : nullptr;
    if (!canvas)
        return;
    // An OK that changed nothing leaves the album as it was.
    const auto& pending = Env().m_calendarParam.changed;
    // Either a live change or one nonzero flag in the pending settings counts as a change.
    const bool changed =
        Env().m_formatDialogLive || std::any_of(pending.begin(), pending.end(), [](int32_t f) { return f != 0; });
    if (!changed)
        return;
    // Without a snapshot, as when no calendar was selected at the start, the canvas makes the undo
    // step itself.
    if (m_before)
        canvas->PushUndoStep(std::move(m_before), true);
    else
        canvas->PushUndo(true);
}
