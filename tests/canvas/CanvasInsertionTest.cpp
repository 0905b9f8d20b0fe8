/*
 * Plays the mouse through the insertion tools and the point-by-point curve input and checks what
 * ends up on the page. A test picks a tool, with the shape id set in the shared Env() first where
 * the tool needs one, then presses, moves and releases through MouseFixture and reads the new
 * element, the tool mode and the undo count. Entered curve points gather in Env() together with a
 * mark for each, except for a text path, whose points are kept by the text itself. Finishing,
 * closing or cancelling a curve returns to the select tool; a double click with too few points
 * leaves the input going.
 */
#include "MouseFixture.h"

#include "elements/composite/CCartoonImage.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/shapes/ElementKindFactory.h"
#include "elements/text/CArtfont.h"
#include "geometry/CBSpline.h"
#include "geometry/CPolyShape.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// ------------------------------------------------------------------ insertion tools

struct InsertCase {
    // Names the case in the messages of failed checks.
    const char* what;
    int mode;
    int shapeId;
    QPointF from, to;
    int flags;
    // Signed: dragging up and left leaves x and y at the press and makes both extents negative.
    QRectF frame;
    int undoSteps;
};

class Insert : public testing::TestWithParam<InsertCase> {};

TEST_P(Insert, FrameAndUndoSteps)
{
    const InsertCase& c = GetParam();
    MouseFixture f;
    Env().m_artShapeId = c.shapeId;
    f.controller->SetToolMode(c.mode);
    // Counted after the tool is chosen, so only the steps of the drag itself are compared.
    const int before = f.Undos();
    f.Drag(c.from, c.to, c.flags);
    ASSERT_EQ(f.controller->Elements().size(), 1u) << c.what;
    EXPECT_EQ(f.controller->Selected(), 0);
    EXPECT_EQ(f.controller->MultiSelection(), (std::vector<uint32_t>{0}));
    const QRectF got = f.Frame(0);
    EXPECT_NEAR(got.x(), c.frame.x(), 1e-3) << c.what;
    EXPECT_NEAR(got.y(), c.frame.y(), 1e-3) << c.what;
    EXPECT_NEAR(got.width(), c.frame.width(), 1e-3) << c.what;
    EXPECT_NEAR(got.height(), c.frame.height(), 1e-3) << c.what;
    EXPECT_EQ(f.Undos() - before, c.undoSteps) << c.what;
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT) << c.what;
    // The press decides the side, not where the frame ends up: the mirrored case starts at 500 and
    // counts as side 2 though it reaches back to 400.
    EXPECT_EQ(f.controller->Elements()[0]->m_reserved[1], c.from.x() <= 400 ? 1 : 2) << "page side";
}

// The page is 400 x 200 mm: a shape starts a tenth of that, 40 x 20.
INSTANTIATE_TEST_SUITE_P(
    Tools, Insert,
    testing::Values(
        InsertCase{"a shape clicked keeps the default size",
                   TM_INSERT_SHAPE,
                   701,
                   {100, 100},
                   {100, 100},
                   0,
                   {100, 100, 40, 20},
                   1},
        InsertCase{"a shape dragged", TM_INSERT_SHAPE, 701, {100, 100}, {250, 160}, 0, {100, 100, 150, 60}, 1},
        InsertCase{
            "dragged up and left mirrors", TM_INSERT_SHAPE, 701, {500, 300}, {400, 250}, 0, {500, 300, -100, -50}, 1},
        InsertCase{"Shift makes a square of the smaller extent",
                   TM_INSERT_SHAPE,
                   700,
                   {100, 100},
                   {250, 160},
                   MK_SHIFT,
                   {100, 100, 60, 60},
                   1},
        InsertCase{"a drag of 6 keeps the default size",
                   TM_INSERT_SHAPE,
                   701,
                   {100, 100},
                   {106, 150},
                   0,
                   {100, 100, 40, 20},
                   1},
        InsertCase{"a text dragged: one step at the press, one at the release",
                   TM_INSERT_TEXT,
                   0,
                   {100, 100},
                   {300, 160},
                   0,
                   {100, 100, 200, 60},
                   2}));

TEST(Insertion, ATextClickedStartsTypingInTheSampleSize)
{
    MouseFixture f;
    f.controller->SetToolMode(TM_INSERT_TEXT);
    f.Click(100, 100);
    ASSERT_EQ(f.controller->Elements().size(), 1u);
    auto* text = dynamic_cast<CArtfont*>(f.controller->Elements()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->m_text.empty());
    CArtfont fresh;
    // An empty text may have styles of its own, so the expected number is taken from a fresh one
    // after a render rather than written down here.
    fresh.Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    EXPECT_EQ(text->m_styles.size(), fresh.m_styles.size()) << "no styles of the sample stay behind";
    // The text is empty and the mouse never moved, so this size can only come from the sample.
    // Frame and design width must agree, or the typed letters would start out stretched.
    EXPECT_GT(text->m_frameWidth, 6);
    EXPECT_GT(text->m_frameHeight, 6);
    EXPECT_EQ(text->m_designWidth, text->m_frameWidth);
    // A click leads straight into typing: edit state 1 on the new element, with the caret's timer
    // running.
    EXPECT_EQ(f.controller->EditState(), 1);
    EXPECT_EQ(f.controller->EditedElement(), 0);
    EXPECT_TRUE(f.clock.IsRunning(CanvasController::kTimerCaret));
}

TEST(Insertion, CtrlAtTheLastMoveMakesAPictureTitle)
{
    for (int lastFlags : {int(MK_CONTROL), 0}) {
        MouseFixture f;
        f.controller->SetToolMode(TM_INSERT_TEXT);
        f.Press(100, 100);
        // The first move carries the opposite of the last Ctrl state: with MK_CONTROL at the end
        // it has none, with 0 at the end it has MK_CONTROL. A tool that fixed its choice at the
        // first move would fail both rounds.
        f.Move(200, 150, MK_LBUTTON | (MK_CONTROL - lastFlags));
        f.Move(250, 160, MK_LBUTTON | lastFlags);
        EXPECT_EQ(f.controller->EditState(), 2) << "typing waits while the box is drawn";
        f.Release(250, 160, lastFlags);
        const auto& text = dynamic_cast<CArtfont&>(*f.controller->Elements()[0]);
        // Ctrl gives a title box whose design size is free to change; without it the text is an
        // ordinary one with a fixed design size.
        EXPECT_EQ(text.m_cellKind, lastFlags ? CArtfont::kTitleBoxCell : 0);
        EXPECT_EQ(text.m_fixedDesignSize, lastFlags ? 0 : 1);
    }
}

TEST(Insertion, KindsNotInTheProgramInsertNothing)
{
    // A comic shape id without a body shape places nothing.
    for (const auto& [mode, shape] : {std::pair{int(TM_INSERT_CARTOON), 123}}) {
        MouseFixture f;
        Env().m_artShapeId = shape;
        f.controller->SetToolMode(mode);
        const int before = f.Undos();
        f.Drag({100, 100}, {200, 200});
        EXPECT_TRUE(f.controller->Elements().empty()) << mode;
        EXPECT_EQ(f.Undos(), before) << "no undo step for nothing";
    }
}

TEST(Insertion, ComicBalloonOfThePickedShape)
{
    MouseFixture f;
    Env().m_artShapeId = 855;
    f.controller->SetToolMode(TM_INSERT_CARTOON);
    const int before = f.Undos();
    const QPointF p = f.controller->ClientToPage(QPoint(100, 100));
    // Press and release at the same point, so the size has to be the default one.
    f.Drag({100, 100}, {100, 100});
    ASSERT_EQ(f.controller->Elements().size(), 1u);
    auto* comic = dynamic_cast<CCartoonImage*>(f.controller->Elements()[0].get());
    ASSERT_TRUE(comic);
    // The balloon starts as a square with an eighth of the spread's width on each side, unlike a
    // shape, which takes a tenth of both extents.
    const float s = f.controller->AlbumParam().m_spreadWidth / 8;
    EXPECT_NEAR(comic->m_frameX, p.x(), 1e-3);
    EXPECT_NEAR(comic->m_frameY, p.y(), 1e-3);
    EXPECT_NEAR(comic->m_frameWidth, s, 1e-3);
    EXPECT_NEAR(comic->m_frameHeight, s, 1e-3);
    ASSERT_EQ(comic->m_balloons.size(), 1u);
    // The picked id settles the form of the balloon: here a lead of beads with a single tip.
    EXPECT_EQ(comic->m_balloons[0]->m_leadKind, CCartoonElement::kLeadBeads);
    EXPECT_EQ(comic->m_balloons[0]->m_tips.size(), 1u);
    EXPECT_EQ(f.controller->Selected(), 0);
    EXPECT_EQ(f.Undos(), before + 2) << "at the press and at the release";
}

// ------------------------------------------------------------------ curve input

TEST(CurveInput, ShiftSnapsToAxesAndDiagonals)
{
    // The first point is the fixed one, (100, 100). Near an axis the other coordinate is dropped;
    // near a diagonal both offsets take the smaller extent, so (40, 48) becomes (40, 40) and the
    // point (140, 140). The border between the two lies somewhere from 20 to 30 degrees. Without
    // any move there is no direction, and the point must come back unchanged.
    struct Case {
        const char* what;
        QPointF p;
        QPointF snapped;
    } cases[] = {
        {"straight down", {100, 160}, {100, 160}},
        {"20 degrees: horizontal", {100 + 55, 100 + 20}, {155, 100}},
        {"30 degrees already counts as a diagonal", {100 + 52, 100 + 30}, {130, 130}},
        {"50 degrees: the diagonal of the smaller extent", {100 + 40, 100 + 48}, {140, 140}},
        {"40 degrees up-left", {100 - 50, 100 - 42}, {58, 58}},
        {"80 degrees: vertical", {110, 160}, {100, 160}},
        {"no move at all", {100, 100}, {100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasController::SnapWithShift({100, 100}, c.p), c.snapped) << c.what;
}

TEST(CurveInput, CtrlMakesAControlPointOnlyAfterAStraightOne)
{
    using K = std::vector<uint32_t>;
    // Arguments are the mouse flags, the marks so far and their number. Mark 1 is a straight
    // point, 4 a control point. A 4 needs Ctrl without Shift, and two points before it of which
    // the last is straight, so two control points never follow each other.
    EXPECT_EQ(CanvasController::NextPointKind(MK_CONTROL, K{1}, 1), 1u) << "second point";
    EXPECT_EQ(CanvasController::NextPointKind(MK_CONTROL, K{1, 1}, 2), 4u) << "third after two straight";
    EXPECT_EQ(CanvasController::NextPointKind(MK_CONTROL, K{1, 1, 4}, 3), 1u) << "after a curved one";
    EXPECT_EQ(CanvasController::NextPointKind(MK_CONTROL | MK_SHIFT, K{1, 1}, 2), 1u) << "Shift wins";
    EXPECT_EQ(CanvasController::NextPointKind(0, K{1, 1}, 2), 1u);
}

// The shape tool with the curve (699) or the polyline (698): the press arms
// the input with its first point.
void StartCurve(MouseFixture& f, int shapeId, QPointF first)
{
    // The shape id has to be in place before the press, since it decides whether the tool goes
    // over to spline or to polyline input.
    Env().m_artShapeId = shapeId;
    f.controller->SetToolMode(TM_INSERT_SHAPE);
    f.Click(first.x(), first.y());
}

TEST(CurveInput, ADoubleClickFinishesACurveOfFourPoints)
{
    MouseFixture f;
    StartCurve(f, 699, {100, 100});
    EXPECT_EQ(f.controller->ToolMode(), TM_SPLINE_INPUT);
    f.Click(200, 150);
    f.Click(300, 100);
    const int before = f.Undos();
    // A double click reaches the window as a click followed by this message. The click has already
    // added its point, so the message adds none and only tries to finish.
    f.controller->OnLButtonDblClk(0, f.At(300, 100));
    EXPECT_TRUE(f.controller->Elements().empty()) << "three points are not enough";
    EXPECT_EQ(f.controller->ToolMode(), TM_SPLINE_INPUT);
    f.Click(400, 200);
    // The fourth point came from the click just before. That there are four nodes below, not five,
    // shows that the double click did not enter it again.
    f.controller->OnLButtonDblClk(0, f.At(400, 200));
    ASSERT_EQ(f.controller->Elements().size(), 1u);
    auto* shape = dynamic_cast<CShapeImage*>(f.controller->Elements()[0].get());
    ASSERT_NE(shape, nullptr);
    // The points run from 100 to 400 across and from 100 to 200 down, which gives the frame its
    // size of 300 x 100.
    EXPECT_EQ(f.Frame(0), QRectF(100, 100, 300, 100)) << "the points' bounds";
    ASSERT_EQ(shape->m_outline.size(), 1u);
    const auto* curve = dynamic_cast<const CBSpline*>(shape->m_outline[0].get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->m_closed, CBSpline::kOpen);
    EXPECT_EQ(curve->m_nodes.size(), 4u);
    EXPECT_EQ(shape->m_filled, 0);
    EXPECT_EQ(f.controller->Selected(), 0);
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
    // Only the finished curve makes a step; neither the fourth click nor the refused double click
    // does.
    EXPECT_EQ(f.Undos(), before + 1);
}

TEST(CurveInput, PolylinesFinishOpenOrClosed)
{
    for (bool closed : {false, true}) {
        MouseFixture f;
        StartCurve(f, 698, {100, 100});
        EXPECT_EQ(f.controller->ToolMode(), TM_POLYLINE_INPUT);
        // The offset (100, 3) lies under 2 degrees from the horizontal, so Shift drops the 3.
        f.Click(200, 103, MK_SHIFT);
        f.Click(300, 200, MK_CONTROL);
        EXPECT_EQ(Env().m_curvePoints[1], QPointF(200, 100)) << "Shift kept it horizontal";
        EXPECT_EQ(Env().m_curvePointMarks, (std::vector<uint32_t>{1, 1, 4}));
        // Both ways end the input with the same three points; closing also fills the shape.
        closed ? f.controller->OnCloseCurve() : f.controller->OnFinishCurve();
        ASSERT_EQ(f.controller->Elements().size(), 1u);
        const auto& shape = dynamic_cast<const CShapeImage&>(*f.controller->Elements()[0]);
        EXPECT_EQ(shape.m_filled, closed ? 1 : 0);
        const auto& poly = dynamic_cast<const CPolyShape&>(*shape.m_outline[0]);
        EXPECT_EQ(poly.m_closingMode, closed ? CPolyShape::kClosed : CPolyShape::kOpen);
        // The marks go over into the outline unchanged, so the control point entered with Ctrl is
        // still one in the finished polyline.
        EXPECT_EQ(poly.m_codes, (std::vector<uint32_t>{1, 1, 4}));
    }
}

TEST(CurveInput, ClipOutlinesReplaceOrAdd)
{
    struct Case {
        // Modes 1 and 2 replace the photo's outline, 3 and 4 add to it; 1 and 3 take a polyline, 2
        // and 4 a curve.
        int mode;
        size_t outlines;
    } cases[] = {{TM_CLIP_SHAPE1, 1}, {TM_CLIP_SHAPE3, 2}, {TM_CLIP_SHAPE2, 1}, {TM_CLIP_SHAPE4, 2}};
    for (const Case& c : cases) {
        MouseFixture f;
        const int i = f.AddPhoto(100, 100, 100, 50);
        CRendImage& e = *f.controller->Elements()[size_t(i)];
        // An outline must be there beforehand, or replacing and adding would both end with one.
        e.m_outline.push_back(std::make_unique<CBSpline>(std::vector<QPointF>{{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 2));
        f.Click(120, 110);
        // Env() outlives a round of the loop. Clearing the points and marks makes sure that index
        // 1 below is the second point of this round.
        Env().m_curvePoints.clear();
        Env().m_curvePointMarks.clear();
        f.controller->SetToolMode(c.mode);
        f.Click(110, 105);
        f.Click(500, 105); // outside: held on the photo's edge
        const bool spline = c.mode == TM_CLIP_SHAPE2 || c.mode == TM_CLIP_SHAPE4;
        // Clip points are kept relative to the photo's corner: 500 is held at the right edge, 200,
        // and becomes 100, while 105 becomes 5.
        EXPECT_NEAR(Env().m_curvePoints[1].x(), 100, 1e-4) << c.mode;
        EXPECT_NEAR(Env().m_curvePoints[1].y(), 5, 1e-4) << c.mode;
        const int before = f.Undos();
        f.controller->OnLButtonDblClk(0, f.At(500, 105));
        // Two points are enough for a polyline, which is finished by now. The curve was refused
        // without a change and goes on to its third and fourth point.
        if (spline) {
            EXPECT_EQ(e.m_outline.size(), 1u) << "a clip curve needs four points";
            EXPECT_EQ(f.Undos(), before);
            f.Click(150, 140);
            f.Click(120, 140);
            f.controller->OnLButtonDblClk(0, f.At(120, 140));
        }
        // In the replacing modes the count is 1 before and after, so it proves little there; the
        // single undo step shows that the outline was really set.
        EXPECT_EQ(e.m_outline.size(), c.outlines) << c.mode;
        // The outline is laid out in a box of the photo's own size, in the same coordinates as the
        // entered points.
        EXPECT_EQ(e.m_outline.back()->m_designBox, QRectF(0, 0, 100, 50));
        EXPECT_EQ(f.Undos(), before + 1);
        EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
    }
}

TEST(CurveInput, CancelDropsTheEntry)
{
    MouseFixture f;
    StartCurve(f, 699, {100, 100});
    f.Click(200, 150);
    const int before = f.Undos();
    // Cancelling has to do three things: empty the shared points, so that the next curve starts
    // anew, go back to selecting, and leave neither an element nor an undo step.
    f.controller->OnCancelCurve();
    EXPECT_TRUE(Env().m_curvePoints.empty());
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
    EXPECT_TRUE(f.controller->Elements().empty());
    EXPECT_EQ(f.Undos(), before);
}

TEST(CurveInput, InsertNodeAddsOneNodeAfterTheSelectedOne)
{
    // Node 1 has a successor to put the new node before; -1 means that no node is selected, and
    // then nothing may be added.
    for (int node : {1, -1}) {
        MouseFixture f;
        auto shape = std::make_unique<CShapeImage>(699);
        shape->m_outline.push_back(std::make_unique<CBSpline>(
            std::vector<QPointF>{{100, 100}, {200, 200}, {300, 100}, {400, 200}}, CBSpline::kOpen));
        // Design box and frame are the same, so the nodes are in page coordinates and the click at
        // (250, 150) falls midway between node 1 and node 2.
        shape->m_outline[0]->m_designBox = QRectF(100, 100, 300, 100);
        shape->m_frameX = 100;
        shape->m_frameY = 100;
        shape->m_frameWidth = 300;
        shape->m_frameHeight = 100;
        shape->m_selectedNode = node;
        const int i = f.Add(std::move(shape));
        f.controller->SetSelected(i);
        f.controller->SelectElement(i, 0);
        f.controller->SetToolMode(TM_INSERT_NODE);
        const int before = f.Undos();
        f.Click(250, 150);
        // Fetched from the controller again because the local pointer was given away when the
        // shape was added.
        const auto& curve = dynamic_cast<const CBSpline&>(*f.controller->Elements()[size_t(i)]->m_outline[0]);
        const auto& got = dynamic_cast<const CShapeImage&>(*f.controller->Elements()[size_t(i)]);
        EXPECT_EQ(curve.m_nodes.size(), node < 0 ? 4u : 5u) << node;
        // The new node takes the index after the selected one, 1 + 1 = 2, and the later nodes move
        // up.
        EXPECT_EQ(got.m_selectedNode, node < 0 ? -1 : node + 1) << "the new node is selected";
        EXPECT_EQ(f.Undos(), before + (node < 0 ? 0 : 1));
        // The tool is given up even when there was no node to insert after, so a click without
        // effect does not leave it active.
        EXPECT_EQ(f.controller->ToolMode(), TM_SELECT) << "one node per click";
    }
}

TEST(CurveInput, CancellingATextPathLeavesTheTextAsItWas)
{
    MouseFixture f;
    auto text = std::make_unique<CArtfont>();
    text->m_frameX = 100;
    text->m_frameY = 100;
    text->m_frameWidth = 200;
    text->m_frameHeight = 50;
    text->m_text = "abc";
    const int i = f.Add(std::move(text));
    // Selects the text, to which the path will belong, while the select tool is still active.
    f.Click(150, 120);
    f.controller->SetToolMode(TM_TEXT_PATH);
    f.Click(100, 300);
    f.Click(200, 350);
    // These points are stored in the element, so cancelling has to clean up the text as well as
    // the input; leftovers would stay in the document.
    EXPECT_EQ(f.controller->Elements()[size_t(i)]->m_enteredPoints.size(), 2u);
    EXPECT_EQ(f.controller->ToolMode(), TM_TEXT_PATH) << "input goes on across releases";
    f.controller->OnCancelCurve();
    EXPECT_TRUE(f.controller->Elements()[size_t(i)]->m_enteredPoints.empty());
    EXPECT_TRUE(f.controller->Elements()[size_t(i)]->m_outline.empty());
    EXPECT_EQ(f.controller->ToolMode(), TM_SELECT);
}

TEST(CurveInput, TheCurveHintsCountThePoints)
{
    // Keeps the hints in the order shown, so the last one can be compared after a move.
    struct RecordingHints : RecordingHost {
        void ShowHint(const QString& text) override { hints.push_back(text); }
        std::vector<QString> hints;
    };
    // Declared before the fixture on purpose: locals are destroyed in reverse order, so the host
    // outlives the controller that holds a pointer to it.
    RecordingHints host;
    MouseFixture f;
    // The host can only be given on construction, so the fixture's controller is replaced. The new
    // one knows no page yet and needs the initial update and the page before any input.
    f.controller = std::make_unique<CanvasController>(&host, &f.clock);
    f.controller->OnInitialUpdate();
    f.controller->PlacePage(*f.album, 1, false);
    StartCurve(f, 699, {100, 100});
    f.Move(150, 150, 0);
    // With a single point entered the hint still asks for more points to be picked.
    EXPECT_EQ(host.hints.back(), QStringLiteral("单击鼠标左键拾取画布上的点，用于构造样条。"));
    f.Click(150, 150);
    f.Click(200, 150);
    f.Move(250, 150, 0);
    // With three points in, the hint says that a double click finishes the curve: the click that
    // comes with it supplies the fourth point.
    EXPECT_EQ(host.hints.back(), QStringLiteral("双击鼠标左键，可完成样条输入。"));
    // A move without a button enters no point; it only carries the loose end of the curve along.
    EXPECT_EQ(Env().m_curveCursor, QPointF(250, 150));
}

} // namespace
