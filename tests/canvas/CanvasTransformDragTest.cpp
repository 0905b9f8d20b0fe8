/*
 * Drives the canvas controller with simulated mouse presses, moves and releases and checks what
 * they leave behind: element frames, selection, tool mode and the number of undo steps. The press
 * picks the tool mode from what lies under the pointer, moves update a preview or the guides, and
 * the release normally commits the change as one undo step. Most tests select an element first,
 * since its handles are then there to be grabbed. The page is 800 by 400 units, and frames are
 * given unturned, with the rotation kept apart and applied about the centre.
 */
#include "MouseFixture.h"

#include "document/CModelArea.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"
#include "geometry/CFontElement.h"
#include "platform/Gbk.h"

#include <QPainterPath>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// ------------------------------------------------------------------ clicks and moves

TEST(MouseInput, AClickSelectsWithoutAnUndoStep)
{
    MouseFixture f;
    const int a = f.AddPhoto(100, 100, 100, 50);
    const int b = f.AddPhoto(400, 100, 100, 50);
    const int before = f.Undos();
    f.Click(120, 110);
    EXPECT_EQ(f.controller->Selected(), a);
    EXPECT_EQ(f.Frame(a), QRectF(100, 100, 100, 50)) << "nothing moved";
    EXPECT_EQ(f.Undos(), before) << "a click is no undo step";
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);

    // Shift adds b to the selection and keeps a, in the order of the clicks. The plain click after
    // it goes down on a selected element and must still reduce the selection to that one.
    f.Click(420, 110, MK_SHIFT);
    EXPECT_EQ(f.controller->MultiSelection(), (std::vector<uint32_t>{uint32_t(a), uint32_t(b)}));
    f.Click(120, 110);
    EXPECT_EQ(f.controller->MultiSelection(), (std::vector<uint32_t>{uint32_t(a)}))
        << "a click on a member of the multiple selection keeps only it";
    EXPECT_EQ(f.Undos(), before);
}

TEST(MouseInput, AMoveIsOneUndoStepAndMovesTheWholeSelection)
{
    MouseFixture f;
    const int a = f.AddPhoto(100, 100, 100, 50);
    const int b = f.Add(Element(kElementShape, 400, 100, 60, 60));
    f.Click(120, 110);
    f.Click(420, 110, MK_SHIFT);
    const int before = f.Undos();
    // The pointer goes by (30, 20), and that offset is added to both frames, though only b is
    // under neither end of the drag. A single step covers both elements.
    f.Drag({120, 110}, {150, 130});
    EXPECT_EQ(f.Frame(a), QRectF(130, 120, 100, 50));
    EXPECT_EQ(f.Frame(b), QRectF(430, 120, 60, 60)) << "the others of the selection follow";
    EXPECT_EQ(f.Undos(), before + 1);
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);

    f.controller->Undo();
    EXPECT_EQ(f.Frame(a), QRectF(100, 100, 100, 50));
}

TEST(MouseInput, TheDragPreviewLeavesThePageAlone)
{
    MouseFixture f;
    // Turned by 90 degrees about its centre (150, 125), the photo covers x 125 to 175 and y 75 to
    // 175 on the page, so the press at (150, 110) hits it.
    const int a = f.AddPhoto(100, 100, 100, 50, 90);
    f.Click(150, 110);
    f.Press(150, 110);
    f.Move(170, 110);
    EXPECT_EQ(f.Frame(a), QRectF(100, 100, 100, 50)) << "only the release changes the element";
    // The preview rectangle is in the element's own turned axes. Turning the page offset (20, 0)
    // back by 90 degrees gives (0, -20), hence y 80 instead of 100, while the frame after the
    // release moves by the plain page offset.
    ASSERT_TRUE(f.controller->CurrentDragFrame().valid);
    // Turned by 90 degrees, a way to the right is a way upwards in the frame.
    EXPECT_EQ(f.controller->CurrentDragFrame().rect, QRectF(100, 80, 100, 50));
    f.Release(170, 110);
    EXPECT_EQ(f.Frame(a), QRectF(120, 100, 100, 50)) << "the release moves it on the page";
}

TEST(MouseInput, APhotoStaysWithItsCentreOnThePage)
{
    MouseFixture f;
    const int a = f.AddPhoto(100, 100, 100, 50);
    f.Click(120, 110);
    const int before = f.Undos();
    // The way of 350 down would put the centre at y 125 + 350 = 475, below the page's bottom at
    // 400. The whole move is refused, not shortened, and leaves no undo step.
    f.Drag({120, 110}, {120, 460});
    EXPECT_EQ(f.Frame(a), QRectF(100, 100, 100, 50));
    EXPECT_EQ(f.Undos(), before);
}

TEST(MouseInput, AnArmedToolIsDroppedByAPressBesideThePage)
{
    MouseFixture f;
    f.controller->SetToolMode(TM_INSERT_SHAPE);
    Env().m_artShapeId = 701;
    f.Click(-1, 100);
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
    EXPECT_TRUE(f.controller->Elements().empty()) << "nothing inserted";
}

TEST(MouseInput, ThePressOnEmptyPageStartsAWindowSelection)
{
    MouseFixture f;
    const int a = f.AddPhoto(100, 100, 100, 50);
    const int b = f.Add(Element(kElementShape, 300, 100, 60, 60));
    auto text = std::make_unique<CArtfont>();
    text->m_frameX = 500;
    text->m_frameY = 100;
    text->m_frameWidth = 50;
    text->m_frameHeight = 20;
    // Blanks and line breaks alone count as an empty text.
    text->m_text = " \r\n ";
    const int empty = f.Add(std::move(text));
    // Starts at x 600, beyond the window's right edge at 580, so it must stay out of the
    // selection.
    f.AddPhoto(600, 300, 100, 50);
    const int before = f.Undos();
    f.Press(50, 50);
    EXPECT_EQ(f.controller->ToolMode(), TM_WINDOW_SELECT);
    f.Move(580, 200);
    f.Release(580, 200);
    EXPECT_EQ(f.controller->MultiSelection(), (std::vector<uint32_t>{uint32_t(a), uint32_t(b)}));
    EXPECT_EQ(f.controller->Selected(), b);
    // The deleted element keeps its place in the list and is merely marked, so the indices of the
    // other elements stay valid.
    EXPECT_EQ(f.controller->Elements()[size_t(empty)]->m_disabled, 1) << "an empty text in the window is deleted";
    EXPECT_EQ(f.Undos(), before) << "no undo step";
}

TEST(MouseInput, ZoomWindowSetsTheCustomZoom)
{
    // The zoom is the smaller of page width / window width and page height / window height, capped
    // at 5. For 200 by 160 that is min(800 / 200, 400 / 160) = min(4, 2.5) = 2.5; for 4 by 4 it
    // would be 100 and is cut to 5. A window without width must give the cap too instead of
    // failing on the division.
    struct Case {
        QRectF window;
        float zoom;
    } cases[] = {
        {{100, 100, 200, 160}, 2.5f}, // a quarter of the width, two fifths of the height
        {{100, 100, 4, 4}, 5.0f},     // a tiny window: the largest zoom
        {{100, 100, 0, 50}, 5.0f},    // no width at all
    };
    for (const Case& c : cases) {
        MouseFixture f;
        f.controller->SetToolMode(TM_ZOOM_WINDOW);
        f.Drag(c.window.topLeft(), c.window.bottomRight());
        EXPECT_FLOAT_EQ(Env().m_zoomFactors[6], c.zoom) << c.window.width();
        // The new factor goes into entry 6 of the zoom table, and the switch to it is posted as a
        // command, so the queue has to be delivered before it can be seen.
        const auto commands = Named(f.host.Deliver(), "command");
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, 35149u);
        EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
    }
}

TEST(MouseInput, GuidesFollowThePointerInsideThePage)
{
    MouseFixture f;
    Env().m_useGrid = 1;
    // On an empty page this drag is a window selection, so the guides follow the pointer in that
    // mode as well.
    f.Drag({10, 10}, {250, 120});
    EXPECT_FLOAT_EQ(f.controller->VerticalGuide(), 250);
    EXPECT_FLOAT_EQ(f.controller->HorizontalGuide(), 120);
    f.Drag({250, 60}, {250, 700});
    EXPECT_FLOAT_EQ(f.controller->VerticalGuide(), 250) << "outside the page the guide stays";
}

// ------------------------------------------------------------------ resizing

struct ResizeCase {
    const char* what;
    int kind;
    QPointF from, to;
    // May have a negative width or height: the frame is then mirrored and x or y is the edge on
    // the far side.
    QRectF frame; // after the release
};

class Resize : public testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, FrameAfterTheRelease)
{
    const ResizeCase& r = GetParam();
    MouseFixture f;
    const int i = f.Add(Element(r.kind, 100, 100, 100, 50));
    // Selected before the drag, so that the press lands on a handle and does not merely pick the
    // element.
    f.controller->SetSelected(i);
    f.controller->SelectElement(i, 0);
    const int before = f.Undos();
    f.Drag(r.from, r.to);
    const QRectF got = f.Frame(i);
    EXPECT_NEAR(got.x(), r.frame.x(), 1e-3) << r.what;
    EXPECT_NEAR(got.y(), r.frame.y(), 1e-3) << r.what;
    EXPECT_NEAR(got.width(), r.frame.width(), 1e-3) << r.what;
    EXPECT_NEAR(got.height(), r.frame.height(), 1e-3) << r.what;
    EXPECT_EQ(f.Undos(), before + 1) << r.what;
}

// Side handles ignore the movement along the side, so going from (200, 125) to (260, 140) adds 60
// to the width alone. A left side dragged to 300 passes the fixed right edge at 200: x becomes 300
// and the width -100, so x + width is still 200. At 197 only 3 would be left, so the width is held
// at 6 and x at 194. For the corner at (250, 160) the scales are 150 / 100 = 1.5 and 60 / 50 =
// 1.2: the photo takes 1.5 for both extents, giving 150 by 75, and the shape keeps each, giving
// 150 by 60.
INSTANTIATE_TEST_SUITE_P(
    Drags, Resize,
    testing::Values(
        ResizeCase{"right side", kElementPhoto, {200, 125}, {260, 140}, {100, 100, 160, 50}},
        ResizeCase{"left side past the right one mirrors", kElementPhoto, {100, 125}, {300, 125}, {300, 100, -100, 50}},
        ResizeCase{"left side held 6 from the right", kElementPhoto, {100, 125}, {197, 125}, {194, 100, 6, 50}},
        ResizeCase{"bottom side", kElementShape, {150, 150}, {150, 180}, {100, 100, 100, 80}},
        ResizeCase{"photo corner keeps its aspect by the larger scale",
                   kElementPhoto,
                   {200, 150},
                   {250, 160},
                   {100, 100, 150, 75}},
        ResizeCase{"shape corner takes both extents", kElementShape, {200, 150}, {250, 160}, {100, 100, 150, 60}},
        ResizeCase{
            "top-left corner keeps the bottom-right one", kElementShape, {100, 100}, {80, 90}, {80, 90, 120, 60}},
        ResizeCase{
            "corner past the opposite one mirrors both", kElementPhoto, {200, 150}, {0, 50}, {100, 100, -100, -50}}));

TEST(MouseInput, AResizeOfATurnedElementKeepsTheOppositeSide)
{
    MouseFixture f;
    const int i = f.Add(Element(kElementShape, 100, 100, 100, 50, 90));
    f.controller->SetSelected(i);
    f.controller->SelectElement(i, 0);
    // Turned a quarter, the frame's right side handle lies below the centre.
    const QPointF leftSide = RotatePointAbout(150, 125, kPi / 2, QPointF(100, 125));
    // Turned, the right handle lies at (150, 175) and is pulled to (150, 215), 40 further along
    // the frame's own x axis, so the width grows from 100 to 140.
    f.Drag(RotatePointAbout(150, 125, kPi / 2, QPointF(200, 125)), RotatePointAbout(150, 125, kPi / 2, {240, 125}));
    const CRendImage& e = *f.controller->Elements()[size_t(i)];
    EXPECT_NEAR(e.m_frameWidth, 140, 1e-3);
    // A longer frame has another centre to turn about, so x and y must shift for the left side to
    // stay at (150, 75). The centre goes to (150, 75 + 70) = (150, 145) and the unturned frame to
    // x 80, y 120; turning its left side about the new centre gives (150, 75) again.
    const QPointF keptNow = RotatePointAbout(float(e.FrameCentre().x()), float(e.FrameCentre().y()), kPi / 2,
                                             QPointF(e.m_frameX, e.m_frameY + e.m_frameHeight / 2));
    EXPECT_NEAR(keptNow.x(), leftSide.x(), 1e-3);
    EXPECT_NEAR(keptNow.y(), leftSide.y(), 1e-3);
}

TEST(MouseInput, APhotoLockedInItsSlotIsNotResizedOrTurned)
{
    MouseFixture f;
    auto slot = std::make_unique<CModelArea>();
    slot->m_width = slot->m_height = 10;
    f.controller->AddSlot(std::move(slot));
    const int i = f.AddPhoto(100, 100, 100, 50);
    // An index into the controller's slots: 0 is the one added above.
    f.controller->Elements()[size_t(i)]->m_templateSlot = 0;
    f.Click(120, 110);
    const int before = f.Undos();
    f.Drag({200, 125}, {260, 125});
    // Starts at the rotation handle, 30 below...
    f.Drag({150, 80}, {250, 125});
    EXPECT_EQ(f.Frame(i), QRectF(100, 100, 100, 50));
    EXPECT_EQ(f.controller->Elements()[size_t(i)]->m_rotation, 0);
    EXPECT_EQ(f.Undos(), before);

    // The press still sets the corner mode on a locked photo; the refusal comes later, at the
    // release.
    f.Press(200, 150);
    EXPECT_EQ(f.controller->ToolMode(), TM_SIZE_CORNER4);
    f.Release(260, 170);
    EXPECT_EQ(f.controller->ToolMode(), TM_SIZE_CORNER4) << "a refused corner drag keeps its mode until the next press";
}

// ------------------------------------------------------------------ rotation

TEST(MouseInput, RotationByTheHandleWrapsToWholeDegrees)
{
    // The angle is the start plus the clockwise turn about the centre, brought into 0 to 359: 350
    // + 90 = 440 gives 80, and a quarter back from 0 gives 270. The last case turns by about 0.57
    // degrees, one unit sideways at a distance of 100, and must leave 10 as it is.
    struct Case {
        double start;
        QPointF to; // from the handle straight above the centre (150, 125)
        double angle;
    } cases[] = {
        {0, {250, 125}, 90},   // a quarter turn clockwise
        {350, {250, 125}, 80}, // past 360
        {0, {50, 125}, 270},   // a quarter back
        {0, {150, 225}, 180},  // half a turn
        {10, {151, 25}, 10},   // almost no turn
    };
    for (const Case& c : cases) {
        MouseFixture f;
        const int i = f.Add(Element(kElementShape, 100, 100, 100, 50, c.start));
        f.controller->SetSelected(i);
        f.controller->SelectElement(i, 0);
        const QPointF handle = RotatePointAbout(150, 125, c.start * kPi / 180, QPointF(150, 80));
        // The pointer has whole coordinates. For a start of 350 the handle is near (142.2, 80.7)
        // and is pressed at (142, 81), close enough to grab it.
        f.Press(std::round(handle.x()), std::round(handle.y()));
        ASSERT_EQ(f.controller->ToolMode(), TM_ROTATE) << c.start;
        // The press point is the turn's origin: measure from straight above.
        f.controller->SetPressPoint(QPointF(150, 25));
        f.Move(c.to.x(), c.to.y());
        EXPECT_TRUE(f.controller->CurrentDragFrame().values[2]) << "the angle label shows";
        f.Release(c.to.x(), c.to.y());
        EXPECT_EQ(f.controller->Elements()[size_t(i)]->m_rotation, c.angle) << c.start << " to " << c.to.x();
    }
}

// ------------------------------------------------------------------ snapping

TEST(MouseInput, MovesSnapToTheGridAtRightAngles)
{
    // Grid step: 400 units x 100 px x 25.4 / 200 mm / 100 dpi = 50, lines at 10 + 50 n.
    struct Case {
        double angle;
        double dx;
        double x;
    } cases[] = {
        {0, 23, 110},  // right edge 223 goes to 210
        {0, 40, 160},  // right edge 240 goes to the line ahead, 260
        {0, -23, 60},  // left edge 77 goes to 60
        {90, 23, 110}, // a quarter turn snaps too
        {45, 23, 123}, // at 45 degrees nothing snaps
    };
    for (const Case& c : cases) {
        MouseFixture f;
        Env().m_useGrid = 1;
        Env().m_gridStep = 100;
        const int i = f.Add(Element(kElementShape, 100, 100, 100, 100, c.angle));
        f.controller->SetSelected(i);
        f.controller->SelectElement(i, 0);
        f.Drag({130, 170}, {130 + c.dx, 170});
        EXPECT_NEAR(f.Frame(i).x(), c.x, 1e-3) << c.angle << " " << c.dx;
    }
}

TEST(MouseInput, SideDragsSnapTheMovingSide)
{
    MouseFixture f;
    Env().m_useGrid = 1;
    Env().m_gridStep = 100;
    const int i = f.Add(Element(kElementShape, 100, 100, 100, 100));
    f.controller->SetSelected(i);
    f.controller->SelectElement(i, 0);
    f.Drag({200, 150}, {236, 150});
    EXPECT_NEAR(f.Frame(i).width(), 160, 1e-3) << "236 is past the middle: the line at 260";
    // The press has to be at 260, where the first drag left the side, not at 236, where the
    // pointer was released.
    f.Drag({260, 150}, {230, 150});
    EXPECT_NEAR(f.Frame(i).width(), 110, 1e-3) << "230 goes to the line at 210";
}

// ------------------------------------------------------------------ drops

TEST(MouseInput, APhotoDroppedIntoASlotTakesItsPlace)
{
    MouseFixture f;
    auto slot = std::make_unique<CModelArea>();
    // Designed on a page half as high: doubled onto this one.
    slot->m_x = 200;
    slot->m_y = 50;
    slot->m_width = 100;
    slot->m_height = 50;
    slot->m_designHeight = 200;
    slot->m_rotation = 10;
    slot->m_reserved1 = 2;
    slot->m_mask.m_name = "mask.png";
    f.controller->AddSlot(std::move(slot));
    // Already occupies slot 0, which makes the drop below a replacement.
    const int old = f.AddPhoto(400, 100, 200, 100);
    f.controller->Elements()[size_t(old)]->m_templateSlot = 0;
    const int i = f.AddPhoto(100, 300, 100, 50);
    f.Click(120, 310);
    // Drops at the middle of the scaled slot. The page is 400 high and the slot was designed for
    // 200, so its (200, 50, 100, 50) becomes (400, 100, 200, 100).
    f.Drag({120, 310}, {500, 150});
    const CRendImage& e = *f.controller->Elements()[size_t(i)];
    EXPECT_EQ(f.Frame(i), QRectF(400, 100, 200, 100)) << "the slot's rectangle on this page";
    EXPECT_EQ(e.m_rotation, 10);
    EXPECT_EQ(e.m_templateSlot, 0);
    EXPECT_EQ(e.m_mask.m_name, "mask.png");
    EXPECT_EQ(f.controller->Elements()[size_t(old)]->m_disabled, 1) << "a slot holds one picture";
    EXPECT_EQ(f.controller->GetElementSlot(i), 0) << "locked in the slot";
}

TEST(MouseInput, ACtrlDropOnAPhotoReplacesIt)
{
    MouseFixture f;
    const int other = f.AddPhoto(400, 100, 200, 100, 30);
    f.controller->Elements()[size_t(other)]->m_transparency = 40;
    f.Add(Element(kElementShape, 0, 0, 10, 10));
    const int i = f.AddPhoto(100, 300, 100, 50);
    f.Click(120, 310);
    // Ctrl is taken while the photo is dragged (a Ctrl press toggles the selection).
    f.Press(120, 310);
    f.Move(500, 150, MK_LBUTTON | MK_CONTROL);
    EXPECT_TRUE(f.controller->DragDropMark()) << "the photo under the pointer is marked";
    f.Release(500, 150, MK_CONTROL);
    const CRendImage& e = *f.controller->Elements()[size_t(i)];
    EXPECT_EQ(f.Frame(i), QRectF(400, 100, 200, 100));
    EXPECT_EQ(e.m_rotation, 30);
    EXPECT_EQ(e.m_transparency, 40);
    EXPECT_EQ(f.controller->Elements()[size_t(other)]->m_disabled, 1);
    // The order was 0, 1, 2. The dropped photo 2 takes the place of 0 at the bottom, and the
    // replaced one stays in the order right above it, disabled.
    EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{uint32_t(i), uint32_t(other), 1}))
        << "in the other's place of the drawing order";
}

// ------------------------------------------------------------------ crop and flips

TEST(MouseInput, MovingInsideTheCropStopsAtThePictureEdge)
{
    MouseFixture f;
    const int i = f.AddPhoto(100, 100, 100, 50);
    CRendImage& e = *f.controller->Elements()[size_t(i)];
    e.m_photoWidth = 300;
    e.m_photoHeight = 150;
    // The crop is the window's offset in the 300 by 150 picture. With a frame of 100 by 50 it can
    // run from 0 to 200 across and from 0 to 100 down, and it starts in the middle.
    e.m_cropX = e.m_fitX = 100;
    e.m_cropY = e.m_fitY = 50;
    f.Click(120, 110);
    // Pulling the picture by (-30, -10) uncovers what lies to the right and below, so the crop
    // grows by the opposite: 100 + 30 and 50 + 10.
    f.Drag({150, 125}, {120, 115});
    EXPECT_FLOAT_EQ(e.m_cropX, 130) << "the picture follows the pointer";
    EXPECT_FLOAT_EQ(e.m_cropY, 60);
    // The crop would become 130 - 450 = -320 across and 60 - 265 = -205 down; both are held at 0.
    // The drag after it goes past the other end and is held at 200 and 100.
    f.Drag({150, 125}, {600, 390});
    EXPECT_FLOAT_EQ(e.m_cropX, 0) << "held at the picture's edge";
    EXPECT_FLOAT_EQ(e.m_cropY, 0);
    f.Drag({150, 125}, {-100, -100});
    EXPECT_FLOAT_EQ(e.m_cropX, 200);
    EXPECT_FLOAT_EQ(e.m_cropY, 100);
}

TEST(MouseInput, FlipsMirrorFramesButFlipPhotos)
{
    MouseFixture f;
    const int photo = f.AddPhoto(100, 100, 100, 50);
    const int text = f.Add(Element(kElementArtFont, 300, 100, 100, 50));
    f.controller->SetSelected(photo);
    f.controller->FlipHorizontal();
    // The two flips are separate bits, 1 for horizontal and 2 for vertical, so both together give
    // 3 and a repeated flip clears its own bit.
    EXPECT_EQ(f.controller->Elements()[size_t(photo)]->m_flipState, 1);
    f.controller->FlipVertical();
    EXPECT_EQ(f.controller->Elements()[size_t(photo)]->m_flipState, 3);
    f.controller->FlipHorizontal();
    f.controller->FlipVertical();
    EXPECT_EQ(f.controller->Elements()[size_t(photo)]->m_flipState, 0) << "twice is as before";
    EXPECT_EQ(f.Frame(photo), QRectF(100, 100, 100, 50));
    f.controller->SetSelected(text);
    f.controller->FlipHorizontal();
    // The text has the sign of its width turned and x moved to the other edge, 300 + 100, so it
    // still covers the same area.
    EXPECT_EQ(f.Frame(text), QRectF(400, 100, -100, 50));
    // Four flips of the photo and one of the text, each a step of its own.
    EXPECT_EQ(f.Undos(), 5);
}

// ------------------------------------------------------------------ adjust handle

TEST(MouseInput, TheAdjustHandleChangesTheOutlineWithItsUndoStepAtThePress)
{
    MouseFixture f;
    auto star = std::make_unique<CShapeImage>(717);
    star->m_frameX = star->m_frameY = 100;
    star->m_frameWidth = star->m_frameHeight = 200;
    ASSERT_FALSE(star->m_outline.empty());
    std::vector<QPointF> handles, from, to;
    // Read while the test still owns the star, as the next Add takes it over. The rectangle equals
    // the star's frame, so the handle points are page positions.
    star->m_outline[0]->GetAdjustHandles(handles, from, to, QRectF(100, 100, 200, 200));
    ASSERT_FALSE(handles.empty());
    const int i = f.Add(std::move(star));
    f.controller->SetSelected(i);
    f.controller->SelectElement(i, 0);
    // Looks the element up again at each call, so it also reads the right one after the Undo
    // below.
    auto path = [&] {
        const auto& e = *f.controller->Elements()[size_t(i)];
        return e.OutlinePath(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
    };
    const QPainterPath before = path();
    const int undos = f.Undos();
    // The handle's diamond hangs below its point.
    const QPointF grip(std::round(handles[0].x()), std::round(handles[0].y()) + 5);
    f.Press(grip.x(), grip.y());
    ASSERT_EQ(f.controller->ToolMode(), TM_ADJUST_HANDLE);
    // Unlike a move or a resize, this drag changes the element itself while it goes on. A step
    // taken at the release would store the altered outline, and Undo could not bring the old one
    // back.
    EXPECT_EQ(f.Undos(), undos + 1) << "the step is taken at the press";
    f.Move(grip.x() + 30, grip.y() + 30);
    EXPECT_NE(path(), before) << "the outline follows the pointer during the drag";
    f.Release(grip.x() + 30, grip.y() + 30);
    EXPECT_EQ(f.Undos(), undos + 1) << "and none at the release";
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
    f.controller->Undo();
    EXPECT_EQ(path(), before);
}

// ------------------------------------------------------------------ layers

TEST(MouseInput, InsertByLayerPutsAnElementAmongItsLayer)
{
    MouseFixture f;
    // Elements 0 to 3 from bottom to top, where -1 means no layer. The moved element becomes
    // number 4 and is placed again after each change of its layer.
    for (int layer : {-1, 1, 3, -1}) {
        const int i = f.Add(Element(kElementShape, 0, 0, 10, 10));
        f.controller->Elements()[size_t(i)]->m_reserved[2] = layer;
    }
    const int moved = f.Add(Element(kElementShape, 0, 0, 10, 10));
    f.controller->Elements()[size_t(moved)]->m_reserved[2] = 2;
    f.controller->InsertByLayer(moved);
    // Layer 2 looks for the first higher layer from the bottom, which is element 2 with layer 3,
    // and goes right below it.
    EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{0, 1, 4, 2, 3})) << "below the first of a higher layer";
    f.controller->Elements()[size_t(moved)]->m_reserved[2] = 5;
    f.controller->InsertByLayer(moved);
    EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{4, 0, 1, 2, 3}))
        << "no higher layer: below the first element without one";
    f.controller->Elements()[size_t(moved)]->m_reserved[2] = -1;
    f.controller->InsertByLayer(moved);
    EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{0, 1, 2, 3, 4})) << "no layer: above the highest layer";
    f.controller->Elements()[size_t(moved)]->m_backgroundOverlay = 1;
    f.controller->InsertByLayer(moved);
    EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{4, 0, 1, 2, 3})) << "behind the background: bottom";
}

} // namespace
