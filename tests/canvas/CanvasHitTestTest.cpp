/*
 * Checks how a point is turned into what lies under it: the part of an element, the topmost
 * element, the slot, the cursor and the drag a press would start. The first suite feeds a table of
 * points to HitTestAt; the other tests place a few elements or slots and ask the controller
 * directly. Handles keep their size on the screen, so their reach in page units shrinks as the
 * zoom grows. Zoom factors and the grid switch live in the shared Env(), not in the controller,
 * and are set there before the question is asked.
 */
#include "CanvasFixtures.h"

#include "document/CModelArea.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// One point against one element. The code is -1 for a miss, 1 to 4 for the left, right, top and
// bottom side handles, 6 for the inside, 7 for a photo's centre, 9 for the rotation handle, 10 to
// 13 for the corners and 14 for an art font's border.
struct HitCase {
    const char* what;
    int kind;
    QRectF frame; // x, y, signed width and height
    double angle;
    float zoom;
    QPointF point;
    int code;
};

// The table runs under the name Codes/HitTest, which is why the plain TESTs below can use the
// suite name HitTest without a clash of fixtures.
class HitTest : public testing::TestWithParam<HitCase> {};

TEST_P(HitTest, CodeOfThePoint)
{
    const HitCase& h = GetParam();
    CanvasFixture f;
    // The factor behind index 6 is overwritten before that index is chosen, so a case can name the
    // zoom it needs instead of picking one from the list.
    Env().m_zoomFactors[6] = h.zoom;
    f.controller->SetZoomIndex(6);
    const int index = f.Add(Element(h.kind, float(h.frame.x()), float(h.frame.y()), float(h.frame.width()),
                                    float(h.frame.height()), h.angle));
    EXPECT_EQ(f.controller->HitTestAt(index, h.point, false), h.code) << h.what;
}

// A 100 x 80 frame at (50, 60): corners at x 50 and 150, y 60 and 140.
const QRectF kFrame(50, 60, 100, 80);

// Reaches are divided by the zoom: at 2.5 the rotation handle stands 20 / 2.5 = 8 units off, a
// side handle reaches 3 / 2.5 = 1.2, so 51.3 misses the side at 50, and a corner 4 / 2.5 = 1.6, so
// 48 misses it too. Codes belong to the stored frame, not to what is seen: with x 150 and width
// -100, code 1 lies at 150 on the right. The thin shape counts as a line from (50, 60) to (60,
// 100); at y 70 the line is at x 52.5, too far from 59.
INSTANTIATE_TEST_SUITE_P(
    Codes, HitTest,
    testing::Values(
        HitCase{"rotation handle 20 units above the top side", kElementPhoto, kFrame, 0, 1, {100, 40}, 9},
        HitCase{"rotation handle at 2.5: 8 units", kElementPhoto, kFrame, 0, 2.5f, {100, 52}, 9},
        HitCase{"left side handle, 3 units each way", kElementPhoto, kFrame, 0, 1, {52.9, 100}, 1},
        HitCase{"just off the left side handle at 2.5", kElementPhoto, kFrame, 0, 2.5f, {51.3, 100}, 6},
        HitCase{"right side handle", kElementPhoto, kFrame, 0, 1, {150, 100}, 2},
        HitCase{"top side handle", kElementPhoto, kFrame, 0, 1, {100, 61}, 3},
        HitCase{"bottom side handle", kElementPhoto, kFrame, 0, 1, {100, 139}, 4},
        HitCase{"top-left corner within 4", kElementPhoto, kFrame, 0, 1, {46.5, 63.5}, 10},
        HitCase{"top-right corner", kElementPhoto, kFrame, 0, 1, {150, 60}, 11},
        HitCase{"bottom-left corner", kElementPhoto, kFrame, 0, 1, {50, 140}, 12},
        HitCase{"bottom-right corner", kElementPhoto, kFrame, 0, 1, {153, 143}, 13},
        HitCase{"corner tolerance 1.6 at 2.5", kElementPhoto, kFrame, 0, 2.5f, {48, 60}, -1},
        HitCase{"photo centre", kElementPhoto, kFrame, 0, 1, {102, 98}, 7},
        HitCase{"a shape has no centre handle", kElementShape, kFrame, 0, 1, {102, 98}, 6},
        HitCase{"art font border", kElementArtFont, kFrame, 0, 1, {80, 61}, 14},
        HitCase{"art font inside", kElementArtFont, kFrame, 0, 1, {80, 100}, 6},
        HitCase{"outside", kElementPhoto, kFrame, 0, 1, {170, 100}, -1},
        HitCase{
            "mirrored: the left side handle is x + w", kElementPhoto, QRectF(150, 60, -100, 80), 0, 1, {50, 100}, 2},
        HitCase{"mirrored: the right one is x", kElementPhoto, QRectF(150, 60, -100, 80), 0, 1, {150, 100}, 1},
        HitCase{
            "mirrored: corners stay on the stored ones", kElementPhoto, QRectF(150, 60, -100, 80), 0, 1, {150, 60}, 10},
        HitCase{
            "negative height: rotation handle below", kElementPhoto, QRectF(50, 140, 100, -80), 0, 1, {100, 160}, 9},
        // Turned a quarter clockwise about (100, 100): the top-left corner
        // lies at (140, 50) and the top side's middle at (140, 100).
        HitCase{"turned: corner follows", kElementPhoto, kFrame, 90, 1, {140, 50}, 10},
        HitCase{"turned: top side handle follows", kElementPhoto, kFrame, 90, 1, {140, 100}, 3},
        HitCase{"turned: rotation handle to the right", kElementPhoto, kFrame, 90, 1, {160, 100}, 9},
        // A thin shape 10 x 40: ends, the line between them, nothing else.
        HitCase{"thin: start", kElementShape, QRectF(50, 60, 10, 40), 0, 1, {51, 61}, 10},
        HitCase{"thin: end", kElementShape, QRectF(50, 60, 10, 40), 0, 1, {59, 99}, 13},
        HitCase{"thin: on the line", kElementShape, QRectF(50, 60, 10, 40), 0, 1, {55, 80}, 6},
        HitCase{"thin: beside the line", kElementShape, QRectF(50, 60, 10, 40), 0, 1, {59, 70}, -1},
        HitCase{"thin: no side handle", kElementShape, QRectF(50, 60, 10, 40), 0, 1, {50, 80}, -1},
        HitCase{"thin: rotation handle", kElementShape, QRectF(50, 60, 10, 40), 0, 1, {55, 40}, 9}));

TEST(HitTest, ClientAndPagePoints)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    EXPECT_EQ(c.ClientToPage(QPoint(30, 40)), QPointF(30, 40));
    canvastest::EditAlbumParam(c, [&](CAlbumParam& p) { p.m_spreadRect = IntRect{20, 20, 820, 420}; });
    c.SetZoomIndex(3); // 2.5
    c.SetScrollPosition(QPoint(100, 50));
    // Take off the page's corner, add the scroll, divide by the zoom: (20 - 20 + 100) / 2.5 = 40
    // across and (20 - 20 + 50) / 2.5 = 20 down.
    EXPECT_EQ(c.ClientToPage(QPoint(20, 20)), QPointF(40, 20));
    EXPECT_EQ(c.PageToClient(QPointF(40, 20)), QPoint(20, 20));
    // 10.3 * 2.5 - 100 + 20 = -54.25 and 10.3 * 2.5 - 50 + 20 = -4.25; rounding down would give
    // -55 and -5.
    EXPECT_EQ(c.PageToClient(QPointF(10.3, 10.3)), QPoint(-54, -4)) << "truncated toward zero";
    c.SetZoomIndex(1);
    EXPECT_EQ(c.ClientToPage(QPoint(20, 20)), QPointF(0, 0)) << "no scroll at the whole view";
}

TEST(HitTest, TopmostElementAndExclusion)
{
    CanvasFixture f;
    const int below = f.Add(Element(kElementPhoto, 0, 0, 100, 100));
    const int above = f.Add(Element(kElementPhoto, 50, 50, 100, 100));
    const int gone = f.Add(Element(kElementPhoto, 50, 50, 100, 100));
    // The last one added lies on top of the others, so it would win below if disabled elements
    // were not passed over.
    f.controller->Elements()[gone]->m_disabled = 1;
    EXPECT_EQ(f.controller->ElementAtPoint(-1, QPointF(75, 75)), above);
    // The first argument names an element to look through, which brings up the one beneath it.
    EXPECT_EQ(f.controller->ElementAtPoint(above, QPointF(75, 75)), below);
    EXPECT_EQ(f.controller->ElementAtPoint(-1, QPointF(300, 300)), -1);
}

TEST(HitTest, SlotsByLayer)
{
    CanvasFixture f; // 0.5 mm per page unit
    // Makes a slot 50 mm square, which is 100 units on the page; m_reserved1 holds its layer. The
    // slot at 100 mm therefore covers 200 to 300 across.
    auto slot = [](float x, int layer) {
        auto s = std::make_unique<CModelArea>();
        s->m_x = x;
        s->m_y = 0;
        s->m_width = 50;
        s->m_height = 50;
        s->m_reserved1 = layer;
        return s;
    };
    f.controller->AddSlot(slot(0, 1));
    f.controller->AddSlot(slot(0, 3));
    f.controller->AddSlot(slot(0, 3));
    f.controller->AddSlot(slot(100, -1));
    EXPECT_EQ(f.controller->SlotAtPoint(50, 50), 1) << "the higher layer; of equals the earlier";
    EXPECT_EQ(f.controller->SlotAtPoint(250, 50), -1) << "a negative layer is never found";
    f.controller->Slots()[1]->m_disabled = 1;
    EXPECT_EQ(f.controller->SlotAtPoint(50, 50), 2) << "a used slot catches nothing";
    f.controller->Slots()[2]->m_rotation = 45; // the turned square leaves its corners free
    // The turned square reaches 70.7 from its centre (50, 50), measured as |dx| + |dy|. The point
    // (2, 2) lies 48 + 48 = 96 away, so it falls through to slot 0 on the lower layer.
    EXPECT_EQ(f.controller->SlotAtPoint(2, 2), 0);
}

TEST(HitTest, CursorKinds)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementArtFont, 100, 100, 100, 100));
    c.SetGuides(300, 50);
    EXPECT_EQ(c.CursorKindAt(QPointF(301, 51)), CK_NONE) << "guides only with the grid";
    Env().m_useGrid = 1;
    // Within reach of both guides, the vertical at 300 and the horizontal at 50, the point takes
    // hold of the two together; near only one, the cursor shows the single direction that guide
    // can move.
    EXPECT_EQ(c.CursorKindAt(QPointF(301, 51)), CK_GRAB);
    EXPECT_EQ(c.CursorKindAt(QPointF(302, 200)), CK_SIZE_WE);
    EXPECT_EQ(c.CursorKindAt(QPointF(250, 48)), CK_SIZE_NS);
    EXPECT_EQ(c.CursorKindAt(QPointF(100, 150)), CK_SIZE_WE);
    EXPECT_EQ(c.CursorKindAt(QPointF(102, 102)), CK_SIZE_DIAGONAL);
    EXPECT_EQ(c.CursorKindAt(QPointF(150, 80)), CK_ROTATE);
    EXPECT_EQ(c.CursorKindAt(QPointF(120, 101)), CK_MOVE) << "the text border";
    EXPECT_EQ(c.CursorKindAt(QPointF(130, 130)), CK_MOVE);
    // Inside the frame the text cursor needs both: this element being the edited one and the edit
    // state 1. The same point gave the move cursor just before.
    c.SetEditedElement(0);
    c.SetEditState(1);
    EXPECT_EQ(c.CursorKindAt(QPointF(130, 130)), CK_TEXT);
}

TEST(HitTest, DragOperations)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementPhoto, 100, 100, 100, 100));
    EXPECT_EQ(c.DragOperationAt(QPointF(150, 150)), -1) << "nothing selected";
    c.SetSelected(0);
    // The sides and the corners follow the order of the hit codes: left, right, top, bottom, then
    // top-left, top-right, bottom-left, bottom-right. A new mode put between them would break
    // these sums.
    struct {
        QPointF p;
        int mode;
    } cases[] = {{{100, 150}, TM_SIZE_SIDE1},
                 {{200, 150}, TM_SIZE_SIDE1 + 1},
                 {{150, 100}, TM_SIZE_SIDE1 + 2},
                 {{150, 200}, TM_SIZE_SIDE1 + 3},
                 {{120, 130}, TM_MOVE},
                 {{150, 150}, TM_MOVE_IN_CROP},
                 {{150, 80}, TM_ROTATE},
                 {{100, 100}, TM_SIZE_CORNER1},
                 {{200, 100}, TM_SIZE_CORNER1 + 1},
                 {{100, 200}, TM_SIZE_CORNER1 + 2},
                 {{200, 200}, TM_SIZE_CORNER1 + 3},
                 {{300, 300}, -1}};
    for (const auto& k : cases)
        EXPECT_EQ(c.DragOperationAt(k.p), k.mode) << k.p.x() << "," << k.p.y();
    // Changing the kind in place keeps frame and selection, so the different answer at the centre
    // can come from the kind alone.
    c.Elements()[0]->m_kind = kElementShape;
    EXPECT_EQ(c.DragOperationAt(QPointF(150, 150)), TM_MOVE) << "only a photo moves inside its crop";
}

} // namespace
