/*
 * Plays presses, drags, double clicks and caret ticks on an art font being typed in, and checks
 * the result. The selection is kept in the CArtfont itself, while the tool mode, edit state and
 * caret are the controller's. The fixture draws the text once before the tests ask for character
 * points, because those come from the layout. The tool mode must be set before a press, since it
 * decides what the press does.
 */
#include "TypedTextFixture.h"

#include "canvas/CharacterClipboard.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

#include <bit>

using namespace canvastest;

namespace {

// A window that records character drags and answers as told.
class DragWindow : public CanvasWindow {
public:
    void Invalidate() override {}
    void ScrollStateChanged() override {}
    void MoveWindow(const IntRect&) override {}
    void SetWaitCursor(bool) override {}
    int DragCharactersOut(const QString& path) override
    {
        paths.push_back(path);
        return answer;
    }
    int answer = 0;
    std::vector<QString> paths;
};

// An art font under typing on the canvas: text at layout size (no stretch),
// laid out once so that its characters have their places.
struct TypingFixture : CanvasFixture {
    explicit TypingFixture(const char* utf8 = "Hello\r\nWorld")
    {
        auto a = TypedText(utf8, QRectF(100, 100, 300, 120), 40, 0, false);
        a->m_fixedDesignSize = 0;
        // Kept before ownership goes to the canvas with Add; the tests read and change the
        // selection through it.
        text = a.get();
        index = Add(std::move(a));
        text->DrawText(QRectF(), nullptr, 0);
        CanvasController& c = *controller;
        StartTyping(c, index);
        c.SetWindow(&window);
    }
    // The page point in the left (or right) half of byte i's character of a
    // line.
    QPointF At(int line, int i, bool right = false) { return CharacterPoint(*text, line, i, right); }
    // Start line, start character, end line, end character. Characters are byte positions in their
    // line and the end is exclusive: {0, 1, 0, 4} in Hello is ell.
    std::array<int, 4> Selection() const
    {
        return {text->m_selStartLine, text->m_selStartChar, text->m_selEndLine, text->m_selEndChar};
    }
    void Select(int sl, int sc, int el, int ec)
    {
        text->m_selStartLine = sl;
        text->m_selStartChar = sc;
        text->m_selEndLine = el;
        text->m_selEndChar = ec;
    }
    DragWindow window;
    CArtfont* text = nullptr;
    int index = -1;
};

TEST(TextSelection, ClickInsideTheSelectionCollapsesItToTheClick)
{
    TypingFixture f;
    CanvasController& c = *f.controller;
    f.Select(0, 1, 0, 4);
    c.SetToolMode(TM_MOVE); // what a press on the body arms
    // Byte 2 lies within the selected 1 to 4, and its left half puts the caret before it, at 2.
    c.OnTextPress(1, f.At(0, 2));
    // The press inside the selection offered the characters to drag out;
    // nothing took them, so the click placed the caret.
    ASSERT_EQ(f.window.paths.size(), 1u);
    EXPECT_EQ(c.ToolMode(), TM_TEXT_PRESS);
    EXPECT_EQ(c.EditState(), 1);
    EXPECT_EQ(f.Selection(), (std::array<int, 4>{0, 2, 0, 2}));
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretLine], 0);
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretCharacter], 2);
    EXPECT_EQ(c.CaretBlink(), 10);
}

TEST(TextSelection, DraggedOutCharactersGoThroughTheCharacterFile)
{
    TypingFixture f;
    CanvasController& c = *f.controller;
    f.Select(0, 1, 1, 2);
    f.window.answer = 2; // moved into another window
    c.SetToolMode(TM_MOVE);
    c.SetPressed(1);
    c.OnTextPress(1, f.At(0, 3));
    ASSERT_EQ(f.window.paths.size(), 1u);
    EXPECT_EQ(f.window.paths[0], CharacterClipboard::FilePath());
    EXPECT_EQ(c.EditState(), 3);
    EXPECT_EQ(c.Pressed(), 0);
    EXPECT_EQ(f.Selection(), (std::array<int, 4>{0, 1, 1, 2})) << "the drop target does the rest";
    std::string copied;
    std::vector<std::unique_ptr<CFontstyle>> styles;
    ASSERT_TRUE(CharacterClipboard::Read(f.window.paths[0], copied, styles));
    // From byte 1 of Hello to byte 2 of World: 4 + 2 characters with a style each; the line break
    // is copied but has none.
    EXPECT_EQ(copied, "ello\r\nWo");
    EXPECT_EQ(styles.size(), 6u);
}

TEST(TextSelection, DragGrowsTheSelectionLineFirst)
{
    struct Case {
        const char* name;
        std::array<int, 4> before;
        int line, byte;
        bool right;
        std::array<int, 4> after;
    };
    // The line is compared first. In the third case the start line becomes 0 but the start
    // character stays 2, and the end takes the drag's byte 1, giving {0, 2, 1, 1}. A right half
    // counts as the position after the character, so byte 4 gives 5.
    const std::vector<Case> cases = {
        {"left of the start moves the start", {0, 2, 0, 3}, 0, 0, false, {0, 0, 0, 3}},
        {"right of the end moves the end", {0, 2, 0, 3}, 0, 4, true, {0, 2, 0, 5}},
        {"a line above moves the start line, then the end character", {1, 2, 1, 3}, 0, 1, false, {0, 2, 1, 1}},
        {"a line below moves the end line", {0, 2, 0, 3}, 1, 3, false, {0, 2, 1, 3}},
    };
    for (const Case& k : cases) {
        // A new fixture for each case, since the drag changes the selection.
        TypingFixture f;
        CanvasController& c = *f.controller;
        f.Select(k.before[0], k.before[1], k.before[2], k.before[3]);
        c.SetToolMode(TM_TEXT_PRESS);
        c.SetEditState(2);
        c.OnTextDrag(1, f.At(k.line, k.byte, k.right));
        EXPECT_EQ(f.Selection(), k.after) << k.name;
    }
}

TEST(TextSelection, HandleDragPausesTypingAndEmptyTextIsNoTextPress)
{
    TypingFixture f;
    CanvasController& c = *f.controller;
    c.SetToolMode(TM_SIZE_CORNER1);
    // (100, 100) is the top left corner of the frame; the resize mode stays, and typing pauses
    // with edit state 2.
    c.OnTextPress(1, QPointF(100, 100)); // on the corner
    EXPECT_EQ(c.EditState(), 2);
    EXPECT_EQ(c.ToolMode(), TM_SIZE_CORNER1);

    TypingFixture empty("");
    CanvasController& e = *empty.controller;
    e.SetToolMode(TM_MOVE);
    // Inside the frame, but with no text to press on, so the move mode and edit state 1 stay.
    e.OnTextPress(1, QPointF(200, 150));
    EXPECT_EQ(e.ToolMode(), TM_MOVE);
    EXPECT_EQ(e.EditState(), 1);
}

TEST(TextSelection, CaretTickPlacesTheCaretAtItsPosition)
{
    TypingFixture f;
    CanvasController& c = *f.controller;
    canvastest::EditCaret(c, [&](std::array<int32_t, 14>& w) {
        w[CanvasController::kCaretLine] = 1;
        w[CanvasController::kCaretCharacter] = 0;
    });
    c.SetCaretBlink(10);
    f.clock.SetTimer(CanvasController::kTimerCaret, 100);
    f.clock.Tick(CanvasController::kTimerCaret);
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretMode], 2);
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretFound], 1);
    EXPECT_TRUE(c.RepaintCaret());
    // Caret words are int32 values, but 5, 6 and 8 hold the bits of floats; bit_cast reads them
    // back, where a plain conversion would give wrong numbers.
    const float topX = std::bit_cast<float>(c.CaretWords()[5]), topY = std::bit_cast<float>(c.CaretWords()[6]);
    const float bottomY = std::bit_cast<float>(c.CaretWords()[8]);
    const QPointF w = f.At(1, 0);
    // The point is within the first letter's left half, not at its edge, hence the tolerance of
    // 12.
    EXPECT_NEAR(topX, w.x(), 12) << "at the start of the second line";
    EXPECT_LT(topY, w.y());
    EXPECT_GT(bottomY, w.y());
}

TEST(TextSelection, GlyphNodesAreHitAndDraggedOnlyInGlyphEditing)
{
    TypingFixture f("I");
    CanvasController& c = *f.controller;
    c.SetEditState(0);
    // Glyph editing gives the characters the user font, which no machine
    // has: they are drawn from their kept outlines from then on.
    f.text->m_styles[0]->SetFaceName(CArtfont::UserFontFace());
    std::vector<QPointF> nodes = f.text->GlyphNodePoints(*f.text->m_styles[0]);
    ASSERT_FALSE(nodes.empty());
    const QPointF node = nodes[0];
    EXPECT_NE(c.DragOperationAt(node), TM_GLYPH_NODE);
    c.SetGlyphEditing(1);
    EXPECT_EQ(c.HitTestAt(c.Selected(), node, false), HIT_GLYPH_NODE);
    ASSERT_EQ(c.DragOperationAt(node), TM_GLYPH_NODE);

    // Each move applies the step since the previous one; coming back to
    // the press point leaves the node where it started.
    c.SetToolMode(TM_GLYPH_NODE);
    c.SetPressPoint(node);
    c.OnTextDrag(1, node + QPointF(6, 4));
    // The points are asked for again, as the list above was taken before the move.
    EXPECT_NEAR(f.text->GlyphNodePoints(*f.text->m_styles[0])[0].x(), node.x() + 6, 0.01);
    EXPECT_EQ(c.PressPoint(), node + QPointF(6, 4));
    // The press point has moved along with the first drag, so this call applies (-6, -4), from
    // node + (6, 4) back to node, and not an offset of zero.
    c.OnTextDrag(1, node);
    c.OnTextRelease(0, node);
    const QPointF back = f.text->GlyphNodePoints(*f.text->m_styles[0])[0];
    EXPECT_NEAR(back.x(), node.x(), 0.01);
    EXPECT_NEAR(back.y(), node.y(), 0.01);
    EXPECT_TRUE(f.clock.IsRunning(CanvasController::kTimerCaret));
}

TEST(TextSelection, DoubleClickOnAnArtFontPlacesTheCaret)
{
    TypingFixture f;
    CanvasController& c = *f.controller;
    c.SetEditState(0);
    // Right half of byte 2 in World, so the caret goes after it, to 3. Typing was off before, so
    // the double click must find the position by itself.
    c.OnTextDoubleClick(f.At(1, 2, true));
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretFound], 1);
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretLine], 1);
    EXPECT_EQ(c.CaretWords()[CanvasController::kCaretCharacter], 3);
    EXPECT_EQ(c.CaretBlink(), 10);
}

} // namespace
