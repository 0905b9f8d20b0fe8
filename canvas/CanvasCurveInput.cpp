// CanvasController: curves taken point by point (a free curve, a polyline,
// a clip outline on the selected photo, a text's free path), one node
// inserted into a curve, and the commands that finish, close or cancel an
// entry.
#include "canvas/CanvasController.h"

#include "canvas/CanvasHost.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "geometry/CBSpline.h"
#include "geometry/CPolyShape.h"
#include "geometry/CreateShapeElement.h"
#include "geometry/GeometryHelpers.h"
#include "elements/shapes/CShapeImage.h"

#include <algorithm>
#include <cmath>

namespace {

// This is a range test, so it holds only while the four clip enumerators stay consecutive with no
// other mode between them.
[[nodiscard]] bool isClipMode(int mode)
{
    return mode >= TM_CLIP_SHAPE1 && mode <= TM_CLIP_SHAPE4;
}

// Modes whose points carry kinds (straight or curved segment).
[[nodiscard]] bool hasKinds(int mode)
{
    // The second and fourth clip tools are left out because finishCurve builds a CBSpline from
    // their points, and that takes no kinds.
    return mode == TM_POLYLINE_INPUT || mode == TM_CLIP_SHAPE1 || mode == TM_CLIP_SHAPE3;
}

} // namespace

// Bends the step from last to p to horizontal, vertical or 45 degrees. The result stays inside the
// box spanned by the two points, so a point already clamped to a frame does not leave it again.
// From (0,0), a pointer at (10,3) has ratio 0.3 and gives (10,0), while (10,-8) has ratio 0.8 and
// gives (8,-8).
QPointF CanvasController::SnapWithShift(QPointF last, QPointF p)
{
    const double dx = p.x() - last.x(), dy = p.y() - last.y();
    const double sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    // This must come before the division below, because a vertical step has no usable dy / dx.
    if (std::fabs(dx) <= 0.000001)
        return QPointF(last.x(), p.y());
    const double r = std::fabs(dy / dx);
    if (r < 0.5 || r > 2.0)
        return std::fabs(dy) < std::fabs(dx) ? QPointF(p.x(), last.y()) : QPointF(last.x(), p.y());
    // On a diagonal the shorter side sets the length and the sign of the longer side is kept:
    // (6,10) becomes (6,6).
    if (std::fabs(dy) > std::fabs(dx))
        return QPointF(last.x() + dx, last.y() + std::fabs(dx) * sy);
    return QPointF(last.x() + std::fabs(dy) * sx, last.y() + dy);
}

// Chooses the kind of the point about to be added. It is a curve only with Ctrl held and Shift
// not, after a line point and with two points already stored, so two curve marks never follow each
// other. With kinds {line, line} and count 2, Ctrl gives kCurve; if Ctrl stays down for the next
// point, that one is kLine again. Both curvePress and curveTrack call it, so the preview agrees
// with what a press would store.
uint32_t CanvasController::NextPointKind(int flags, const std::vector<uint32_t>& kinds, size_t count)
{
    const bool ctrlAlone = (flags & MK_CONTROL) && !(flags & MK_SHIFT);
    return ctrlAlone && !kinds.empty() && kinds.back() == CPolyShape::kLine && count >= 2 ? CPolyShape::kCurve
                                                                                          : CPolyShape::kLine;
}

// Turns a page point into the photo's own space: rotation undone, measured from the stored frame
// corner, and limited to the frame. A negative frame size runs the other way from that corner, so
// the sign flips the distance: with m_frameX 300 and m_frameWidth -200, an unrotated x of 250
// gives 50, and x 350 gives -50, clamped to 0.
QPointF CanvasController::ClipPointOf(const CRendImage& e, QPointF p)
{
    e.UnrotatePoint(p);
    const double sx = e.m_frameWidth < 0 ? -1 : 1, sy = e.m_frameHeight < 0 ? -1 : 1;
    const double x = (p.x() - e.m_frameX) * sx, y = (p.y() - e.m_frameY) * sy;
    return QPointF(std::clamp(x, 0.0, double(std::fabs(e.m_frameWidth))),
                   std::clamp(y, 0.0, double(std::fabs(e.m_frameHeight))));
}

// ------------------------------------------------------------------ press

bool CanvasController::curvePress(int flags, QPointF p)
{
    // Adds one point for the running entry tool and returns true if the mode was one of its own,
    // false to let the caller try something else. Spline and polyline points are kept in page
    // units, clip points in the photo's frame space, and text path points in the element itself
    // rather than in the environment.
    CEnvParam& env = Env();
    const int mode = m_toolMode;
    auto switchTab = [&] {
        if (env.m_interfaceStyle == 1 && m_host)
            m_host->AutoSwitchRibbonTab();
    };
    CRendImage* e = GetSelectedElement();
    switch (mode) {
    case TM_SPLINE_INPUT:
        env.m_curvePoints.push_back(p);
        break;
    case TM_POLYLINE_INPUT: {
        const QPointF at = (flags & MK_SHIFT) ? SnapWithShift(env.m_curvePoints.back(), p) : p;
        // The marks are padded to the point count before the new one is pushed, so mark i keeps
        // belonging to point i even if the list had fallen short. The count passed on is the one
        // before this point: the third press passes 2, the first that may yield a curve.
        env.m_curvePointMarks.resize(env.m_curvePoints.size(), CPolyShape::kLine);
        env.m_curvePointMarks.push_back(NextPointKind(flags, env.m_curvePointMarks, env.m_curvePoints.size()));
        env.m_curvePoints.push_back(at);
        break;
    }
    case TM_CLIP_SHAPE1:
    case TM_CLIP_SHAPE2:
    case TM_CLIP_SHAPE3:
    case TM_CLIP_SHAPE4: {
        // Without a selected photo there is nothing to clip, but the press still counts as
        // handled.
        if (!e)
            return true;
        if (mode == TM_CLIP_SHAPE1 || mode == TM_CLIP_SHAPE3)
            switchTab();
        // The conversion comes before the Shift snapping below, because the stored points it snaps
        // against are in frame space too.
        QPointF at = ClipPointOf(*e, p);
        if (hasKinds(mode)) {
            env.m_curvePointMarks.resize(env.m_curvePoints.size(), CPolyShape::kLine);
            // The first point has no predecessor to snap to or to take a kind from, so it is a
            // plain line point.
            if (env.m_curvePoints.empty()) {
                env.m_curvePointMarks.push_back(CPolyShape::kLine);
            } else {
                if (flags & MK_SHIFT)
                    at = SnapWithShift(env.m_curvePoints.back(), at);
                env.m_curvePointMarks.push_back(NextPointKind(flags, env.m_curvePointMarks, env.m_curvePoints.size()));
            }
        }
        env.m_curvePoints.push_back(at);
        if (mode == TM_CLIP_SHAPE1) {
            RepaintWithSelection(0);
            return true;
        }
        break;
    }
    case TM_TEXT_PATH:
        m_editState = 0;
        m_glyphEditing = 0;
        e->m_enteredPoints.push_back(p);
        break;
    default:
        return false;
    }
    switchTab();
    RepaintWithSelection(0);
    return true;
}

// Inserts a node next to the selected one at the pressed point. It applies only to a kArchCurve
// shape with a node selected; otherwise just the glyph editing flag is reset.
void CanvasController::insertNodePress(QPointF p)
{
    m_glyphEditing = 0;
    CRendImage* e = GetSelectedElement();
    auto* shape = dynamic_cast<CShapeImage*>(e);
    if (!shape || shape->m_shapeId != shape_ids::kArchCurve || shape->m_selectedNode < 0)
        return;
    PushUndo(true);
    auto* curve = shape->m_outline.empty() ? nullptr : dynamic_cast<CBSpline*>(shape->m_outline[0].get());
    if (curve) {
        // The centre is read before the insertion changes the frame, since PlaceFrameAboutCentre
        // below needs the old one to keep the new frame about it.
        const QPointF c = shape->FrameCentre();
        QPointF q = p;
        shape->UnrotatePoint(q);
        QRectF frame = curve->ApplyTransform(
            nullptr, QRectF(shape->m_frameX, shape->m_frameY, shape->m_frameWidth, shape->m_frameHeight));
        // Frame sizes can be negative for a mirrored shape, so the rectangle is put in normal
        // order before InsertNode gets it.
        frame = frame.normalized();
        frame = curve->InsertNode(shape->m_selectedNode, nullptr, q, frame, QRectF());
        // The selection moves on to the next index, so repeated presses go on along the curve.
        ++shape->m_selectedNode;
        PlaceFrameAboutCentre(*shape, frame, c);
    }
    shape->m_reRender = 1;
}

// ------------------------------------------------------------------ move

void CanvasController::curveTrack(int flags, QPointF p)
{
    // Follows the pointer between presses, applying the same conversion, snapping and kind choice
    // as curvePress, so that the preview shows the point a press would add. No point is stored
    // here.
    CEnvParam& env = Env();
    const int mode = m_toolMode;
    CRendImage* e = GetSelectedElement();
    if (mode == TM_TEXT_PATH) {
        if (!e)
            return;
        env.m_curveCursor = p;
        curveHint();
        if (!e->m_enteredPoints.empty())
            previewFrame(*e, QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight), 1.0, e->m_rotation, p,
                         false);
        return;
    }
    QPointF at = p;
    if (isClipMode(mode)) {
        if (!e)
            return;
        at = ClipPointOf(*e, p);
    }
    if (hasKinds(mode) && !env.m_curvePoints.empty()) {
        if (flags & MK_SHIFT)
            at = SnapWithShift(env.m_curvePoints.back(), at);
        // A padded copy is used, so that tracking leaves the stored marks alone.
        std::vector<uint32_t> kinds = env.m_curvePointMarks;
        kinds.resize(env.m_curvePoints.size(), CPolyShape::kLine);
        // This outlives the move: finishCurve hands it to CPolyShape when the outline is closed,
        // so the last tracked kind goes with the closing.
        env.m_curveState = int(NextPointKind(flags, kinds, env.m_curvePoints.size()));
    }
    env.m_curveCursor = at;
    curveHint();
    if (!env.m_curvePoints.empty())
        RepaintWithSelection(0);
}

// Picks the hint by the number of points stored, not counting the one under the cursor. For a
// polyline the Ctrl hint comes at exactly two points, the count from which NextPointKind allows a
// curve. Clip tools get no hint.
void CanvasController::curveHint()
{
    const int mode = m_toolMode;
    if (!m_host || (mode != TM_SPLINE_INPUT && mode != TM_TEXT_PATH && mode != TM_POLYLINE_INPUT))
        return;
    const CRendImage* e = GetSelectedElement();
    const size_t n = mode == TM_TEXT_PATH ? (e ? e->m_enteredPoints.size() : 0) : Env().m_curvePoints.size();
    QString hint;
    if (mode == TM_POLYLINE_INPUT) {
        hint = n < 2    ? QStringLiteral("按下Shift键，可画出水平线、垂直线或45度线。")
               : n == 2 ? QStringLiteral("按下Ctrl键，可画出任意曲线。")
                        : QStringLiteral("单击右键弹出菜单或双击鼠标左键，可完成折线输入。");
    } else {
        hint = n < 3    ? QStringLiteral("单击鼠标左键拾取画布上的点，用于构造样条。")
               : n == 3 ? QStringLiteral("双击鼠标左键，可完成样条输入。")
                        : QStringLiteral("单击右键弹出菜单或双击鼠标左键，可完成样条输入。");
    }
    m_host->ShowHint(hint);
}

// ------------------------------------------------------------------ finish, close, cancel

void CanvasController::OnFinishCurve()
{
    // The result of finishCurve is not needed: with too few points it changes nothing, the entry
    // goes on, and the next move brings the hint back.
    if (m_host)
        m_host->ShowHint(QString());
    finishCurve(false);
}

void CanvasController::OnCloseCurve()
{
    if (m_host)
        m_host->ShowHint(QString());
    // A clip outline is always closed; the close command is not offered there.
    if (isClipMode(m_toolMode))
        return;
    finishCurve(true);
}

void CanvasController::OnCancelCurve()
{
    CEnvParam& env = Env();
    // A text path collects its points in the element, so clearing the environment's lists below
    // would not drop them.
    if (m_toolMode == TM_TEXT_PATH) {
        if (CRendImage* e = GetSelectedElement())
            e->ClearNewPath();
    }
    env.m_curvePoints.clear();
    env.m_curvePoints.shrink_to_fit();
    env.m_curvePointMarks.clear();
    env.m_curvePointMarks.shrink_to_fit();
    m_toolMode = TM_SELECT;
    RenderPage(1, 1, 1, 1);
}

// Turns the collected points into an element, a clip outline or a text path. Returns false, with
// tool mode and points untouched, when there is too little to build from.
bool CanvasController::finishCurve(bool closed)
{
    CEnvParam& env = Env();
    const std::vector<QPointF>& points = env.m_curvePoints;
    std::vector<uint32_t> kinds = env.m_curvePointMarks;
    kinds.resize(points.size(), CPolyShape::kLine);
    const int mode = m_toolMode;
    CRendImage* e = GetSelectedElement();
    switch (mode) {
    case TM_SPLINE_INPUT:
    case TM_POLYLINE_INPUT: {
        const bool spline = mode == TM_SPLINE_INPUT;
        // The smallest entry is four points for a spline and two for a polyline. The test stands
        // before PushUndo so that a refused finish adds no undo step.
        if (points.size() < (spline ? 4u : 2u))
            return false;
        PushUndo(true);
        auto shape = std::make_unique<CShapeImage>(spline ? shape_ids::kArchCurve : shape_ids::kStraightLine);
        const QRectF b = GetPointsBounds(points);
        std::unique_ptr<CFontElement> outline;
        // Only a closed polyline uses the tracked m_curveState; an open one passes the fixed value
        // 1.
        if (spline)
            outline = std::make_unique<CBSpline>(points, closed ? CBSpline::kClosed : CBSpline::kOpen);
        else
            outline = std::make_unique<CPolyShape>(points, kinds, closed ? CPolyShape::kClosed : CPolyShape::kOpen,
                                                   closed ? env.m_curveState : 1);
        // The design box and the frame set below are the same rectangle, so the outline appears
        // exactly where its points were clicked, at their size.
        outline->m_designBox = b;
        shape->m_outline.clear();
        shape->m_outline.push_back(std::move(outline));
        shape->m_filled = closed ? 1 : 0;
        shape->m_frameX = float(b.x());
        shape->m_frameY = float(b.y());
        shape->m_frameWidth = float(b.width());
        shape->m_frameHeight = float(b.height());
        shape->m_fitX = shape->m_cropX = 0;
        shape->m_fitY = shape->m_cropY = 0;
        shape->m_fitWidth = shape->m_cropWidth = shape->m_photoWidth = float(b.width());
        shape->m_fitHeight = shape->m_cropHeight = shape->m_photoHeight = float(b.height());
        shape->m_selectedNode = -1;
        shape->m_reRender = 1;
        appendNewElement(std::move(shape), points.front());
        break;
    }
    case TM_CLIP_SHAPE1:
    case TM_CLIP_SHAPE2:
    case TM_CLIP_SHAPE3:
    case TM_CLIP_SHAPE4: {
        const bool polygon = hasKinds(mode);
        if (!e || points.size() < (polygon ? 2u : 4u))
            return false;
        PushUndo(true);
        std::unique_ptr<CFontElement> outline;
        if (polygon) {
            outline = std::make_unique<CPolyShape>(points, kinds, CPolyShape::kClosed, env.m_curveState);
            outline->m_ownerKind = 10;
        } else {
            outline = std::make_unique<CBSpline>(points, CBSpline::kClosed);
        }
        // This is the space ClipPointOf measured the points in, so the sizes have to be absolute
        // here as well.
        outline->m_designBox = QRectF(0, 0, std::fabs(e->m_frameWidth), std::fabs(e->m_frameHeight));
        // The first and second tools replace the clip, the others add to it.
        if (mode == TM_CLIP_SHAPE1 || mode == TM_CLIP_SHAPE2)
            e->m_outline.clear();
        e->m_outline.push_back(std::move(outline));
        e->m_reRender = 1;
        m_glyphEditing = 0;
        break;
    }
    // The text path arrives here. Its points are already in the element, so FinishNewPath gets the
    // spread's size and the zoom instead of a point list.
    default: {
        if (!e)
            return false;
        PushUndo(true);
        const IntRect& s = m_albumParam.m_spreadRect;
        e->FinishNewPath(0, 0, s.right - s.left, s.bottom - s.top, ZoomFactor(), closed ? 2 : 1);
        e->m_reRender = 1;
        break;
    }
    }
    // Reached only after success, which is what ends the entry.
    m_toolMode = TM_SELECT;
    if (m_host)
        m_host->ShowHint(QString());
    RenderPage(1, 1, 1, 1);
    return true;
}
