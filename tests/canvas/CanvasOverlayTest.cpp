#include "CanvasFixtures.h"

#include "document/CModelArea.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

QColor At(const QImage& image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

// Handles on the composed client area of a selected 200 x 100 element at
// (100, 100), the page at the client's origin at zoom 1.
TEST(Overlay, HandlesOfASelectedElement)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementShape, 100, 100, 200, 100));
    c.m_selected = 0;
    c.m_multiSelection = {uint32_t(-1)};
    c.m_pageStyle.m_fillColor = MakeColorRef(255, 255, 255); // handle outlines black
    c.RenderPage(0, 0, 1, 0);
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));

    EXPECT_EQ(At(shot, 150, 100), QColor(Qt::red)) << "frame";
    EXPECT_EQ(At(shot, 150, 200), QColor(Qt::red)) << "frame";
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(100, 200), QPoint(300, 200), QPoint(200, 100),
                     QPoint(200, 200), QPoint(100, 150), QPoint(300, 150)}) {
        EXPECT_EQ(At(shot, p.x(), p.y()), QColor(Qt::white)) << "handle fill at " << p.x() << "," << p.y();
        EXPECT_EQ(At(shot, p.x() - 3, p.y()), QColor(Qt::black)) << "handle outline at " << p.x() << "," << p.y();
    }
    EXPECT_EQ(At(shot, 200, 80), QColor(Qt::green)) << "rotation handle 20 px above";
    EXPECT_EQ(At(shot, 200, 90), QColor(Qt::black)) << "its line";
    EXPECT_EQ(At(shot, 150, 150), QColor(Qt::white)) << "inside stays the page";
}

TEST(Overlay, NarrowShapeShowsTwoCornersOnly)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementShape, 100, 100, 10, 100));
    c.m_selected = 0;
    c.m_multiSelection = {uint32_t(-1)};
    QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 100, 100), QColor(Qt::white)) << "the corner at the frame origin";
    EXPECT_EQ(At(shot, 110, 200), QColor(Qt::white)) << "and the opposite one";
    EXPECT_EQ(At(shot, 97, 200), QColor(Qt::white)) << "no other corner";
    EXPECT_NE(At(shot, 105, 80), QColor(Qt::green)) << "no rotation handle";

    Env().m_zoomFactors[6] = 2.0f; // 20 px wide on screen: the full set
    c.m_zoomIndex = 6;
    c.RenderPage(0, 0, 1, 0);
    shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 210, 180), QColor(Qt::green));
}

TEST(Overlay, RulersAndMirroredRotationHandle)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    Env().m_useRuler = 1;
    c.PlacePage(*f.album, 1, false);                    // page rectangle at (20, 20)
    f.Add(Element(kElementPhoto, 100, 200, 200, -100)); // negative height
    c.m_selected = 0;
    c.m_multiSelection = {uint32_t(-1)};
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 220, 240), QColor(Qt::green)) << "below the frame";
    EXPECT_EQ(At(shot, 300, 5), QColor(0xF1, 0xF3, 0xF8)) << "horizontal ruler band";
    EXPECT_EQ(At(shot, 5, 300), QColor(0xF1, 0xF3, 0xF8)) << "vertical ruler band";
    EXPECT_EQ(At(shot, 10, 10), QColor(Qt::white)) << "corner without the grid";
}

TEST(Overlay, GridShowsOnTheEmptyPageOnlyWithItsGuides)
{
    CanvasFixture f; // 400 x 200 mm at 100 dpi on 800 x 400 units: a 100 px grid is 50 units
    CanvasController& c = *f.controller;
    f.Add(Element(kElementPhoto, 100, 100, 200, 100));
    c.m_elements[0]->m_renderX = 100;
    c.m_elements[0]->m_renderY = 100;
    c.m_elements[0]->m_renderWidth = 200;
    c.m_elements[0]->m_renderHeight = 100;
    c.m_guideV = 30;
    c.m_guideH = 20;
    Env().m_useGrid = 1;
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 30, 300), QColor(Qt::red)) << "vertical guide";
    EXPECT_EQ(At(shot, 500, 20), QColor(Qt::red)) << "horizontal guide";
    EXPECT_EQ(At(shot, 380, 370), QColor(Qt::black)) << "a dot at (30 + 7 x 50, 20 + 7 x 50)";
    EXPECT_EQ(At(shot, 230, 170), QColor(Qt::white)) << "no dot over the element";
}

TEST(Overlay, GridStepConvertsItsSettingAtTwentyFiveFourMillimetresPerInch)
{
    CanvasFixture f; // 400 x 200 mm at 100 dpi on 800 x 400 units
    CanvasController& c = *f.controller;
    c.m_guideV = 30;
    c.m_guideH = 20;
    CEnvParam& env = Env();
    const auto step = env.m_gridStep;
    env.m_gridStep = 200; // 400 x 200 x 25.4 / 200 / 100 = 101.6 units: every 101st
    env.m_useGrid = 1;
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    env.m_gridStep = step;
    EXPECT_EQ(At(shot, 30 + 7 * 101, 20 + 3 * 101), QColor(Qt::black));
    EXPECT_EQ(At(shot, 30 + 7 * 100, 20 + 3 * 100), QColor(Qt::white)) << "not every 100th (25 mm per inch)";
}

TEST(Overlay, AngleLabelCountsTheOtherWayAndAFullTurnIsNought)
{
    const struct {
        double angle;
        const char* label;
    } cases[] = {{0, "0°"}, {0.9, "0°"}, {1, "359°"}, {90.7, "270°"}, {359.5, "1°"}, {360, "0°"}};
    for (const auto& c : cases)
        EXPECT_EQ(CanvasController::AngleLabel(c.angle), QString::fromUtf8(c.label)) << c.angle;
}

TEST(Overlay, DropHighlightOnTheSlotUnderThePointer)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    auto slot = std::make_unique<CModelArea>();
    slot->m_designWidth = 400;
    slot->m_designHeight = 200;
    slot->m_x = 100;
    slot->m_y = 50;
    slot->m_width = 100;
    slot->m_height = 50;
    c.m_slots.push_back(std::move(slot));
    CanvasController::PaintArgs args;
    args.dropHighlight = true;
    args.point = QPoint(250, 120);
    const QImage shot = c.PaintCanvas(QSize(810, 410), args);
    int magenta = 0;
    for (int x = 195; x <= 405; ++x)
        magenta += At(shot, x, 100) == QColor(Qt::magenta) || At(shot, x, 101) == QColor(Qt::magenta);
    EXPECT_GT(magenta, 60) << "the slot's top edge, (200, 100) to (400, 100), dash-dotted";
    EXPECT_NE(At(shot, 300, 150), QColor(Qt::magenta));
}

TEST(Overlay, RulerStepFollowsTheZoom)
{
    struct {
        double pixelsPerMm, step;
    } cases[] = {{61, 1}, {60, 2}, {12, 10} /* 5 mm span exactly 60 */, {0.5, 200}, {0.0001, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CanvasController::RulerMajorStep(c.pixelsPerMm), c.step) << c.pixelsPerMm;
}

TEST(Overlay, CurveInputPreviewRunsToThePointer)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    Env().m_curvePoints = {QPointF(100, 100), QPointF(300, 100)};
    Env().m_curvePointMarks = {1, 1};
    Env().m_curveCursor = QPointF(300, 300);
    Env().m_curveState = 1;
    c.m_toolMode = TM_POLYLINE_INPUT;
    QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 200, 100), QColor(Qt::red));
    EXPECT_EQ(At(shot, 300, 200), QColor(Qt::red)) << "the last segment to the pointer";

    c.m_toolMode = TM_CLIP_SHAPE1;
    shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_NE(At(shot, 200, 100), QColor(Qt::red)) << "a clip outline needs a selected photo";
    f.Add(Element(kElementPhoto, 50, 50, 400, 300));
    c.m_selected = 0;
    shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 250, 150), QColor(Qt::red)) << "points relative to the photo's frame";
}

} // namespace
