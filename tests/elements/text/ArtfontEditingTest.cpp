/*
 * Exercises text editing on a CArtfont: inserting, copying and deleting text, moving the caret and
 * placing it by point or by position, and dragging glyph nodes and shape handles. Text is GBK, and
 * a position is a line number with a byte offset inside that line, so a Chinese character counts
 * as two. The style list runs in step with the text bytes but leaves out CR and LF, and an edit
 * has to keep the two matched. The drag tests hit a node or handle first, because the drag works
 * on the choice which that hit leaves in the element.
 */
#include "ArtfontTestUtil.h"

#include "geometry/GeometryHelpers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using velmora::test::MakeArtfont;

namespace {

class ArtfontEditing : public velmora::test::ArtfontTest {};

// Offsets and style counts are in GBK bytes, so expected texts are converted before they are
// compared with m_text. 中 takes two bytes here; in UTF-8 it would take three.
std::string G(const char* utf8)
{
    return platform::Gbk(utf8);
}

// Every byte's style carries its byte number as fill colour, so that styles
// can be followed through edits.
std::unique_ptr<CArtfont> Numbered(const char* utf8)
{
    // For "a中b" CR LF "文字c" this gives nine styles: 100 for a, 101 and 102 for the two bytes of 中,
    // 103 for b, and 104 to 108 for the second line. A gap or a repeat in the numbers shows which
    // bytes an edit removed or copied.
    auto a = MakeArtfont(utf8, "Arial", 20, 300, 90);
    for (size_t k = 0; k < a->m_styles.size(); ++k)
        a->m_styles[k]->m_fillColor = uint32_t(100 + k);
    return a;
}

std::vector<uint32_t> Colours(const CArtfont& a)
{
    std::vector<uint32_t> c;
    for (const auto& s : a.m_styles)
        c.push_back(s->m_fillColor);
    return c;
}

// Offsets are bytes within the line. Passing the same position for start and end selects nothing
// and so places a caret.
void Select(CArtfont& a, int sl, int sc, int el, int ec)
{
    a.m_selStartLine = sl;
    a.m_selStartChar = sc;
    a.m_selEndLine = el;
    a.m_selEndChar = ec;
}

std::array<int, 4> Selection(const CArtfont& a)
{
    return {a.m_selStartLine, a.m_selStartChar, a.m_selEndLine, a.m_selEndChar};
}

} // namespace

TEST_F(ArtfontEditing, CaretRecordIsFourteenWordsInOrder)
{
    tagCARETINFO c;
    EXPECT_EQ(c.mode, tagCARETINFO::kByPoint);
    c.character = 3;
    c.line = 1;
    c.topX = 2.5f;
    c.mode = 2;
    c.found = 1;
    // The direct indexes below pin down where a field sits in the record; the round trip alone
    // would not notice two fields swapped in both ToWords and FromWords. Floats keep their bit
    // pattern in the integer words, hence the bit_cast.
    const tagCARETINFO::Words w = c.ToWords();
    EXPECT_EQ(w[0], 3);
    EXPECT_EQ(w[1], 1);
    EXPECT_EQ(std::bit_cast<float>(w[5]), 2.5f);
    EXPECT_EQ(w[12], 2);
    EXPECT_EQ(w[13], 1);
    tagCARETINFO back;
    CopyCaretInfo(back, tagCARETINFO::FromWords(w));
    EXPECT_EQ(back.ToWords(), w);
}

// "a中b" CR LF "文字c": bytes 0..3 on line 0, 4..8 on line 1 (styles 100..108).
TEST_F(ArtfontEditing, InsertTable)
{
    struct Case {
        const char* name;
        int line, character;
        const char* inserted;
        // Given styles are dealt out per byte, not per character. With two styles for 中xy, four
        // bytes, the first byte of 中 gets 900, its second byte 901, and x and y repeat 901.
        int givenStyles; // 0: none; n: n styles with fill 900, 901, ...
        const char* text;
        std::vector<uint32_t> colours;
        std::array<int, 4> selection;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"inside line, neighbour's style", 0, 1, "X", 0, "aX中b\r\n文字c",
         {100, 100, 101, 102, 103, 104, 105, 106, 107, 108}, {0, 1, 0, 2}},
        {"line start takes the first style", 1, 0, "Y", 0, "a中b\r\nY文字c",
         {100, 101, 102, 103, 103, 104, 105, 106, 107, 108}, {1, 0, 1, 1}},
        {"text start takes the first style", 0, 0, "Z", 0, "Za中b\r\n文字c",
         {100, 100, 101, 102, 103, 104, 105, 106, 107, 108}, {0, 0, 0, 1}},
        {"line break splits the line, styles skip it", 0, 3, "P\r\nQ", 0, "a中P\r\nQb\r\n文字c",
         {100, 101, 102, 102, 102, 103, 104, 105, 106, 107, 108}, {0, 3, 1, 1}},
        {"given styles, the last repeats", 1, 5, "中xy", 2, "a中b\r\n文字c中xy",
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 900, 901, 901, 901}, {1, 5, 1, 9}},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto a = Numbered("a中b\r\n文字c");
        Select(*a, c.line, c.character, c.line, c.character);
        std::vector<std::unique_ptr<CFontstyle>> given;
        for (int i = 0; i < c.givenStyles; ++i) {
            given.push_back(std::make_unique<CFontstyle>());
            given.back()->m_fillColor = uint32_t(900 + i);
        }
        a->InsertText(G(c.inserted), c.givenStyles ? &given : nullptr);
        EXPECT_EQ(a->m_text, G(c.text)) << c.name;
        EXPECT_EQ(Colours(*a), c.colours) << c.name;
        EXPECT_EQ(Selection(*a), c.selection) << c.name;
        // The caller keeps its styles; the element holds clones.
        for (const auto& s : given)
            for (const auto& mine : a->m_styles)
                EXPECT_NE(s.get(), mine.get());
    }
}

TEST_F(ArtfontEditing, InsertIntoATextWithoutStylesTakesABlackStyleWithoutLine)
{
    CArtfont a;
    ASSERT_TRUE(a.m_styles.empty());
    // With an empty style list there is no neighbour to copy from, so the insertion has to supply
    // a style for both bytes itself.
    a.InsertText("ab", nullptr);
    ASSERT_EQ(a.m_styles.size(), 2u);
    EXPECT_EQ(a.m_styles[0]->m_fillColor, 0u);
    EXPECT_EQ(a.m_styles[1]->m_lineDash, CFontstyle::kNoLine);
    EXPECT_EQ(Selection(a), (std::array<int, 4>{0, 0, 0, 2}));
}

TEST_F(ArtfontEditing, DeleteAndCopyTable)
{
    struct Case {
        const char* name;
        std::array<int, 4> selection;
        // Passed to DeleteSelection. Nonzero also removes a line that the deletion emptied,
        // together with its break; zero leaves it as a blank line.
        int drop;
        const char* copied;
        // The expected return value: 1 when something was removed, 0 when start and end coincide.
        int deleted;
        const char* text;
        std::vector<uint32_t> colours;
    };
    const std::vector<Case> cases = {
        {"nothing selected", {0, 2, 0, 2}, 1, "", 0, "a中b\r\n文字c", {100, 101, 102, 103, 104, 105, 106, 107, 108}},
        {"double-byte character", {0, 1, 0, 3}, 0, "中", 1, "ab\r\n文字c", {100, 103, 104, 105, 106, 107, 108}},
        {"across the line break", {0, 1, 1, 2}, 0, "中b\r\n文", 1, "a\r\n字c", {100, 106, 107, 108}},
        {"line end ends the selection: no trailing break",
         {0, 1, 1, 0},
         0,
         "中b",
         1,
         "a\r\n文字c",
         {100, 104, 105, 106, 107, 108}},
        {"whole first line kept empty", {0, 0, 0, 4}, 0, "a中b", 1, "\r\n文字c", {104, 105, 106, 107, 108}},
        {"whole first line dropped", {0, 0, 0, 4}, 1, "a中b", 1, "文字c", {104, 105, 106, 107, 108}},
    };
    for (const Case& c : cases) {
        auto a = Numbered("a中b\r\n文字c");
        Select(*a, c.selection[0], c.selection[1], c.selection[2], c.selection[3]);
        // Without a style list to fill, the call returns an empty string even when text is
        // selected. The text comes back only in the second call, which passes a list.
        EXPECT_EQ(a->GetSelectedText(nullptr), "") << c.name;
        std::vector<std::unique_ptr<CFontstyle>> styles;
        const std::string copied = a->GetSelectedText(&styles);
        EXPECT_EQ(copied, G(c.copied)) << c.name;
        // One cloned style per copied byte, line breaks excluded.
        size_t bytes = 0;
        // For the copy that spans the break, 中b CR LF 文 is seven bytes but yields five styles.
        for (char ch : copied)
            bytes += ch != '\r' && ch != '\n';
        ASSERT_EQ(styles.size(), bytes) << c.name;
        if (!styles.empty()) {
            // The first copied byte's own style (its byte number).
            EXPECT_EQ(styles[0]->m_fillColor, 100u + uint32_t(c.selection[1] + (c.selection[0] ? 4 : 0))) << c.name;
        }
        EXPECT_EQ(a->DeleteSelection(c.drop), c.deleted) << c.name;
        EXPECT_EQ(a->m_text, G(c.text)) << c.name;
        EXPECT_EQ(Colours(*a), c.colours) << c.name;
        // The selection must collapse to its start, since the old end may point past the shortened
        // text.
        EXPECT_EQ(a->m_selEndLine, a->m_selStartLine) << c.name;
        EXPECT_EQ(a->m_selEndChar, a->m_selStartChar) << c.name;
    }
}

TEST_F(ArtfontEditing, DropRemovesOnlyLinesTheSelectionEmptied)
{
    auto a = Numbered("ab\r\n\r\ncd\r\nef");
    Select(*a, 2, 0, 2, 2);
    EXPECT_EQ(a->DeleteSelection(1), 1);
    // The blank line that held nothing selected stays; the caret stays on
    // a line of the text.
    EXPECT_EQ(a->m_text, "ab\r\n\r\nef");
    EXPECT_EQ(Selection(*a), (std::array<int, 4>{2, 0, 2, 0}));
    Select(*a, 2, 0, 2, 2);
    a->DeleteSelection(1);
    EXPECT_EQ(a->m_text, "ab\r\n");
    EXPECT_EQ(Selection(*a), (std::array<int, 4>{1, 0, 1, 0}));
}

TEST_F(ArtfontEditing, CaretUpAndDownAcrossSubLines)
{
    // Two characters a sub-line: line 0 breaks after bytes 4 and 8.
    auto a = MakeArtfont("一二三四五\r\nxy", "黑体", -20, 50, 100);
    // With a fixed design size the text would be stretched into the box. At its own size it wraps:
    // two characters 20 units wide fit into 50, a third does not.
    a->m_fixedDesignSize = 0;
    struct Case {
        bool down;
        int line, character;
        int toLine, toCharacter;
    };
    const std::vector<Case> cases = {
        {true, 0, 2, 0, 6},                                             // same column on the next sub-line
        {true, 0, 7, 0, 10},                                            // column 3 onto a sub-line of 2 bytes: its end
        {true, 0, 9, 1, 1},                                             // last sub-line to the next line
        {true, 1, 1, 1, 1},                                             // last line: stays
        {false, 1, 2, 0, 10},                                           // column 2 onto the last sub-line of 2 bytes
        {false, 1, 1, 0, 9},  {false, 0, 5, 0, 1}, {false, 0, 1, 0, 1}, // first sub-line of the first line: stays
    };
    for (const Case& c : cases) {
        // Both move calls change line and character in place, so they work on copies and the case
        // keeps its start position for the failure message.
        int n = c.line, ch = c.character;
        if (c.down)
            a->MoveCaretDown(n, ch);
        else
            a->MoveCaretUp(n, ch);
        EXPECT_EQ(n, c.toLine) << c.down << c.line << ":" << c.character;
        EXPECT_EQ(ch, c.toCharacter) << c.down << c.line << ":" << c.character;
    }
}

TEST_F(ArtfontEditing, CaretByPointAndByPosition)
{
    auto a = MakeArtfont("AB", "Arial", 40, 300, 60);
    a->m_fixedDesignSize = 0;
    a->m_alignments = {1};
    // The layout writes the pen positions into the styles, so they can be read only after this
    // call.
    a->DrawText(QRectF(), nullptr, 0);
    const float penA = a->m_styles[0]->m_glyphOriginX, penB = a->m_styles[1]->m_glyphOriginX;
    // Guards the first case below: the point at x = 15 tests the space left of the text only if
    // the line really starts further right.
    ASSERT_GT(penA, 100.0f); // centred
    // Turns a pen position of the line into a point on the element, which is what a caret hit is
    // given in.
    auto at = [&](float x) { return a->MapPointOnPath(0, x, 10, 0, 0); };
    const float midY = float(at(0).y());

    struct Case {
        const char* name;
        QPointF hit;
        int found, character;
    };
    // The result is the offset the caret stands before, so the half of the letter that is hit
    // decides: two units right of A's pen gives 0, two units left of B's pen gives 1. Points
    // beside the line still find its nearer end. The last point lies inside the box but under the
    // text, and finds nothing.
    const std::vector<Case> cases = {
        {"left of the centred line: line start", {15, midY}, 1, 0},
        {"left half of A", {float(at(penA + 2).x()), midY}, 1, 0},
        {"right half of A", {float(at(penB - 2).x()), midY}, 1, 1},
        {"right of the end: line end", {300, midY}, 1, 2},
        {"below the last line", {150, 75}, 0, 0},
    };
    for (const Case& c : cases) {
        tagCARETINFO caret;
        caret.hitX = float(c.hit.x());
        caret.hitY = float(c.hit.y());
        a->UpdateCaret(caret);
        EXPECT_EQ(caret.found, c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(caret.line, 0) << c.name;
            EXPECT_EQ(caret.character, c.character) << c.name;
        }
    }

    // By position: the caret stands at the pen of the character after it.
    tagCARETINFO caret;
    // The other direction of UpdateCaret: line and character are now the input, and the top and
    // bottom points are the result.
    caret.mode = tagCARETINFO::kByPosition;
    caret.line = 0;
    caret.character = 1;
    a->UpdateCaret(caret);
    ASSERT_EQ(caret.found, 1);
    EXPECT_NEAR(caret.topX, at(penB).x(), 1e-3);
    EXPECT_EQ(caret.topX, caret.bottomX);
    EXPECT_GT(caret.bottomY - caret.topY, 20.0f);
    caret.character = 2; // after the last character
    a->UpdateCaret(caret);
    EXPECT_GT(caret.topX, at(penB).x() + 10);

    // A turned element finds the same character at the turned point.
    a->m_rotation = 90;
    // m_rotation is in degrees, while RotatePointAbout takes radians. The point that gave
    // character 1 before is turned about the frame centre, so the same answer shows that
    // UpdateCaret allows for the rotation.
    const QPointF c = a->FrameCentre();
    const QPointF turned = RotatePointAbout(float(c.x()), float(c.y()), 90 * kPi / 180, at(penB - 2));
    tagCARETINFO t;
    t.hitX = float(turned.x());
    t.hitY = float(turned.y());
    a->UpdateCaret(t);
    EXPECT_EQ(t.found, 1);
    EXPECT_EQ(t.character, 1);
}

TEST_F(ArtfontEditing, CaretInAnEmptyElementFollowsTheAlignment)
{
    struct Case {
        uint32_t alignment;
        double x; // fraction of the box's width (margins aside)
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 0.5}, {2, 1}}) {
        CArtfont a;
        a.m_frameX = 10;
        a.m_frameY = 20;
        a.m_frameWidth = 200;
        a.m_frameHeight = 50;
        a.m_alignments = {c.alignment};
        tagCARETINFO caret;
        // The hit stays at x = 50 for all three alignments. In an empty element it only has to lie
        // inside the box; the alignment decides where the caret goes.
        caret.hitX = 50;
        caret.hitY = 30;
        a.UpdateCaret(caret);
        EXPECT_EQ(caret.found, 1);
        EXPECT_TRUE(a.m_text.empty());
        // An empty text has no height of its own, so the design size is taken from a letter "A" in
        // the default style, without putting that letter into m_text.
        const QSizeF letter = CArtfont().WrapLine(0, nullptr, "A", 0, nullptr, 0, 0);
        EXPECT_FLOAT_EQ(a.m_designWidth, float(letter.width()));
        EXPECT_FLOAT_EQ(a.m_designHeight, float(letter.height()));
        // The margin is 100 * 50 * 0.0005 = 2.5, which leaves 195 of the 200 units. The caret is
        // expected at 12.5, 110 and 207.5 for alignments 0, 1 and 2.
        const double margin = a.m_marginX * 50 * 0.0005;
        EXPECT_NEAR(caret.topX, 10 + margin + (200 - 2 * margin) * c.x, 1e-3) << c.alignment;
        EXPECT_GT(caret.bottomY, caret.topY);
        caret.hitX = 300; // outside the box
        a.UpdateCaret(caret);
        EXPECT_EQ(caret.found, 0);
    }
}

TEST_F(ArtfontEditing, GlyphNodeHitToleranceAndDrags)
{
    auto a = MakeArtfont("I", "Arial", 200, 100, 200);
    a->DrawText(QRectF(), nullptr, 0);
    const std::vector<QPointF> points = a->GlyphNodePoints(*a->m_styles[0]);
    ASSERT_GE(points.size(), 4u);
    QRectF box;
    // QRectF::united ignores a null rectangle, so a bare point would add nothing. The tiny size
    // makes each node count.
    for (const QPointF& p : points)
        box = box.united(QRectF(p, QSizeF(0.001, 0.001)));
    // A node with no other node nearby.
    size_t j = 0;
    // The hits below reach about two units around the node. With the others more than six units
    // away, none of them can answer in its place. If no node qualifies, j ends at points.size()
    // and the assertion after the loop stops the test.
    for (; j < points.size(); ++j) {
        bool alone = true;
        for (size_t k = 0; k < points.size(); ++k)
            alone = alone && (k == j || std::hypot(points[k].x() - points[j].x(), points[k].y() - points[j].y()) > 6);
        if (alone)
            break;
    }
    ASSERT_LT(j, points.size());
    const QPointF p = points[j];
    struct Case {
        QPointF point;
        // 1 is a node, 2 the inside of the glyph, 0 neither. -1 accepts anything but 1, since a
        // near miss may fall inside or outside the glyph.
        int result;
    };
    // The tolerance is a half-open square: an offset of -2.0 still hits the node, +2.0 no longer
    // does.
    const std::vector<Case> cases = {
        {p + QPointF(1.9, 0), 1}, {p + QPointF(-2.0, -1.9), 1},         {p + QPointF(2.0, 0), -1},
        {box.center(), 2},        {box.topLeft() - QPointF(30, 30), 0},
    };
    for (const Case& c : cases) {
        const int r = a->HitTestGlyphNodes(1, 1, float(c.point.x()), float(c.point.y()));
        if (c.result < 0)
            EXPECT_NE(r, 1) << c.point.x() - p.x();
        else
            EXPECT_EQ(r, c.result) << c.point.x() - p.x();
    }
    // The loop ended on a miss, so the node is hit again. The drawing and the drags below use the
    // node this call records as chosen.
    ASSERT_EQ(a->HitTestGlyphNodes(1, 1, float(p.x() + 1), float(p.y())), 1);
    EXPECT_EQ(a->m_activeOutline, 0);
    EXPECT_EQ(a->m_activeHandle, 0);
    EXPECT_EQ(a->m_styles[0]->m_selectedOutlinePoint, int32_t(j));
    EXPECT_EQ(a->m_styles[0]->m_outlinePointFlag, 1);

    // The node and the others drawn: blue for the chosen one, yellow else.
    QImage view(120, 220, QImage::Format_ARGB32);
    view.fill(Qt::white);
    {
        QPainter painter(&view);
        a->DrawGlyphNodes(painter, 0, 0, 100, 200);
    }
    // The nodes are drawn into a view whose origin is the box's corner at (10, 20), so element
    // points are shifted by that much to find their pixel.
    auto shown = [&](QPointF q) { return view.pixel(int(q.x() - 10), int(q.y() - 20)); };
    EXPECT_EQ(shown(p), 0xFF0000FFu);
    EXPECT_EQ(shown(points[(j + 2) % points.size()]), 0xFFFFFF00u);

    // Moving the node puts it at the first entered point; moving the glyph
    // shifts every node by the first minus the second.
    a->m_enteredPoints = {p + QPointF(7, 3), p};
    a->ApplyGlyphDrag(0);
    std::vector<QPointF> moved = a->GlyphNodePoints(*a->m_styles[0]);
    EXPECT_NEAR(moved[j].x(), p.x() + 7, 0.01);
    EXPECT_NEAR(moved[j].y(), p.y() + 3, 0.01);
    const size_t other = (j + 1) % points.size();
    EXPECT_NEAR(moved[other].x(), points[other].x(), 0.01);
    // The glyph moves by (50 - 40, 60 - 65) = (10, -5).
    a->m_enteredPoints = {QPointF(50, 60), QPointF(40, 65)};
    a->ApplyGlyphDrag(1);
    const std::vector<QPointF> shifted = a->GlyphNodePoints(*a->m_styles[0]);
    EXPECT_NEAR(shifted[other].x(), points[other].x() + 10, 0.01);
    EXPECT_NEAR(shifted[other].y(), points[other].y() - 5, 0.01);

    // A text matrix that cannot be inverted: nothing moves.
    const std::vector<uint8_t> before = a->m_styles[0]->m_glyphOutline;
    // The entered points still ask for a shift by (10, -5), but with a zero matrix they cannot be
    // mapped back to outline coordinates. The outline must stay the same byte for byte.
    a->m_matrix = std::make_unique<QTransform>(0, 0, 0, 0, 0, 0);
    a->ApplyGlyphDrag(1);
    EXPECT_EQ(a->m_styles[0]->m_glyphOutline, before);
}

TEST_F(ArtfontEditing, HandleDragUsesThePointerAsTheBaseDoes)
{
    // The pointer is the first entered point; a second one (the glyph drags
    // leave two) must not change what the drag does.
    auto drag = [](std::vector<QPointF> entered) {
        CArtfont a;
        a.m_frameX = a.m_frameY = 100;
        a.m_frameWidth = a.m_frameHeight = 300;
        a.SetArtShape(504);
        a.m_matrix = std::make_unique<QTransform>(QTransform::fromTranslate(-100, 0));
        // The hit chooses the handle that ApplyHandleDrag moves. A miss returns (-1, -1) as a
        // failure mark.
        if (a.HitTestHandle(150, 405) != 1)
            return QPointF(-1, -1);
        a.m_enteredPoints = std::move(entered);
        a.ApplyHandleDrag();
        return a.m_handleStart;
    };
    // Checked before the comparison, because two drags that both missed the handle would return
    // the same mark and compare equal.
    const QPointF one = drag({QPointF(190, 500)});
    ASSERT_NE(one, QPointF(-1, -1));
    EXPECT_EQ(drag({QPointF(190, 500), QPointF(0, 0)}), one);
}
