/*
 * Drives CanvasController's keyboard handlers and checks the text bytes, selection, byte styles,
 * undo position and host messages they leave behind. KeyFixture puts one text on the canvas,
 * starts typing in it and delivers the posted messages before a test sends its keys. Columns count
 * GBK bytes, so 中 is two columns wide and a caret can stand inside it. The caret is held both in
 * the controller's caret words and in the text's selection fields, and a test that places it has
 * to set both.
 */
#include "TypedTextFixture.h"

#include "platform/Gbk.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Character codes for OnChar. The arrows and Delete take the other route, through OnKeyDown with
// the controller's own key constants.
constexpr int kBackspace = 8, kEnter = 13, kEscape = 27;

// "a中b" (GBK 61 D6 D0 62) under typing, each byte's style numbered by its
// fill colour.
struct KeyFixture : CanvasFixture {
    // The raw pointer is taken before the move, since the local owner gives the element up to Add.
    // The rows that expect 0 renders rely on no 1124 message being left in the host's list when
    // this returns.
    explicit KeyFixture(const char* utf8 = "a中b")
    {
        auto a = TypedText(utf8, QRectF(100, 100, 300, 80), 30, 100, true);
        text = a.get();
        StartTyping(*controller, Add(std::move(a)));
        host.Deliver();
    }
    // Places the caret in the controller's words and collapses the text's selection onto it. A
    // test that wants a range widens the selection's end afterwards.
    void Caret(int line, int character)
    {
        canvastest::EditCaret(*controller, [&](std::array<int32_t, 14>& w) {
            w[CanvasController::kCaretLine] = line;
            w[CanvasController::kCaretCharacter] = character;
        });
        text->m_selStartLine = text->m_selEndLine = line;
        text->m_selStartChar = text->m_selEndChar = character;
    }
    // Reads the controller's copy of the caret, not the text's selection, so a test can check that
    // a key moved the words as well.
    std::array<int, 2> CaretAt() const
    {
        return {controller->CaretWords()[CanvasController::kCaretLine],
                controller->CaretWords()[CanvasController::kCaretCharacter]};
    }
    // The order is start line, start column, end line, end column; a plain caret has equal halves.
    std::array<int, 4> Selection() const
    {
        return {text->m_selStartLine, text->m_selStartChar, text->m_selEndLine, text->m_selEndChar};
    }
    // The styles of the text's bytes (measuring may append spare ones).
    std::vector<uint32_t> Colours() const
    {
        // Line breaks carry no style, so CR and LF are left out of the count: a中, CR LF, b is six
        // bytes but gives four colours. If styles were missing, the second bound would end the
        // list early, and the comparison would fail without reading past the end.
        std::vector<uint32_t> c;
        size_t bytes = 0;
        for (char ch : text->m_text)
            bytes += ch != '\r' && ch != '\n';
        for (size_t k = 0; k < bytes && k < text->m_styles.size(); ++k)
            c.push_back(text->m_styles[k]->m_fillColor);
        return c;
    }
    // Page renders (each tells the main view the page preview changed).
    size_t Renders() { return Named(host.messages, "1124").size(); }
    // Not owned here: the element was moved into Add, and this only points at it.
    CArtfont* text = nullptr;
};

// Takes ints and casts each one, because a value such as 0xD6 in a braced list of char would be a
// narrowing error where char is signed.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

// Each row sets a selection, sends its steps and compares four results. Deletion takes both bytes
// of 中 and their two styles. An inserted byte copies the style before it, so typing after colour
// 100 gives another 100. Moving a plain caret costs no render, while changing or dropping a
// highlight costs one.
TEST(Keyboard, GbkEditingTable)
{
    // Selects the handler as well as the shift state: Char goes to OnChar, the other two go to
    // OnKeyDown.
    enum Kind { Char, Key, ShiftKey };
    struct Step {
        Kind kind;
        int code;
    };
    struct Case {
        const char* name;
        std::array<int, 4> selection; // before; the caret is its start
        std::vector<Step> steps;
        std::string text;
        std::array<int, 4> after;
        // One entry for each byte outside line breaks, which shows which styles were removed or
        // copied and not just how many remain.
        std::vector<uint32_t> colours;
        // Counts the renders of the whole row, not of each step: a lead byte alone gives 0, and
        // lead plus trail byte give 1.
        size_t renders;
    };
    const int L = CanvasController::kKeyLeft, R = CanvasController::kKeyRight, D = CanvasController::kKeyDelete;
    const std::string original = Bytes({0x61, 0xD6, 0xD0, 0x62});
    const std::vector<uint32_t> all = {100, 101, 102, 103};
    // clang-format off
    const std::vector<Case> cases = {
        {"backspace after 中 removes both bytes", {0, 3, 0, 3}, {{Char, kBackspace}},
         Bytes({0x61, 0x62}), {0, 1, 0, 1}, {100, 103}, 1},
        {"backspace after b", {0, 4, 0, 4}, {{Char, kBackspace}}, Bytes({0x61, 0xD6, 0xD0}), {0, 3, 0, 3},
         {100, 101, 102}, 1},
        {"backspace at the start changes nothing but redraws", {0, 0, 0, 0}, {{Char, kBackspace}}, original,
         {0, 0, 0, 0}, all, 1},
        {"backspace deletes a selection", {0, 1, 0, 3}, {{Char, kBackspace}}, Bytes({0x61, 0x62}), {0, 1, 0, 1},
         {100, 103}, 1},
        {"delete before 中 removes both bytes", {0, 1, 0, 1}, {{Key, D}}, Bytes({0x61, 0x62}), {0, 1, 0, 1},
         {100, 103}, 1},
        {"delete at the end of the last line", {0, 4, 0, 4}, {{Key, D}}, original, {0, 4, 0, 4}, all, 1},
        {"left over 中", {0, 3, 0, 3}, {{Key, L}}, original, {0, 1, 0, 1}, all, 0},
        {"right over 中", {0, 1, 0, 1}, {{Key, R}}, original, {0, 3, 0, 3}, all, 0},
        {"left at the line start stays", {0, 0, 0, 0}, {{Key, L}}, original, {0, 0, 0, 0}, all, 0},
        {"right at the line end stays", {0, 4, 0, 4}, {{Key, R}}, original, {0, 4, 0, 4}, all, 0},
        {"shift+right extends the end", {0, 1, 0, 1}, {{ShiftKey, R}}, original, {0, 1, 0, 3}, all, 1},
        {"left on a selection jumps to its start", {0, 1, 0, 3}, {{Key, L}}, original, {0, 1, 0, 1}, all, 1},
        {"enter splits the line", {0, 3, 0, 3}, {{Char, kEnter}}, Bytes({0x61, 0xD6, 0xD0, 13, 10, 0x62}),
         {1, 0, 1, 0}, all, 1},
        {"lead byte waits for its trail byte", {0, 1, 0, 1}, {{Char, 0xD6}}, Bytes({0x61, 0xD6, 0xD6, 0xD0, 0x62}),
         {0, 2, 0, 2}, {100, 100, 101, 102, 103}, 0},
        {"trail byte completes the character and redraws", {0, 1, 0, 1}, {{Char, 0xD6}, {Char, 0xD0}},
         Bytes({0x61, 0xD6, 0xD0, 0xD6, 0xD0, 0x62}), {0, 3, 0, 3}, {100, 100, 100, 101, 102, 103}, 1},
        {"a byte replaces the selection", {0, 1, 0, 3}, {{Char, 'x'}}, Bytes({0x61, 'x', 0x62}), {0, 2, 0, 2},
         {100, 100, 103}, 1},
    };
    // clang-format on
    for (const Case& k : cases) {
        // A fresh fixture for each row keeps edited text and counted messages from reaching the
        // next one.
        KeyFixture f;
        // Caret has to come first, because it collapses the selection and would overwrite an end
        // set before it.
        f.Caret(k.selection[0], k.selection[1]);
        f.text->m_selEndLine = k.selection[2];
        f.text->m_selEndChar = k.selection[3];
        CanvasController& c = *f.controller;
        for (const Step& s : k.steps) {
            if (s.kind == Char)
                c.OnChar(s.code);
            else
                c.OnKeyDown(s.code, s.kind == ShiftKey);
        }
        EXPECT_EQ(f.text->m_text, k.text) << k.name;
        EXPECT_EQ(f.Selection(), k.after) << k.name;
        EXPECT_EQ(f.Colours(), k.colours) << k.name;
        EXPECT_EQ(f.Renders(), k.renders) << k.name;
    }
}

TEST(Keyboard, InputMethodCommitGoesInAsGbkBytes)
{
    KeyFixture f;
    f.Caret(0, 1);
    // One QString character arrives as the two bytes D6 D0 at column 1, with the same result as
    // the table's row that sends them one by one.
    f.controller->OnInputMethodText(QStringLiteral("中"));
    EXPECT_EQ(f.text->m_text, Bytes({0x61, 0xD6, 0xD0, 0xD6, 0xD0, 0x62}));
    EXPECT_EQ(f.CaretAt(), (std::array<int, 2>{0, 3}));
    EXPECT_EQ(f.Colours(), (std::vector<uint32_t>{100, 100, 100, 101, 102, 103}));
    EXPECT_EQ(f.Renders(), 1u) << "one redraw, once the character is whole";
}

TEST(Keyboard, CaretUpAndDownKeepTheColumnOnCharacterBoundaries)
{
    KeyFixture f("ab中\r\n文字");
    CanvasController& c = *f.controller;
    f.Caret(0, 2);
    c.OnKeyDown(CanvasController::kKeyDown, false);
    EXPECT_EQ(f.CaretAt(), (std::array<int, 2>{1, 2}));
    f.Caret(0, 3); // column 3 lands inside 字: back to its start
    c.OnKeyDown(CanvasController::kKeyDown, false);
    EXPECT_EQ(f.CaretAt(), (std::array<int, 2>{1, 2}));
    // With shift held only the selection's start moves up, to (0, 2); its end stays at (1, 2),
    // where the caret stood.
    c.OnKeyDown(CanvasController::kKeyUp, true);
    EXPECT_EQ(f.Selection(), (std::array<int, 4>{0, 2, 1, 2}));
}

// Escape does one thing at a time: the first press ends typing and glyph editing and sends no
// command, and the next, with typing over and the full screen flag set, sends the command.
TEST(Keyboard, EscapeEndsTypingAndLeavesFullScreen)
{
    KeyFixture f;
    CanvasController& c = *f.controller;
    c.SetGlyphEditing(1);
    f.Caret(0, 1);
    f.text->m_selEndChar = 3;
    c.OnChar(kEscape);
    EXPECT_EQ(c.EditState(), 0);
    EXPECT_EQ(c.GlyphEditing(), 0);
    EXPECT_TRUE(Named(f.host.messages, "command").empty());
    Env().m_fullScreenPreview = 1;
    c.OnChar(kEscape);
    EXPECT_EQ(Named(f.host.messages, "command"), (std::vector<Message>{{"command", 35150, 0}}));
    // Put back by hand because Env() is shared state. The checks above are EXPECTs, which do not
    // leave the test early, so this line is reached even when one fails.
    Env().m_fullScreenPreview = 0;
}

TEST(Keyboard, ArrowsWithoutSelectionScrollAndDeleteRemovesTheSelection)
{
    KeyFixture f;
    CanvasController& c = *f.controller;
    // While typing is on, the arrows move the caret; it has to be off for them to scroll.
    c.SetEditState(0);
    c.SetZoom(3);
    // Both bars start at 50 to leave room either way. The first argument is the bar, 0 horizontal
    // and 1 vertical, and an arrow key moves its bar by 10.
    c.ScrollTo(0, 50);
    c.ScrollTo(1, 50);
    c.SetSelected(-1);
    c.OnKeyDown(CanvasController::kKeyRight, false);
    EXPECT_EQ(c.ScrollPosition(), QPoint(60, 50));
    c.OnKeyDown(CanvasController::kKeyUp, false);
    EXPECT_EQ(c.ScrollPosition(), QPoint(60, 40));
    EXPECT_EQ(c.LastScrollBar(), 1);

    c.SetSelected(0);
    const int before = c.UndoPosition();
    f.host.Deliver();
    c.OnKeyDown(CanvasController::kKeyDelete, false);
    // Delete leaves the element in the list and marks it disabled, so index 0 can still be read
    // here.
    EXPECT_EQ(c.Elements()[0]->m_disabled, 1);
    EXPECT_EQ(c.Selected(), -1);
    EXPECT_NE(c.UndoPosition(), before);
    EXPECT_EQ(Named(f.host.messages, "1235"), (std::vector<Message>{{"1235", 0, 1}}));
}

TEST(Keyboard, FontMorphTogglesGlyphEditingWithOneUndoStep)
{
    KeyFixture f;
    CanvasController& c = *f.controller;
    // Stops the test here if there is no current style, a precondition for the rest.
    ASSERT_NE(Env().m_pCurrentStyle, nullptr);
    const int before = c.UndoPosition();
    c.OnFontMorph();
    EXPECT_EQ(c.GlyphEditing(), 1);
    EXPECT_EQ(c.EditState(), 0);
    // Read after switching on, so the later comparison shows that switching off adds nothing.
    const int after = c.UndoPosition();
    EXPECT_NE(after, before);
    EXPECT_EQ(f.text->m_styles[0]->FaceName(), CArtfont::UserFontFace());
    c.OnFontMorph();
    EXPECT_EQ(c.GlyphEditing(), 0);
    EXPECT_EQ(c.UndoPosition(), after) << "turning it off takes no undo step";

    // Nothing for other kinds.
    c.Elements()[0]->m_kind = kElementShape;
    // The object is still a CArtfont and only its m_kind has changed, so it is the kind that makes
    // the call do nothing.
    c.OnFontMorph();
    EXPECT_EQ(c.GlyphEditing(), 0);
}

TEST(Keyboard, NudgeMovesTheSelectionByTheKeyStepAtTheZoom)
{
    KeyFixture f;
    CanvasController& c = *f.controller;
    c.SetEditState(0);
    Env().m_nudgeStep = 5;
    c.SetZoom(2); // 1.5
    // An ASSERT, because every distance below is worked out from a factor of 1.5.
    ASSERT_FLOAT_EQ(c.ZoomFactor(), 1.5f);
    c.SetPressPoint(QPointF(150, 120));
    const QPointF before(c.Elements()[0]->m_frameX, c.Elements()[0]->m_frameY);
    const int undo = c.UndoPosition();
    // 1.5 x 5 + 0.5, truncated: 8 canvas pixels, 8 / 1.5 page units.
    c.OnKeyDown(CanvasController::kKeyRight, false);
    EXPECT_NEAR(c.Elements()[0]->m_frameX - before.x(), 8 / 1.5, 1e-3);
    EXPECT_NEAR(c.Elements()[0]->m_frameY, before.y(), 1e-3);
    // One key press is one undo step, however far the element moves.
    EXPECT_EQ(c.UndoPosition(), undo + 1);
    EXPECT_EQ(c.ToolMode(), TM_SELECT);
    EXPECT_NEAR(c.PressPoint().x(), 150 + 8 / 1.5, 1e-3) << "the next press point follows";
    c.OnKeyDown(CanvasController::kKeyUp, false);
    EXPECT_NEAR(c.Elements()[0]->m_frameY - before.y(), -8 / 1.5, 1e-3);
}

} // namespace
