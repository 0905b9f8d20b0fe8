// CanvasController: the mouse on a text under typing: the caret at the
// press, selection growth while dragging, dragging the selected characters
// out, the content pick of calendars and comics, and glyph drags of an art
// font in glyph editing.
#include "canvas/CanvasController.h"

#include "canvas/CanvasClock.h"
#include "canvas/CharacterClipboard.h"
#include "document/CRendImage.h"
#include "document/CalendarCellSource.h"
#include "elements/composite/CCartoonImage.h"
#include "geometry/GeometryHelpers.h"
#include "elements/text/CArtfont.h"

namespace {

constexpr int kHitBalloonFrame = 109;

// The press starts a move, resize or rotate drag.
[[nodiscard]] bool startsTransformDrag(int mode)
{
    // Both tests rely on the order of the tool mode values: the move modes must stay contiguous,
    // and the four corner modes must follow one another from TM_SIZE_CORNER1.
    return (mode >= TM_MOVE && mode <= TM_MOVE_IN_CROP) || (mode >= TM_SIZE_CORNER1 && mode <= TM_SIZE_CORNER1 + 3);
}

[[nodiscard]] bool selectionEmpty(const CArtfont& t)
{
    return t.m_selStartLine == t.m_selEndLine && t.m_selStartChar == t.m_selEndChar;
}

[[nodiscard]] bool isTypedKind(int kind)
{
    return kind == kElementArtFont || kind == kElementBalloon || kind == kElementCalendar;
}

} // namespace

// Finds the text object that holds the typed characters: the art font itself, the calendar's
// selected cell or the comic's edited balloon. The pointer is borrowed and is null when nothing is
// edited or the element's class does not match its kind, so callers must test it.
CArtfont* CanvasController::EditedText() const
{
    // IsValidElement reads -1 as the selected element; no element is edited then.
    if (m_editElement < 0 || !IsValidElement(m_editElement))
        return nullptr;
    CRendImage* edited = m_elements[size_t(m_editElement)].get();
    switch (edited->m_kind) {
    case kElementArtFont:
        return dynamic_cast<CArtfont*>(edited);
    case kElementCalendar:
        if (auto* calendar = dynamic_cast<CalendarCellSource*>(edited))
            return calendar->GetSelectedCell();
        return nullptr;
    case kElementBalloon:
        if (auto* comic = dynamic_cast<CCartoonImage*>(edited))
            return comic->EditedBalloonText();
        return nullptr;
    default:
        return nullptr;
    }
}

CArtfont* CanvasController::TypedText() const
{
    const CRendImage* selected = GetSelectedElement();
    // Narrower than EditedText: in state 2 (press or paused typing) and state 3 (characters being
    // dragged out) there is no typed text.
    if (m_editState != 1 || !selected || !isTypedKind(selected->m_kind))
        return nullptr;
    return EditedText();
}

bool CanvasController::LocateCaret(QPointF p, int pick)
{
    // The caret is unpacked from m_caret, located by the point and packed again. The found flag is
    // cleared first, so an element that places nothing gives false, yet the new hit point is still
    // stored.
    tagCARETINFO caret = tagCARETINFO::FromWords(m_caret);
    caret.hitX = float(p.x());
    caret.hitY = float(p.y());
    caret.found = 0;
    caret.mode = tagCARETINFO::kByPoint;
    if (m_editElement >= 0 && IsValidElement(m_editElement)) {
        CRendImage* edited = m_elements[size_t(m_editElement)].get();
        // Only calendars and comics pick another cell or balloon.
        if (CalendarCaret(edited, caret, pick)) {
            // placed in the calendar's picked cell
        } else if (auto* text = dynamic_cast<CArtfont*>(edited)) {
            text->UpdateCaret(caret);
        } else if (auto* comic = dynamic_cast<CCartoonImage*>(edited)) {
            comic->GetBalloonEditFrame(caret, pick != 0);
        }
    }
    m_caret = caret.ToWords();
    return caret.found != 0;
}

bool CanvasController::PlaceCaret()
{
    // The counterpart of LocateCaret: it keeps the caret's line and character and asks for the
    // position on the page. It works on the selected element, not on m_editElement.
    tagCARETINFO caret = tagCARETINFO::FromWords(m_caret);
    caret.mode = tagCARETINFO::kByPosition;
    // Kinds whose own caret routine this canvas does not reach keep the
    // caret as it stands.
    if (CalendarCaret(GetSelectedElement(), caret, 0)) {
        // placed in the calendar's selected cell
    } else if (auto* text = dynamic_cast<CArtfont*>(GetSelectedElement())) {
        caret.found = 0;
        text->UpdateCaret(caret);
    } else if (auto* comic = dynamic_cast<CCartoonImage*>(GetSelectedElement())) {
        caret.found = 0;
        comic->GetBalloonEditFrame(caret, false);
    }
    m_caret = caret.ToWords();
    return caret.found != 0;
}

void CanvasController::OnTextPress(int flags, QPointF p)
{
    (void)flags;
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    // The hit test decides whether a handle was pressed or the text itself; only the text leads to
    // caret placing.
    const int hit = HitTestAt(m_selected, p, false);
    const bool onText = hit == HIT_BODY || hit == kHitBalloonFrame;
    if (startsTransformDrag(m_toolMode) && !onText && m_editState == 1) {
        // Typing pauses for the drag; the release takes it up again.
        m_editState = 2;
        return;
    }
    CArtfont* text = EditedText();
    if (!onText || m_editState != 1 || !text || text->m_text.empty())
        return;

    m_toolMode = TM_TEXT_PRESS;
    // State 2 is what OnTextDrag requires, together with TM_TEXT_PRESS, to grow the selection.
    m_editState = 2;
    // The caret must be located first, because the selection test below reads its line and
    // character from m_caret.
    const bool found = LocateCaret(p, 1);
    // A press inside the selected characters starts dragging them out. They go through a file,
    // written with their styles before the drag begins.
    if (text->IsInSelection(m_caret[kCaretLine], m_caret[kCaretCharacter]) == 1) {
        const QString path = CharacterClipboard::FilePath();
        std::vector<std::unique_ptr<CFontstyle>> styles;
        const std::string selected = text->GetSelectedText(&styles);
        if (!CharacterClipboard::Write(path, selected, styles))
            return;
        m_editState = 3;
        m_pressed = 0;
        // With no window, or a drag that returns 0, the press falls through and acts as a plain
        // click that collapses the selection.
        const int result = m_window ? m_window->DragCharactersOut(path) : 0;
        if (result != 0)
            return; // the drop target did the rest
        m_editState = 1;
    }
    if (found) {
        m_caretBlink = 10;
        // Both ends are put at the caret, which makes it the fixed point from which OnTextDrag
        // grows the selection.
        text->m_selStartLine = text->m_selEndLine = m_caret[kCaretLine];
        text->m_selStartChar = text->m_selEndChar = m_caret[kCaretCharacter];
    }
    // For a calendar or comic the text is a different object from the element on the page, so both
    // are marked.
    text->m_reRender = 1;
    e->m_reRender = 1;
    RenderPage(0, 1, 1, 0);
}

void CanvasController::OnTextDrag(int flags, QPointF p)
{
    (void)flags;
    if (m_toolMode == TM_GLYPH_NODE || m_toolMode == TM_GLYPH_MOVE) {
        auto* art = dynamic_cast<CArtfont*>(GetSelectedElement());
        if (!art)
            return;
        QPointF pointer = p, previous = m_pressPoint;
        // Both points are converted in place on copies, so p keeps its page coordinates for
        // m_pressPoint below.
        art->GetElementRotatedPoint(pointer);
        art->GetElementRotatedPoint(previous);
        art->m_enteredPoints = {pointer, previous};
        art->ApplyGlyphDrag(m_toolMode == TM_GLYPH_MOVE ? 1 : 0);
        art->m_reRender = 1;
        // The press point follows the pointer, so each step hands ApplyGlyphDrag only the movement
        // since the last one.
        m_pressPoint = p;
        // The live redraw is flat.
        const double x = art->m_angleX, y = art->m_angleY, z = art->m_angleZ, w = art->m_angle4;
        // The angles are cleared only for the render that follows. Leaving the method before they
        // are restored would keep the text flat.
        art->m_angleX = art->m_angleY = art->m_angleZ = art->m_angle4 = 0;
        RenderPage(0, 1, 1, 0);
        art->m_angleX = x;
        art->m_angleY = y;
        art->m_angleZ = z;
        art->m_angle4 = w;
        return;
    }
    if (m_toolMode != TM_TEXT_PRESS)
        return;
    CArtfont* text = EditedText();
    if (!text)
        return;
    // Pick 0 asks for no new cell or balloon, so the drag stays within the text that was pressed.
    const bool found = LocateCaret(p, 0);
    if (found && m_editState == 2) {
        const int line = m_caret[kCaretLine], character = m_caret[kCaretCharacter];
        if (line <= text->m_selStartLine)
            text->m_selStartLine = line;
        else
            text->m_selEndLine = line;
        if (character <= text->m_selStartChar && text->m_selStartLine == text->m_selEndLine)
            text->m_selStartChar = character;
        else
            text->m_selEndChar = character;
    }
    // Without selected characters there is nothing new to show, so the render is saved.
    if (selectionEmpty(*text))
        return;
    text->m_reRender = 1;
    if (m_editElement >= 0 && IsValidElement(m_editElement))
        m_elements[size_t(m_editElement)]->m_reRender = 1;
    RenderPage(0, 1, 1, 0);
}

void CanvasController::OnTextRelease(int flags, QPointF p)
{
    (void)flags;
    // Only glyph drags are finished here; a text press has already set its selection while
    // dragging.
    if (m_toolMode != TM_GLYPH_NODE && m_toolMode != TM_GLYPH_MOVE)
        return;
    auto* art = dynamic_cast<CArtfont*>(GetSelectedElement());
    if (!art)
        return;
    const QPointF c = art->FrameCentre();
    // The minus sign turns both points back about the frame's centre: an element rotated by 90
    // degrees has its points turned by -90, into its own unturned frame.
    const double turn = art->m_rotation * -kPi / 180.0;
    const QPointF release = RotatePointAbout(float(c.x()), float(c.y()), turn, p);
    const QPointF last = RotatePointAbout(float(c.x()), float(c.y()), turn, m_pressPoint);
    art->m_enteredPoints = {release, last};
    art->ApplyGlyphDrag(m_toolMode == TM_GLYPH_MOVE ? 1 : 0);
    art->m_reRender = 1;
    m_clock->SetTimer(kTimerCaret, 100);
}

void CanvasController::OnTextDoubleClick(QPointF p)
{
    // Works on the selected element, and only if it is itself an art font; calendars and comics
    // are left alone.
    auto* art = dynamic_cast<CArtfont*>(GetSelectedElement());
    if (!art)
        return;
    tagCARETINFO caret = tagCARETINFO::FromWords(m_caret);
    caret.mode = tagCARETINFO::kByPoint;
    caret.hitX = float(p.x());
    caret.hitY = float(p.y());
    art->UpdateCaret(caret);
    m_caret = caret.ToWords();
    m_caretBlink = 10;
}

void CanvasController::OnContentPress(int flags, QPointF p)
{
    (void)flags;
    // The cell or balloon under the point is picked by the calendar's or
    // the comic's own caret routine.
    const int edited = m_editElement;
    // LocateCaret looks only at m_editElement, so it is set before the call and put back if no
    // caret was found.
    m_editElement = m_selected;
    if (LocateCaret(p, 1)) {
        m_editState = 1;
        m_clock->SetTimer(kTimerCaret, 100);
    } else {
        m_editElement = edited;
        m_editState = 0;
    }
    m_caretBlink = 10;
    RenderPage(1, 1, 1, 1);
}
