// CanvasController: construction, the timers, focus, the view toggles and
// the queued messages to the main view.
#include "canvas/CanvasController.h"

#include "canvas/CanvasClock.h"
#include "canvas/CanvasHost.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"

#include <QMetaObject>

// Ties the page state held in members to the clock, the host and the window. Timer ticks enter
// through the handler set here, and OnTimer sorts them by id into page turn, hint bubble and caret
// blink. Messages to the host that go through post are queued on the event loop, while
// OnViewCommand calls the host directly. The toggles flip a setting and then render or place the
// page again. The page-building methods at the end only change members, so their caller has to
// render afterwards.
CanvasController::CanvasController(CanvasHost* host, CanvasClock* clock) : m_host(host), m_clock(clock)
{
    if (!m_clock) {
        m_ownClock = std::make_unique<QtCanvasClock>();
        m_clock = m_ownClock.get();
    }
    m_clock->SetHandler([this](int id) { OnTimer(id); });
    m_caret[kCaretMode] = 1;
}

CanvasController::~CanvasController()
{
    // The handler captures this, and a clock passed in by the caller can outlive the controller,
    // so it must be detached here.
    m_clock->SetHandler(nullptr);
}

CFolvexDoc* CanvasController::document() const
{
    return Env().m_pDocument;
}

const CAlbumData* CanvasController::album() const
{
    // The album of the placed page wins over the document's, which lets a canvas without a
    // document still place pages.
    if (m_album)
        return m_album;
    const CFolvexDoc* doc = document();
    return doc ? doc->GetAlbum() : nullptr;
}

void CanvasController::post(std::function<void(CanvasHost&)> call)
{
    if (!m_host)
        return;
    // Runs from the event loop of the controller's thread; dropped with the
    // controller when it goes first.
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            if (m_host)
                call(*m_host);
        },
        Qt::QueuedConnection);
}

void CanvasController::PostPageContentChanged(int kind)
{
    post([kind](CanvasHost& host) { host.OnPageContentChanged(kind); });
}

void CanvasController::PostInitPages()
{
    post([](CanvasHost& host) { host.OnInitPages(); });
}

void CanvasController::SetWaitCursor(bool on)
{
    if (m_window)
        m_window->SetWaitCursor(on);
}

void CanvasController::invalidate()
{
    if (m_window)
        m_window->Invalidate();
}

void CanvasController::OnInitialUpdate()
{
    m_scrollPos = QPoint(0, 0);
    m_viewCentre = QPointF(0, 0);
    m_undoRing.clear();
    m_undoPos = 0;
    // Runs after the clear, so the new ring holds no old snapshots; with position 0 CanUndo
    // answers false.
    ensureRingSize();
}

void CanvasController::OnSetFocus()
{
    if (m_editState == 1) {
        m_clock->SetTimer(kTimerCaret, 100);
        // 10 is the value at which OnTimer draws the caret, so it appears on the first tick
        // instead of after a blink cycle.
        m_caretBlink = 10;
    }
}

void CanvasController::OnKillFocus()
{
    if (m_editState == 1)
        m_clock->KillTimer(kTimerCaret);
}

void CanvasController::OnTimer(int id)
{
    switch (id) {
    case kTimerPageTurn:
        StepPageTurn();
        break;
    case kTimerBubbleShow:
        // Killed on its first tick, so the timer acts as a one-shot; the hide timer does the same.
        m_clock->KillTimer(kTimerBubbleShow);
        // Only a hint still waiting is shown. With the 1000 ms wait from SetHint and 2000 ms here,
        // a bubble goes about 3 s after its wait began.
        if (m_prompt.m_state == CPromptMessage::Waiting) {
            m_prompt.m_state = CPromptMessage::Shown;
            m_clock->SetTimer(kTimerBubbleHide, 2000);
            invalidate();
        }
        break;
    case kTimerBubbleHide:
        m_clock->KillTimer(kTimerBubbleHide);
        m_prompt.m_state = CPromptMessage::Hidden;
        RepaintWithSelection(0);
        break;
    case kTimerCaret: {
        if (m_editState == 0) {
            m_clock->KillTimer(kTimerCaret);
            break;
        }
        const CRendImage* e = GetSelectedElement();
        const bool typed =
            e && (e->m_kind == kElementArtFont || e->m_kind == kElementBalloon || e->m_kind == kElementCalendar);
        if ((m_editState != 1 && m_editState != 3) || !typed)
            break;
        // The counter runs from 0 to 10 at 100 ms a tick: the caret is drawn at 10 and the count
        // set to 0, erased at 5, and drawn again on the tick after it reaches 10. If no caret is
        // found or a page turn runs, it stays at 10 and each tick tries again.
        if (m_caretBlink == 10) {
            // By position: the caret's ends follow the text as it is now.
            PlaceCaret();
            if (m_caret[kCaretFound] && !m_turning) {
                RepaintWithSelection(1);
                m_caretBlink = 0;
            }
        } else {
            ++m_caretBlink;
            if (m_caretBlink == 5 && !m_turning)
                RepaintWithSelection(0);
        }
        break;
    }
    default:
        break;
    }
}

int CanvasController::SetHint(QPoint anchor, int key, const QString& text)
{
    const int answer = m_prompt.SetPrompt(anchor, m_scrollPos, key, text);
    if (answer == CPromptMessage::StartWaiting || answer == CPromptMessage::RestartWaiting)
        m_clock->SetTimer(kTimerBubbleShow, 1000);
    else if (answer == CPromptMessage::StopWaiting)
        m_clock->KillTimer(kTimerBubbleShow);
    return answer;
}

void CanvasController::ToggleGrid()
{
    Env().ToggleGrid();
    RenderPage(1, 1, 1, 1);
}

void CanvasController::ToggleRuler()
{
    Env().ToggleRuler();
    const CAlbumData* a = album();
    if (!a)
        return;
    // kLastSpreadSlot is a marker rather than a slot index, so it is translated before PlacePage
    // gets it.
    AfterPlacement(PlacePage(
        *a, m_albumParam.m_slotNumber == CAlbumParam::kLastSpreadSlot ? a->GetLastSlot() : m_albumParam.m_slotNumber,
        true));
}

void CanvasController::ToggleCrossPageEditing()
{
    m_crossPageEditing = !m_crossPageEditing;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnViewCommand(int commandId)
{
    if (m_host)
        m_host->OnViewCommand(commandId);
}

// Leaves the text and the selection alone. State 0 also makes OnTimer drop a caret tick that still
// arrives.
void CanvasController::endTextEditing()
{
    m_editState = 0;
    m_editElement = -1;
    m_clock->KillTimer(kTimerCaret);
}

int CanvasController::AppendElement(std::unique_ptr<CRendImage> element)
{
    m_elements.push_back(std::move(element));
    return int(m_elements.size()) - 1;
}

int CanvasController::AppendElementOnTop(std::unique_ptr<CRendImage> element)
{
    const int index = AppendElement(std::move(element));
    m_zOrder.push_back(uint32_t(index));
    return index;
}

void CanvasController::SetDrawingOrder(std::vector<uint32_t> order)
{
    // The entries are indexes into m_elements and are not checked here.
    m_zOrder = std::move(order);
}

void CanvasController::SetBackground(int which, std::unique_ptr<CRendImage> background)
{
    m_backgrounds.at(size_t(which)) = std::move(background);
}

void CanvasController::AddSlot(std::unique_ptr<CModelArea> slot)
{
    m_slots.push_back(std::move(slot));
}

void CanvasController::SetBasePicture(const CResImage& picture, int layout)
{
    // BasePicture() hands out a reference to this member, so a caller may pass it back just to
    // change the layout; the copy onto itself is skipped.
    if (&picture != &m_basePicture)
        CopyResImage(picture, m_basePicture);
    m_basePictureLayout = layout;
}

// The drawing order and selection hold indexes into the element list, so they must be emptied with
// it.
void CanvasController::ClearElements()
{
    m_elements.clear();
    m_zOrder.clear();
    m_selected = -1;
    m_multiSelection.clear();
}

void CanvasController::ClearSlots()
{
    m_slots.clear();
}

void CanvasController::SetElement(int index, std::unique_ptr<CRendImage> element)
{
    // The old element is destroyed, so pointers to it become invalid; at() throws for an index
    // outside the list, including -1.
    m_elements.at(size_t(index)) = std::move(element);
}
