// CanvasController: the commands of the curve and clip menus: deleting a
// node of a free curve, closing or opening it, taking back the last entered
// point, and inverting a clip.
#include "canvas/CanvasController.h"

#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/CalendarCellSource.h"
#include "geometry/CBSpline.h"
#include "geometry/CPolyShape.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/text/CArtfont.h"

namespace {

QRectF frameOf(const CRendImage& e)
{
    return QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
}

// Clip to the outline (0) or to what lies outside it (4).
void invertClipOf(CRendImage& e)
{
    e.m_clipCombineMode = e.m_clipCombineMode == 0 ? 4 : 0;
    e.m_reRender = 1;
}

} // namespace

void CanvasController::OnDeleteNode()
{
    auto* shape = dynamic_cast<CShapeImage*>(GetSelectedElement());
    if (!shape || shape->m_kind != kElementShape || shape->m_outline.empty())
        return;
    auto* curve = dynamic_cast<CBSpline*>(shape->m_outline[0].get());
    const int node = shape->m_selectedNode;
    // A curve keeps four nodes at least.
    if (!curve || node < 0 || size_t(node) >= curve->m_nodes.size() || curve->m_nodes.size() <= 4)
        return;
    PushUndo(true);
    const QPointF centre = shape->FrameCentre();
    QRectF frame = curve->ApplyTransform(nullptr, frameOf(*shape)).normalized();
    frame = curve->DeleteNode(node, frame, QRectF());
    PlaceFrameAboutCentre(*shape, frame, centre);
    if (shape->m_selectedNode > int(curve->m_nodes.size()) - 1)
        shape->m_selectedNode = int(curve->m_nodes.size()) - 1;
    shape->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnToggleCurveClosed()
{
    auto* shape = dynamic_cast<CShapeImage*>(GetSelectedElement());
    if (!shape || shape->m_kind != kElementShape || shape->m_outline.empty())
        return;
    auto* curve = dynamic_cast<CBSpline*>(shape->m_outline[0].get());
    auto* polygon = dynamic_cast<CPolyShape*>(shape->m_outline[0].get());
    if (!curve && !polygon)
        return;
    PushUndo(true);
    // A closed outline is filled, an open one is a line.
    if (curve) {
        curve->m_closed = curve->m_closed == CBSpline::kClosed ? CBSpline::kOpen : CBSpline::kClosed;
        shape->m_filled = curve->m_closed == CBSpline::kClosed;
        curve->BuildCurve();
        curve->ApplyTransform(nullptr, frameOf(*shape));
    } else {
        polygon->m_closingMode =
            polygon->m_closingMode == CPolyShape::kClosed ? CPolyShape::kOpen : CPolyShape::kClosed;
        shape->m_filled = polygon->m_closingMode == CPolyShape::kClosed;
        polygon->ApplyTransform(nullptr, frameOf(*shape));
    }
    shape->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnLastPoint()
{
    CEnvParam& env = Env();
    CRendImage* e = GetSelectedElement();
    if (m_toolMode == TM_TEXT_PATH && e && e->m_kind == kElementArtFont && e->m_enteredPoints.size() > 1) {
        e->m_enteredPoints.pop_back();
    } else if (env.m_curvePoints.size() >= 2) {
        env.m_curvePoints.pop_back();
        if (m_toolMode == TM_POLYLINE_INPUT && env.m_curvePointMarks.size() > 1)
            env.m_curvePointMarks.pop_back();
    } else {
        return;
    }
    invalidate();
}

void CanvasController::OnInvertClip()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    CRendImage* target = e;
    if (e->m_kind == kElementCalendar) {
        auto* calendar = dynamic_cast<CalendarCellSource*>(e);
        if (CArtfont* cell = calendar ? calendar->GetSelectedCell() : nullptr)
            target = cell;
    }
    if (target->m_outline.empty())
        return;
    // An undo step, so that the change counts as one and can be taken back.
    PushUndo(true);
    invertClipOf(*target);
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}
