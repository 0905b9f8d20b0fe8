/*
 * Runs the curve, clip and combined-shape commands through OnCommand and checks both the changed
 * data and the number of undo steps. CurveFixture supplies one selected five-node curve and keeps
 * plain pointers into it, while the controller owns the element. Commands that cannot do anything
 * must leave the data alone and add no undo step. Points of a curve still being entered are kept
 * in Env(), apart from the page's elements, and taking one back is not an undo step.
 */
#include "MouseFixture.h"

#include "document/CEnvParam.h"
#include "document/CommandIds.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CShapeBlock.h"
#include "elements/shapes/CShapeElement.h"
#include "elements/shapes/CShapeImage.h"
#include "geometry/CBSpline.h"
#include "geometry/CPolyShape.h"
#include "geometry/CreateShapeElement.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// A free curve of five nodes, open and unfilled, selected.
struct CurveFixture : MouseFixture {
    CurveFixture()
    {
        auto s = std::make_unique<CShapeImage>();
        s->m_shapeId = shape_ids::kArchCurve;
        s->m_frameX = 100;
        s->m_frameY = 100;
        s->m_frameWidth = 200;
        s->m_frameHeight = 100;
        s->m_filled = 0;
        auto c = std::make_unique<CBSpline>(std::vector<QPointF>{{0, 0}, {50, 100}, {100, 0}, {150, 100}, {200, 0}},
                                            CBSpline::kOpen);
        // The design box has the same 200 by 100 size as the frame, so node coordinates and frame
        // units match one to one.
        c->m_designBox = QRectF(0, 0, 200, 100);
        curve = c.get();
        s->m_outline.push_back(std::move(c));
        shape = s.get();
        controller->SetSelected(Add(std::move(s)));
        controller->SetMultiSelection({0});
    }
    CShapeImage* shape = nullptr;
    CBSpline* curve = nullptr;
};

TEST(CurveCommands, ClosingACurveFillsItAndOpeningEmptiesIt)
{
    CurveFixture f;
    f.controller->OnCommand(CANVAS_CLOSE_BSPLINE);
    EXPECT_EQ(f.curve->m_closed, CBSpline::kClosed);
    EXPECT_EQ(f.shape->m_filled, 1);
    f.controller->OnCommand(CANVAS_CLOSE_BSPLINE);
    EXPECT_EQ(f.curve->m_closed, CBSpline::kOpen);
    EXPECT_EQ(f.shape->m_filled, 0);
    EXPECT_EQ(f.Undos(), 2);
}

TEST(CurveCommands, DeletingANodeKeepsFour)
{
    CurveFixture f;
    // Index 4 is the last of five nodes. Deleting it leaves indices 0 to 3, so the selection has
    // to move to 3; the second delete is refused because only four nodes remain.
    f.shape->m_selectedNode = 4;
    f.controller->OnCommand(IDC_DELETEVERTEX);
    EXPECT_EQ(f.curve->m_nodes.size(), 4u);
    EXPECT_EQ(f.shape->m_selectedNode, 3) << "the last node when it was past the end";
    f.controller->OnCommand(IDC_DELETEVERTEX);
    EXPECT_EQ(f.curve->m_nodes.size(), 4u);
    EXPECT_EQ(f.Undos(), 1) << "no step for a node that cannot go";
}

TEST(CurveCommands, LastPointTakesBackOneOfSeveral)
{
    MouseFixture f;
    CEnvParam& env = Env();
    f.controller->SetToolMode(TM_POLYLINE_INPUT);
    env.m_curvePoints = {{1, 1}, {2, 2}, {3, 3}};
    // The marks run parallel to the points, so the two lists must shrink together: dropping the
    // third point also drops its mark 4.
    env.m_curvePointMarks = {1, 1, 4};
    f.controller->OnCommand(IDC_LASTPOINT);
    EXPECT_EQ(env.m_curvePoints.size(), 2u);
    EXPECT_EQ(env.m_curvePointMarks, (std::vector<uint32_t>{1, 1}));
    f.controller->OnCommand(IDC_LASTPOINT);
    f.controller->OnCommand(IDC_LASTPOINT);
    EXPECT_EQ(env.m_curvePoints, (std::vector<QPointF>{{1, 1}})) << "a single point stays";
    EXPECT_EQ(f.Undos(), 0);
}

TEST(CurveCommands, InvertingTheClipTwiceRestoresIt)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    c.SetSelected(f.AddPhoto(100, 100, 100, 100));
    CRendImage& e = *c.Elements()[0];
    c.OnCommand(ID_INVERT_CLIP);
    EXPECT_EQ(f.Undos(), 0) << "without an outline nothing happens";
    e.m_outline.push_back(CreateShapeElement(701, kElementPhoto));
    c.OnCommand(ID_INVERT_CLIP);
    EXPECT_EQ(e.m_clipCombineMode, 4);
    c.OnCommand(ID_INVERT_CLIP);
    EXPECT_EQ(e.m_clipCombineMode, 0);
}

TEST(CurveCommands, CombinedShapeFillModesAndPicture)
{
    MouseFixture f;
    CanvasController& c = *f.controller;
    f.AddShape(100, 100, 80);
    f.AddShape(300, 100, 80);
    c.SetSelected(1);
    c.SetMultiSelection({0, 1});
    c.GroupSelection(0);
    auto& block = static_cast<CShapeBlock&>(*c.Elements()[2]);
    for (int command : std::initializer_list<int>{CANVAS_FILL_WINDING, CANVAS_FILL_OUTLINE, CANVAS_FILL_ALTERNATE}) {
        c.OnCommand(command);
        // The fill mode is the command id's distance from CANVAS_FILL_ALTERNATE, so renumbering
        // these ids would change the modes they set.
        EXPECT_EQ(block.m_fillMode, command - CANVAS_FILL_ALTERNATE);
    }
    // Moving the combined shape from y 100 to 120 tells its current place apart from where its
    // members were first drawn. The picture must take the former.
    block.m_frameY += 20;
    c.OnCommand(CANVAS_COMBINE_AS_PICTURE);
    ASSERT_EQ(c.Elements().size(), 4u);
    const CRendImage& group = *c.Elements()[3];
    EXPECT_EQ(group.m_kind, kElementPictureGroup);
    EXPECT_EQ(static_cast<const CBlockImage&>(group).m_members.size(), 2u);
    EXPECT_EQ(block.m_disabled, 1);
    EXPECT_EQ(c.Selected(), 3);
    EXPECT_EQ(c.ZOrder().back(), 3u);
    EXPECT_NEAR(group.m_frameY, 120, 0.01) << "where the combined shape stood";
}

} // namespace
