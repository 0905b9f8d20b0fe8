// CanvasController: keyboard input. While a text is typed into, characters
// and the editing keys change it byte by byte in GBK; otherwise the arrow
// keys nudge the selection or scroll, and Delete deletes it. Also the
// glyph-editing toggle.
#include "canvas/CanvasController.h"

#include "canvas/CanvasHost.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CommandIds.h"
#include "document/TextHelpers.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <algorithm>

namespace {

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kScrollStep = 10;

[[nodiscard]] bool selectionEmpty(const CArtfont& t)
{
    return t.m_selStartLine == t.m_selEndLine && t.m_selStartChar == t.m_selEndChar;
}

// The caret's place (line L, byte C) in the caret record.
struct CaretPlace {
    int line = 0;
    int character = 0;
};

// Removes n bytes at (line, at) with their styles.
void eraseBytes(CArtfont& t, std::vector<std::string>& lines, int line, int at, int n)
{
    for (int k = 0; k < n; ++k)
        t.InsertCharStyle(line, at, 0);
    lines[size_t(line)].erase(size_t(at), size_t(n));
    t.m_text = JoinTextLines(lines);
}

// Steps back over one character: a trail byte takes its lead byte along.
int stepBack(const std::string& line, int c)
{
    if (c <= 0)
        return c;
    --c;
    if (c > 0 && !IsCharEndByte(line, c - 1))
        --c;
    return c;
}

// The mirror of stepBack: in the same line a caret at 1 goes to 2, sees that byte 1 is a lead byte
// and ends at 3. It does not go past the line's end.
int stepForward(const std::string& line, int c)
{
    const int length = int(line.size());
    if (c >= length)
        return c;
    ++c;
    if (c < length && !IsCharEndByte(line, c - 1))
        ++c;
    return c;
}

// A caret inside a double-byte character moves to its start.
int onCharacterBoundary(const std::string& line, int c)
{
    if (c > 0 && !IsCharEndByte(line, c - 1))
        --c;
    return c;
}

// The caret keys' working state while typing: the text's lines and the
// caret at line L, byte C.
struct TypingCaret {
    CArtfont& t;
    std::vector<std::string> lines;
    int L = 0, C = 0;
    bool empty = false; // no characters selected
    void collapseTo(int line, int character)
    {
        L = line;
        C = character;
        t.m_selStartLine = t.m_selEndLine = L;
        t.m_selStartChar = t.m_selEndChar = C;
    }
};

// Left or right: one character along, the selection growing with Shift;
// without Shift a selection collapses to its side. True when the
// selection changed.
bool caretSideways(TypingCaret& k, bool right, bool shift)
{
    CArtfont& t = k.t;
    if (!shift && !k.empty) {
        if (right)
            k.collapseTo(t.m_selEndLine, t.m_selEndChar);
        else
            k.collapseTo(t.m_selStartLine, t.m_selStartChar);
        return true;
    }
    const std::string& line = k.lines[size_t(k.L)];
    k.C = right ? stepForward(line, k.C) : stepBack(line, k.C);
    if (!shift) {
        k.collapseTo(k.L, k.C);
        return false;
    }
    if (right) {
        // The end that the caret stands on moves. With bytes 2 to 5 selected, Shift+Right from 5
        // sets the end to 6, while from 2 it sets the start to 3 and the selection shrinks.
        if (t.m_selEndChar < k.C && k.L == t.m_selEndLine)
            t.m_selEndChar = k.C;
        else
            t.m_selStartChar = k.C;
    } else {
        if (k.C < t.m_selStartChar && k.L == t.m_selStartLine)
            t.m_selStartChar = k.C;
        else
            t.m_selEndChar = k.C;
    }
    return true;
}

// Up or down a line, the selection growing with Shift.
bool caretUpDown(TypingCaret& k, bool up, bool shift)
{
    CArtfont& t = k.t;
    bool changed = false;
    // A selection collapses to its upper or lower side first, and the line step then starts from
    // there.
    if (!shift && !k.empty) {
        if (up)
            k.collapseTo(t.m_selStartLine, t.m_selStartChar);
        else
            k.collapseTo(t.m_selEndLine, t.m_selEndChar);
        changed = true;
    }
    int& L = k.L;
    int& C = k.C;
    // MoveCaretUp and MoveCaretDown are given only a caret that lies inside the text.
    if (L < 0 || size_t(L) >= k.lines.size() || C > int(k.lines[size_t(L)].size()))
        return changed;
    if (up)
        t.MoveCaretUp(L, C);
    else
        t.MoveCaretDown(L, C);
    const std::string& line = k.lines[size_t(L)];
    if (up)
        C = std::min(C, int(line.size()));
    else if (C < 0 || C >= int(line.size()))
        C = int(line.size());
    // The new line may be shorter or have a double-byte character at that byte. The caret is
    // therefore cut to the line's length first and then moved off a trail byte.
    C = onCharacterBoundary(line, C);
    if (!shift) {
        k.collapseTo(L, C);
        return changed;
    }
    const bool moveStart = up ? (t.m_selStartLine >= L || t.m_selEndLine < t.m_selStartLine)
                              : !(L >= t.m_selEndLine || t.m_selEndLine < t.m_selStartLine);
    if (moveStart) {
        t.m_selStartLine = L;
        t.m_selStartChar = C;
    } else {
        t.m_selEndLine = L;
        t.m_selEndChar = C;
    }
    return true;
}

// Delete: the selection, or the character after the caret (at a line's
// end the next line joins it).
void deleteForward(TypingCaret& k)
{
    CArtfont& t = k.t;
    if (!k.empty) {
        t.DeleteSelection(1);
        // DeleteSelection changed the text, so the old copy of the lines no longer fits and is
        // read again.
        k.lines = t.Lines();
        k.collapseTo(t.m_selStartLine, t.m_selStartChar);
        return;
    }
    std::vector<std::string>& lines = k.lines;
    const size_t L = size_t(k.L);
    const std::string& line = lines[L];
    if (size_t(k.C) == line.size() && L + 1 < lines.size()) {
        lines[L] += lines[L + 1];
        lines.erase(lines.begin() + std::ptrdiff_t(L) + 1);
        t.m_text = JoinTextLines(lines);
    } else if (size_t(k.C) < line.size()) {
        // A byte that ends a character stands alone and goes by itself; otherwise it is a lead
        // byte and takes its trail byte along. At the end of the last line neither branch applies
        // and nothing is removed.
        eraseBytes(t, lines, k.L, k.C, IsCharEndByte(line, k.C) ? 1 : 2);
    }
    k.collapseTo(k.L, k.C);
}

} // namespace

void CanvasController::OnInputMethodText(const QString& text)
{
    // A double-byte character reaches OnChar as two calls, lead byte first. They must come
    // directly one after the other, because OnChar keeps the half character in the text in
    // between.
    for (unsigned char byte : platform::ToGbk(text))
        OnChar(byte);
}

void CanvasController::OnChar(int code)
{
    CArtfont* t = TypedText();
    if (!t) {
        if (Env().m_fullScreenPreview && code == kEscape)
            OnViewCommand(CANVAS_FULL_SCREEN);
        return;
    }
    // L, C and lines are working copies. The cases change them, and the common end of the function
    // writes the caret and selection back.
    int L = m_caret[kCaretLine], C = m_caret[kCaretCharacter];
    std::vector<std::string> lines = t->Lines();
    auto deleteSelection = [&] {
        if (selectionEmpty(*t))
            return;
        t->DeleteSelection(1);
        L = t->m_selStartLine;
        C = t->m_selStartChar;
        lines = t->Lines();
    };
    // Worked out before any deletion, so it holds only while the selection is empty, as in the
    // Backspace branches. Enter and typed bytes check the place again after deleteSelection.
    const bool onLine = L >= 0 && size_t(L) < lines.size() && C >= 0 && size_t(C) <= lines[size_t(L)].size();

    switch (code) {
    case kBackspace:
        if (!selectionEmpty(*t)) {
            deleteSelection();
        } else if (onLine && C == 0 && L > 0) {
            // The join point is the previous line's length and must be read before the line grows:
            // "ab" and "cd" give "abcd" with the caret at 2.
            C = int(lines[size_t(L) - 1].size());
            lines[size_t(L) - 1] += lines[size_t(L)];
            lines.erase(lines.begin() + L);
            t->m_text = JoinTextLines(lines);
            --L;
        } else if (onLine && C >= 1) {
            const std::string& line = lines[size_t(L)];
            // If the byte two before the caret is a lead byte, the character is two bytes long and
            // both go.
            const int n = C > 1 && !IsCharEndByte(line, C - 2) ? 2 : 1;
            eraseBytes(*t, lines, L, C - n, n);
            C -= n;
        }
        break;
    case kEnter:
        deleteSelection();
        if (L >= 0 && size_t(L) < lines.size() && C >= 0 && size_t(C) <= lines[size_t(L)].size()) {
            // The part behind the caret is copied before the line is cut, and then becomes a line
            // of its own with the caret at its start.
            const std::string rest = lines[size_t(L)].substr(size_t(C));
            lines[size_t(L)].resize(size_t(C));
            lines.insert(lines.begin() + L + 1, rest);
            t->m_text = JoinTextLines(lines);
            ++L;
            C = 0;
        }
        break;
    case kEscape:
        if (m_editState != 0) {
            m_editState = 0;
            t->m_selEndLine = t->m_selStartLine;
            t->m_selEndChar = t->m_selStartChar;
        }
        m_glyphEditing = 0;
        break;
    default: {
        deleteSelection();
        if (L < 0 || size_t(L) >= lines.size() || C < 0 || size_t(C) > lines[size_t(L)].size())
            break;
        std::string& line = lines[size_t(L)];
        // Only the low eight bits are stored. The byte gets its style before m_text is rebuilt, so
        // bytes and styles stay equal in number.
        line.insert(size_t(C), 1, char(code & 0xFF));
        t->InsertCharStyle(L, C, 1);
        t->m_text = JoinTextLines(lines);
        // Asked after the insertion, because the answer depends on the byte in its place. For a
        // double-byte character typed at 4, the first call leaves the caret at 5 without drawing;
        // the second moves it to 6 and draws.
        const bool lead = !IsCharEndByte(line, C);
        ++C;
        if (lead) {
            // The trail byte comes with the next call; nothing is drawn of
            // half a character.
            t->m_selStartLine = t->m_selEndLine = L;
            t->m_selStartChar = t->m_selEndChar = C;
            m_caret[kCaretLine] = L;
            m_caret[kCaretCharacter] = C;
            return;
        }
        break;
    }
    }

    m_caretBlink = 10;
    t->m_selStartLine = t->m_selEndLine = L;
    t->m_selStartChar = t->m_selEndChar = C;
    m_caret[kCaretLine] = L;
    m_caret[kCaretCharacter] = C;
    t->m_reRender = 1;
    if (IsValidElement(m_editElement))
        m_elements[size_t(m_editElement)]->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnKeyDown(int key, bool shift)
{
    // While typing, the text gets every key, so Delete removes characters and not the element, and
    // the arrows move the caret and not the frame.
    if (CArtfont* t = TypedText()) {
        typingKeyDown(*t, key, shift);
        return;
    }
    switch (key) {
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
        if (GetSelectedElement()) {
            NudgeSelection(key);
        } else {
            // Bar 0 is the horizontal scroll bar and bar 1 the vertical one.
            const int bar = key == kKeyLeft || key == kKeyRight ? 0 : 1;
            const int step = key == kKeyLeft || key == kKeyUp ? -kScrollStep : kScrollStep;
            m_lastScrollBar = bar;
            ScrollTo(bar, (bar == 0 ? m_scrollPos.x() : m_scrollPos.y()) + step);
            if (m_window)
                m_window->ScrollStateChanged();
            invalidate();
        }
        break;
    case kKeyDelete:
        OnDeleteImage();
        break;
    default:
        break;
    }
}

void CanvasController::typingKeyDown(CArtfont& t, int key, bool shift)
{
    TypingCaret k{t, t.Lines(), m_caret[kCaretLine], m_caret[kCaretCharacter], selectionEmpty(t)};
    if (k.L < 0 || size_t(k.L) >= k.lines.size())
        return;
    // The caret may lie beyond a line that has become shorter, and the helpers index the line
    // without checking it again.
    k.C = std::clamp(k.C, 0, int(k.lines[size_t(k.L)].size()));
    bool changed = false;
    switch (key) {
    case kKeyLeft:
    case kKeyRight:
        changed = caretSideways(k, key == kKeyRight, shift);
        break;
    case kKeyUp:
    case kKeyDown:
        changed = caretUpDown(k, key == kKeyUp, shift);
        break;
    case kKeyDelete:
        deleteForward(k);
        changed = true;
        break;
    default:
        // Other keys leave before the caret record is touched.
        return;
    }
    m_caretBlink = 10;
    m_caret[kCaretLine] = k.L;
    m_caret[kCaretCharacter] = k.C;
    if (changed) {
        t.m_reRender = 1;
        if (IsValidElement(m_editElement))
            m_elements[size_t(m_editElement)]->m_reRender = 1;
        RenderPage(1, 1, 1, 1);
    }
}

void CanvasController::OnFontMorph()
{
    CRendImage* e = GetSelectedElement();
    if (!e || e->m_kind != kElementArtFont)
        return;
    // Turning the mode off only clears the flag; the changes made when it was turned on stay. Only
    // turning it on takes an undo step.
    if (m_glyphEditing) {
        m_glyphEditing = 0;
    } else {
        PushUndo(true);
        m_editState = 0;
        CEnvParam& env = Env();
        // Old change flags are cleared first, or ApplyCurrentStyle would also apply settings
        // changed earlier that have nothing to do with this.
        env.ClearChangeFlags();
        if (env.m_pCurrentStyle)
            env.m_pCurrentStyle->SetFaceName(CArtfont::UserFontFace());
        env.MarkChange(ChangeFontFace);
        env.SetArtShapeId(500);
        e->ApplyCurrentStyle(1);
        e->m_reRender = 1;
        m_glyphEditing = 1;
    }
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnDeleteImage()
{
    if (!GetSelectedElement())
        return;
    PushUndo(true);
    // With no multiple selection, one entry of uint32_t(-1) stands for the selected element, so
    // the loop serves both cases.
    std::vector<uint32_t> doomed = m_multiSelection;
    if (doomed.empty())
        doomed.push_back(uint32_t(-1));
    for (uint32_t entry : doomed) {
        const int index = entry == uint32_t(-1) ? m_selected : int(entry);
        if (IsValidElement(index))
            m_elements[size_t(index)]->m_disabled = 1;
    }
    m_selected = -1;
    SelectElement(-1, 0);
    RenderPage(1, 1, 1, 1);
    if (m_host)
        m_host->OnPageContentChanged(1);
}

// A nudge is carried out as the release of a move drag that began at m_pressPoint, so it moves the
// selection the way the mouse does.
void CanvasController::NudgeSelection(int key)
{
    const QPoint P = PageToClient(m_pressPoint);
    QPoint Q = P;
    const CEnvParam& env = Env();
    const CAlbumData* a = album();
    const double mm = m_albumParam.m_spreadHeight, dpi = a ? a->m_resolutionY : 0;
    const IntRect& s = m_albumParam.m_spreadRect;
    if (env.m_useGrid && mm > 0 && dpi > 0) {
        // To the next grid line: half a grid step back, or a little more
        // than half ahead, and the release snaps.
        const int G = int((s.bottom - s.top) * double(env.m_gridStep) * 25.4 / mm / dpi);
        const double back = G * 0.5, ahead = G * 0.5 + 1;
        QPointF page = m_pressPoint;
        if (key == kKeyLeft)
            page.rx() -= back;
        else if (key == kKeyUp)
            page.ry() -= back;
        else if (key == kKeyRight)
            page.rx() += ahead;
        else
            page.ry() += ahead;
        Q = PageToClient(page);
    } else {
        // The step follows the zoom and is rounded to whole client pixels: 3 at factor 1.25 is
        // 3.75 and becomes 4.
        const int d = int(ZoomFactor() * float(env.m_nudgeStep) + 0.5f);
        if (key == kKeyLeft)
            Q.rx() -= d;
        else if (key == kKeyUp)
            Q.ry() -= d;
        else if (key == kKeyRight)
            Q.rx() += d;
        else
            Q.ry() += d;
    }
    // The end of a move drag from the press point to Q, with its own undo
    // step and redraw.
    m_toolMode = TM_MOVE;
    OnLButtonUp(0, Q);
    // The press point moves along, so the next arrow key starts from where this one ended.
    m_pressPoint = ClientToPage(Q);
}
