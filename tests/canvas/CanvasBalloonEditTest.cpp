/*
 * Exercises editing of comic balloons through the canvas controller: hit testing, drag steps,
 * popup menus, and adding, deleting or converting balloons. A drag follows a fixed path:
 * DragOperationAt returns a mode and marks the balloon on the element, SetToolMode and
 * SetPressPoint arm the drag, and DragBalloonStep applies the pointer's movement. Tests that skip
 * DragOperationAt set m_activeOutline themselves, since a step without a selected balloon is
 * ignored. Balloon frames and tips are in element coordinates while pointers are in page
 * coordinates, so LocalToPage joins the two.
 */
#include "CanvasFixtures.h"

#include "document/CFontstyle.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "elements/shapes/CShapeImage.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "geometry/GeometryHelpers.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// A page with one selected comic element at (100, 100), 120 x 120: one
// ellipse balloon (0, 0, 120, 90) with its tip at (30, 120) and, after its
// first render, a lead width of 18.
struct BalloonFixture : CanvasFixture {
    // Renders once before handing the element over, because the lead width the tests rely on is
    // set by that first render. The raw pointer is taken before the move, as the unique_ptr is
    // empty afterwards.
    BalloonFixture()
    {
        auto comic = cartoon::NewCartoonElement(850, 100, 100, 120);
        comic->Render(0, 0, 0, 0, 1, nullptr, 0);
        element = comic.get();
        index = Add(std::move(comic));
        controller->SetSelected(index);
        controller->SetMultiSelection({uint32_t(index)});
        // Stands in for the real popup: it records the menu and its position and answers with
        // reply at once, so a test has to set reply before it opens a menu.
        controller->SetTrackPopupMenu([this](const PopupMenu& menu, QPoint at) {
            shown.push_back(menu);
            shownAt.push_back(at);
            return reply;
        });
    }
    CCartoonElement& balloon(int i = 0) { return *element->m_balloons[size_t(i)]; }
    int undoSteps() const { return controller->UndoPosition(); }

    // Not owned; the controller holds the element. After an undo, fetch the element again by index
    // instead of using this pointer.
    CCartoonImage* element = nullptr;
    int index = -1;
    // The command the next popup returns; 0 means that nothing was chosen.
    int reply = 0;
    std::vector<PopupMenu> shown;
    std::vector<QPoint> shownAt;
};

} // namespace

TEST(CanvasBalloonEdit, PressOnABalloonPartStartsItsDrag)
{
    struct Case {
        const char* what;
        QPointF p;
        int mode, editState, edited;
    };
    // With the element at (100, 100) the balloon covers 100 to 220 across and 100 to 190 down, and
    // the tip is at (130, 220). The element's own corner (220, 220) lies below the balloon, so a
    // press there finds the element's handle.
    const Case cases[] = {
        {"balloon handle", {145, 182}, 47, 1, -1},
        {"lead-width handle", {144, 142}, 48, -1, -1},
        {"side at x", {100, 145}, 35, 2, 0},
        {"side at y + height", {160, 190}, 38, 2, 0},
        {"corner at x, y", {101, 101}, 39, 2, 0},
        {"body", {160, 140}, 43, 2, 0},
        {"tip", {130, 222}, 44, -1, -1},
        {"outside the balloon: the element's corner", {220, 220}, 19, -1, -1},
    };
    for (const Case& c : cases) {
        BalloonFixture f;
        // The call does more than return a mode: it also writes m_editState and m_editedBalloon,
        // which is why a new fixture is built for each case.
        EXPECT_EQ(f.controller->DragOperationAt(c.p), c.mode) << c.what;
        EXPECT_EQ(f.element->m_editState, c.editState) << c.what;
        EXPECT_EQ(f.element->m_editedBalloon, c.edited) << c.what;
    }
}

// The same point is a balloon handle when no tool is active but plain body while a side is being
// dragged, so a running drag is not diverted by handles that pass under the pointer.
TEST(CanvasBalloonEdit, DuringABalloonDragOnlyTheFrameIsHit)
{
    BalloonFixture f;
    f.controller->SetToolMode(35);
    EXPECT_EQ(f.controller->HitTestAt(f.index, QPointF(145, 182), false), HIT_BODY);
    f.controller->SetToolMode(0);
    EXPECT_EQ(f.controller->HitTestAt(f.index, QPointF(145, 182), false), kHitBalloonHandle);
}

TEST(CanvasBalloonEdit, FrameDragStepsFollowThePointer)
{
    BalloonFixture f;
    f.element->m_styles[0]->m_shadowOn = 1;
    // Besides checking the mode, this press selects the balloon that the steps below work on.
    ASSERT_EQ(f.controller->DragOperationAt(QPointF(100, 145)), 35);
    f.controller->SetToolMode(35);
    f.controller->SetPressPoint(QPointF(100, 145));
    const int undo = f.undoSteps();
    f.controller->DragBalloonStep(QPointF(120, 145));
    f.controller->DragBalloonStep(QPointF(130, 150));
    // The left side moved from 100 to 130, so the width is 120 - 30 = 90. The frame still starts
    // at 0 because the element's box moves to x = 130 instead. The pointer's 5 down has no effect
    // on a side drag.
    EXPECT_EQ(f.balloon().Frame(), QRectF(0, 0, 90, 90));
    EXPECT_EQ(f.element->m_frameX, 130);
    EXPECT_EQ(f.element->m_frameWidth, 90);
    // Each accepted step moves the press point to the pointer, so the next step measures only the
    // movement since then.
    EXPECT_EQ(f.controller->PressPoint(), QPointF(130, 150));
    EXPECT_EQ(f.element->m_styles[0]->m_shadowOn, 1);
    // Steps leave the undo position alone; otherwise one drag would fill the history with every
    // mouse move.
    EXPECT_EQ(f.undoSteps(), undo);
    // Past the other side the width stops above 12.
    f.controller->DragBalloonStep(QPointF(215, 150));
    // From 130 to 215 would leave a width of 90 - 85 = 5, so the step is refused and 90 stays.
    EXPECT_EQ(f.balloon().m_width, 90);

    // The whole balloon moves by the pointer's steps.
    f.controller->SetToolMode(43);
    f.controller->SetPressPoint(QPointF(160, 140));
    f.controller->DragBalloonStep(QPointF(170, 150));
    // Compared in page coordinates, since a move can show up in the element's position rather than
    // in the balloon's frame. The corner was at (130, 100) and the pointer moved by (10, 10).
    const QPointF corner = f.element->LocalToPage(f.balloon().Frame().topLeft());
    EXPECT_NEAR(corner.x(), 140, 1e-3);
    EXPECT_NEAR(corner.y(), 110, 1e-3);
    // Cleared first so that the 1 below can come only from the end of the drag.
    f.element->m_reRender = 0;
    f.controller->EndBalloonDrag();
    EXPECT_EQ(f.element->m_reRender, 1);
}

TEST(CanvasBalloonEdit, ADragStepWithoutASelectedBalloonChangesNothing)
{
    for (int mode : {43, 44}) {
        BalloonFixture f;
        f.controller->SetToolMode(mode);
        f.controller->SetPressPoint(QPointF(160, 140));
        // The element lost its balloon selection while the button was held
        // (a comic element read back from a record has none).
        f.element->m_activeOutline = -1;
        const QRectF frame(f.element->m_frameX, f.element->m_frameY, f.element->m_frameWidth, f.element->m_frameHeight);
        const QRectF balloon = f.balloon().Frame();
        const std::vector<QPointF> tips = f.balloon().m_tips;
        EXPECT_NO_THROW(f.controller->DragBalloonStep(QPointF(170, 150))) << mode;
        EXPECT_EQ(QRectF(f.element->m_frameX, f.element->m_frameY, f.element->m_frameWidth, f.element->m_frameHeight),
                  frame)
            << mode;
        EXPECT_EQ(f.balloon().Frame(), balloon) << mode;
        EXPECT_EQ(f.balloon().m_tips, tips) << mode;
        // The press point stays too: an ignored step does not use up the pointer's movement.
        EXPECT_EQ(f.controller->PressPoint(), QPointF(160, 140)) << mode;
    }
}

// Checks that the pointer is turned back into the element's coordinates. The test goes the other
// way, from local to page and then round the frame's centre by a quarter turn, to find where the
// tip appears.
TEST(CanvasBalloonEdit, TipDragOnATurnedElement)
{
    BalloonFixture f;
    f.element->m_rotation = 90;
    // A point of the tip's handle on the turned element (2 below the tip).
    const QPointF c = f.element->FrameCentre();
    const QPointF tip = RotatePointAbout(float(c.x()), float(c.y()), kHalfPi, f.element->LocalToPage({30, 122}));
    ASSERT_EQ(f.controller->DragOperationAt(tip), 44);
    f.controller->SetToolMode(44);
    f.controller->SetPressPoint(tip);
    f.controller->DragBalloonStep(tip + QPointF(-10, 0));
    QPointF moved = f.element->LocalToPage(f.balloon().m_tips[0]);
    // The centre is read again because moving the tip can change the element's box, and with it
    // the point it turns about.
    const QPointF c2 = f.element->FrameCentre();
    moved = RotatePointAbout(float(c2.x()), float(c2.y()), kHalfPi, moved);
    // The tip is where the pointer is.
    const QPointF pointer = tip + QPointF(-10, 0);
    // The handle was grabbed 2 away from the tip, but that offset is not kept: the tip itself
    // lands on the pointer.
    EXPECT_NEAR(moved.x(), pointer.x(), 0.01);
    EXPECT_NEAR(moved.y(), pointer.y(), 0.01);
}

TEST(CanvasBalloonEdit, BaseWidthDrag)
{
    struct Case {
        QPointF pointer;
        float width;
    };
    // Centre (160, 145); a tenth of the shorter side is 9: widths between 9
    // and 45 are taken.
    for (const Case& c : {Case{{160, 145}, 18}, Case{{190.7f, 145}, 30}, Case{{160, 154}, 18}, Case{{160, 155}, 10},
                          Case{{160, 190}, 18}, Case{{160, 189.9f}, 44}}) {
        BalloonFixture f;
        f.controller->SetToolMode(48);
        // No press through DragOperationAt comes first here, so the balloon is selected by hand;
        // at -1 the step would do nothing.
        f.element->m_activeOutline = 0;
        f.controller->DragBalloonStep(c.pointer);
        // The width is the pointer's distance from the centre with its fraction dropped: 30.7
        // gives 30 and 44.9 gives 44. Both limits are excluded, so distances of exactly 9 and 45
        // leave the 18 as it was.
        EXPECT_EQ(f.balloon().m_leadWidth, c.width) << c.pointer.x() << "," << c.pointer.y();
    }
}

TEST(CanvasBalloonEdit, AdjustHandleDragStaysInItsRange)
{
    BalloonFixture f;
    // The ellipse has no adjust handle, so the balloon is replaced by one whose outline has.
    f.element->m_balloons[0] = std::make_unique<CCartoonElement>(CreateShapeElement(852, 15), 3, 0, 0, 120, 90);
    f.balloon().ResetTips(30, 120);
    std::vector<QPointF> handles, from, to;
    ASSERT_TRUE(f.balloon().m_outline->GetAdjustHandles(handles, from, to, f.balloon().Frame()));
    const QPointF handle = f.element->LocalToPage(handles[0]) + QPointF(0, 2);
    ASSERT_EQ(f.controller->DragOperationAt(handle), 34);
    f.controller->SetToolMode(34);
    f.controller->SetPressPoint(handle);
    // Takes one step and reads the handle back from the outline, in the balloon's local
    // coordinates like from and to.
    const auto handleAfterDragTo = [&](QPointF pointer) {
        f.controller->DragBalloonStep(pointer);
        std::vector<QPointF> after, a, b;
        f.balloon().m_outline->GetAdjustHandles(after, a, b, f.balloon().Frame());
        return after[0];
    };
    // Beyond either end of its range the handle stops at that end.
    const QPointF farRight = handleAfterDragTo(QPointF(1000, 1000));
    // Dragging straight to the end point gives the same handle as dragging far beyond it, which
    // shows that the overshoot was cut off at that end.
    EXPECT_EQ(handleAfterDragTo(f.element->LocalToPage(to[0])), farRight);
    EXPECT_GT(farRight.x(), handles[0].x());
    EXPECT_EQ(handleAfterDragTo(QPointF(-1000, -1000)).x(), from[0].x());
}

TEST(CanvasBalloonEdit, HandleMenu)
{
    BalloonFixture f;
    f.controller->SetToolMode(47);
    // Mode and pressed state are set as they are after a press on the handle, so the zeros checked
    // below show that opening the menu ends the drag.
    f.controller->SetPressed(1);
    f.reply = cartoon::IDM_ADDLEAD;
    f.controller->ShowBalloonHandleMenu();
    ASSERT_EQ(f.shown.size(), 1u);
    const PopupMenu& menu = f.shown[0];
    EXPECT_EQ(menu.title, QStringLiteral("漫画弹出菜单"));
    // The menu reflects the balloon before the choice is carried out: it has a single tip at this
    // point, and a balloon's last lead cannot be deleted. The second tip checked below comes from
    // the reply.
    EXPECT_FALSE(menu.Find(cartoon::IDM_DELETELEAD)->enabled);
    EXPECT_TRUE(menu.Find(cartoon::IDM_ARCLEAD)->checked);
    EXPECT_FALSE(menu.Find(cartoon::IDM_LINELEAD)->checked);
    EXPECT_TRUE(menu.Find(IDM_DELCARTNODE)->enabled);
    // An ellipse has no adjust handle: its shape cannot be fixed.
    EXPECT_FALSE(menu.Find(cartoon::IDM_FIXSHAPE)->enabled);
    EXPECT_EQ(menu.Find(cartoon::IDM_FIXSHAPE)->text, QStringLiteral("禁止改变外形"));
    // 7 pixels right of and below the handle (local (45, 82.5)).
    EXPECT_EQ(f.shownAt[0], f.controller->PageToClient(QPointF(145, 182.5)) + QPoint(7, 7));
    EXPECT_EQ(f.balloon().m_tips.size(), 2u);
    EXPECT_EQ(f.controller->ToolMode(), 0);
    EXPECT_EQ(f.controller->Pressed(), 0);

    // Now two tips: deleting a lead is offered; chosen, it goes.
    f.reply = cartoon::IDM_DELETELEAD;
    f.controller->ShowBalloonHandleMenu();
    EXPECT_TRUE(f.shown[1].Find(cartoon::IDM_DELETELEAD)->enabled);
    EXPECT_EQ(f.balloon().m_tips.size(), 1u);
    // Nothing chosen: no change.
    f.reply = 0;
    f.controller->ShowBalloonHandleMenu();
    EXPECT_EQ(f.balloon().m_tips.size(), 1u);
}

// The item numbers overlap with commands of the text editor, so the chosen item has to be applied
// to the balloon directly. The changed lead kind is the proof that it was.
TEST(CanvasBalloonEdit, ContextMenuItemsNeverReachTheCharacterCommands)
{
    BalloonFixture f;
    // A point off the element is reported as not handled and opens no menu, which leaves the click
    // free for another context menu.
    EXPECT_FALSE(f.controller->OnBalloonContextMenu(f.controller->PageToClient(QPointF(300, 300))));
    EXPECT_TRUE(f.shown.empty());
    f.reply = cartoon::IDM_BEADLEAD; // 32852, also "delete characters"
    ASSERT_TRUE(f.controller->OnBalloonContextMenu(f.controller->PageToClient(QPointF(160, 140))));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].title, QStringLiteral("漫画编辑"));
    // Outside the balloon-editing state the node and shape items are off.
    EXPECT_FALSE(f.shown[0].Find(IDM_DELCARTNODE)->enabled);
    EXPECT_FALSE(f.shown[0].Find(cartoon::IDM_FIXSHAPE)->enabled);
    EXPECT_EQ(f.balloon().m_leadKind, CCartoonElement::kLeadBeads);
}

TEST(CanvasBalloonEdit, ExtendCartoon)
{
    BalloonFixture f;
    f.controller->SetToolMode(45);
    const int undo = f.undoSteps();
    // A code that gives no balloon shape has to leave both the balloons and the undo history
    // untouched.
    f.controller->ExtendCartoon(123);
    EXPECT_EQ(f.element->m_balloons.size(), 1u);
    EXPECT_EQ(f.undoSteps(), undo);
    f.controller->ExtendCartoon(972);
    ASSERT_EQ(f.element->m_balloons.size(), 2u);
    EXPECT_EQ(f.undoSteps(), undo + 1);
    // The new balloon becomes the active one, so balloon commands that follow apply to it and not
    // to the first.
    EXPECT_EQ(f.element->m_activeOutline, 1);
    EXPECT_EQ(f.balloon(1).m_outline->m_typeCode, CFontElement::kRoundRectangle);
    EXPECT_EQ(f.controller->ToolMode(), 0);
    // The box grew to hold the new balloon below right of the first.
    EXPECT_EQ(QRectF(f.element->m_frameX, f.element->m_frameY, f.element->m_frameWidth, f.element->m_frameHeight),
              QRectF(100, 100, 240, 180));

    // Not a comic element: nothing.
    f.controller->SetSelected(f.Add(Element(kElementPhoto, 0, 0, 10, 10)));
    f.controller->ExtendCartoon(972);
    EXPECT_EQ(f.undoSteps(), undo + 1);
}

TEST(CanvasBalloonEdit, DeleteBalloonNodeAndUndo)
{
    BalloonFixture f;
    f.controller->ExtendCartoon(972);
    f.element->m_activeOutline = 0;
    // Kept in page coordinates because the element's box can change when a balloon goes, which
    // would make local positions before and after incomparable.
    const QPointF tip = f.element->LocalToPage(f.balloon(0).m_tips[0]);
    f.controller->OnDeleteBalloonNode();
    ASSERT_EQ(f.element->m_balloons.size(), 1u);
    EXPECT_EQ(f.element->LocalToPage(f.balloon(0).m_tips[0]), tip);
    f.controller->Undo();
    // Looked up again by index: the undo may have put a different object in the list, and the old
    // pointer must not be used after it.
    auto* restored = dynamic_cast<CCartoonImage*>(f.controller->Elements()[size_t(f.index)].get());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->m_balloons.size(), 2u);

    // The last balloon: the element is deleted.
    f.controller->SetSelected(f.index);
    // Taken out directly, without a command, to reach the state with a single balloon left.
    restored->m_balloons.pop_back();
    restored->m_activeOutline = 0;
    f.controller->OnDeleteBalloonNode();
    // Deleting here means disabling: the element stays in the list, so restored can still be read,
    // but it is no longer selected.
    EXPECT_EQ(restored->m_disabled, 1);
    EXPECT_EQ(f.controller->GetSelectedElement(), nullptr);
}

// The conversion adds a comic element in place of the shape and keeps the shape itself, disabled,
// in the list; the raw pointer to it therefore stays usable after the command.
TEST(CanvasBalloonEdit, ShapeBecomesComic)
{
    BalloonFixture f;
    auto shape = std::make_unique<CShapeImage>(701);
    shape->m_frameX = 300;
    shape->m_frameY = 50;
    shape->m_frameWidth = 80;
    shape->m_frameHeight = 40;
    CShapeImage* original = shape.get();
    f.controller->SetSelected(f.Add(std::move(shape)));
    f.controller->OnShapeToCartoon();
    EXPECT_EQ(original->m_disabled, 1);
    CCartoonImage* comic = f.controller->SelectedCartoon();
    ASSERT_TRUE(comic);
    EXPECT_NE(comic, f.element);
    // Position and width are the shape's own, while the height grows from 40 to 50.
    EXPECT_EQ(QRectF(comic->m_frameX, comic->m_frameY, comic->m_frameWidth, comic->m_frameHeight),
              QRectF(300, 50, 80, 50));
    // The new element goes to the end of the z-order and is the selected one.
    EXPECT_EQ(f.controller->ZOrder().back(), uint32_t(f.controller->Selected()));
}
