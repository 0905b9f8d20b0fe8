// CRendImage: editing the outline — art shapes and presets, adjust handles,
// node moves and paths entered point by point.
#include "document/CRendImage.h"

#include "geometry/ArtShapePreset.h"
#include "geometry/CBSpline.h"
#include "geometry/CFontPolyline.h"
#include "geometry/CPolyShape.h"
#include "geometry/CreateShapeElement.h"
#include "geometry/GeometryHelpers.h"
#include "platform/Messages.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

// Edits the outline laid over an element: swaps it for a shape by id, finds and drags its handles,
// and builds a new curve from points entered one by one. A hit in HitTestHandle stores the
// handle's indices, start and drag range; DrawAdjustPreview and ApplyHandleDrag read them together
// with the first entered point, so the hit test has to come first. The preview only draws, while
// ApplyHandleDrag changes the curves and, for free curves, the frame as well. Methods that change
// the outline set m_reRender, because Render otherwise hands back its cached picture.
constexpr int kNoShape = -1;
constexpr int kPlainFrame = 500;

// The drag range clamps the point, and an axis in which the range has no
// extent stays at the handle's start.
QPointF clampToDragRange(QPointF p, QPointF start, QPointF from, QPointF to, double sgx, double sgy)
{
    // With from (10, 0) and to (10, 50) the x range has no extent, so fx is 0: a point at (30, 70)
    // comes back with the start's x and y 50.
    const double fx = std::fabs(to.x() - from.x()) < 1e-10 ? 0 : 1;
    const double fy = std::fabs(to.y() - from.y()) < 1e-10 ? 0 : 1;
    // The sign turns the comparisons round for a mirrored frame, where from lies beyond to. With
    // sgx -1, from 100 and to 40, a point at 120 is set to 100 and one at 20 to 40.
    if (sgx * (p.x() - from.x()) < 0)
        p.setX(from.x());
    else if (sgx * (p.x() - to.x()) > 0)
        p.setX(to.x());
    if (sgy * (p.y() - from.y()) < 0)
        p.setY(from.y());
    else if (sgy * (p.y() - to.y()) > 0)
        p.setY(to.y());
    return start + QPointF((p - start).x() * fx, (p - start).y() * fy);
}

// Zero counts as negative, so the result is never 0; a 0 would make both clamp tests false and let
// the point leave its range.
double signOf(float extent)
{
    return extent > 0 ? 1 : -1;
}

} // namespace

QTransform CRendImage::outlineViewMatrix(float x, float y, float w, float h, bool* valid) const
{
    QTransform combined;
    if (const QTransform* m = outlineMatrix())
        combined = *m;
    const double kx = double(w) / m_frameWidth, ky = double(h) / m_frameHeight;
    // Maps the frame onto the target: with frame x 10 and width 200 going to x 0 and width 100, kx
    // is 0.5 and the shift -5, so 110 lands on 50. A frame of zero width or height gives a scale
    // that is not finite, and valid becomes false.
    const QTransform view(kx, 0, 0, ky, x - kx * m_frameX, y - ky * m_frameY);
    *valid = std::isfinite(kx) && std::isfinite(ky) && std::isfinite(view.dx()) && std::isfinite(view.dy());
    // Qt applies the left factor first: the outline's own matrix acts in frame coordinates, then
    // the view scales the result.
    return combined * view;
}

const QTransform* CRendImage::outlineMatrix() const
{
    return OutlineFollowsMatrix() ? m_matrix.get() : nullptr;
}

// Width and height keep their sign, so a mirrored frame gives a rectangle with a negative extent
// that has not been normalised.
QRectF CRendImage::frameRect() const
{
    return QRectF(m_frameX, m_frameY, m_frameWidth, m_frameHeight);
}

int CRendImage::SetArtShape(int shapeId)
{
    m_outline.clear();
    m_shapeId = shapeId;
    m_reRender = 1;
    if (shapeId == kPlainFrame || shapeId == kNoShape)
        return 1;
    // A rectangular photo keeps an empty outline, which isPlainPhoto requires before the photo may
    // be stretched straight into its picture.
    if (shapeId == shape_ids::kRectangle && m_kind == kElementPhoto)
        return 1;
    if (std::unique_ptr<CFontElement> shape = CreateShapeElement(shapeId, m_kind)) {
        m_outline.push_back(std::move(shape));
        return 1;
    }
    const QByteArray preset = art_shape::LoadResource(shapeId);
    // The mode is parsed into a local, so m_outlineMode changes only when the preset has been read
    // successfully.
    int mode = m_outlineMode;
    if (preset.isEmpty() || !art_shape::Parse(preset, m_kind, mode, m_outline)) {
        platform::ShowMessage(QStringLiteral("系统资源缺失，请重新安装!"));
        return 0;
    }
    m_outlineMode = mode;
    return 1;
}

// Takes the first handle under the point, in outline order, and stores what a drag needs. On a
// miss the values of the previous hit stay as they were.
int CRendImage::HitTestHandle(float x, float y)
{
    const QTransform* matrix = outlineMatrix();
    const QPoint probe(TruncateToDevice(x), TruncateToDevice(y));
    for (size_t oi = 0; oi < m_outline.size(); ++oi) {
        std::vector<QPointF> handles, from, to;
        m_outline[oi]->GetAdjustHandles(handles, from, to, frameRect());
        for (size_t hi = 0; hi < handles.size() && hi < from.size() && hi < to.size(); ++hi) {
            // Only the position tested is mapped. The stored start and range stay in the outline's
            // own coordinates, which is why DrawAdjustPreview brings the pointer back through the
            // inverse matrix.
            const QPointF p = matrix ? matrix->map(handles[hi]) : handles[hi];
            // A diamond that hangs below the handle point.
            constexpr double d = 5.656;
            QPolygon diamond;
            for (const QPointF& v : {p, p + QPointF(-d, d), p + QPointF(0, 2 * d), p + QPointF(d, d)})
                diamond << QPoint(TruncateToDevice(v.x()), TruncateToDevice(v.y()));
            if (QRegion(diamond, Qt::OddEvenFill).contains(probe)) {
                m_handleStart = handles[hi];
                m_dragFrom = from[hi];
                m_dragTo = to[hi];
                m_activeHandle = int32_t(hi);
                m_activeOutline = int32_t(oi);
                return 1;
            }
        }
    }
    return 0;
}

// Reads the active handle again after an adjustment has moved it, so that the next drag starts
// from its new place and range. When a check fails the old values stay.
void CRendImage::UpdateHandle()
{
    // The indices can outlive the curves they came from, since SetArtShape and FinishNewPath
    // replace the outline without resetting them.
    if (m_activeOutline < 0 || m_activeHandle < 0 || size_t(m_activeOutline) >= m_outline.size())
        return;
    std::vector<QPointF> handles, from, to;
    if (!m_outline[m_activeOutline]->GetAdjustHandles(handles, from, to, frameRect()))
        return;
    const size_t i = size_t(m_activeHandle);
    if (i >= handles.size() || i >= from.size() || i >= to.size())
        return;
    m_handleStart = handles[i];
    m_dragFrom = from[i];
    m_dragTo = to[i];
}

void CRendImage::DrawOutline(QPainter& painter, float x, float y, float w, float h, int withHandles)
{
    bool valid = false;
    const QTransform toView = outlineViewMatrix(x, y, w, h, &valid);
    if (!valid)
        return;
    PathBuilder path;
    for (const auto& o : m_outline)
        o->AddToPath(path, frameRect());
    painter.save();
    QPen pen(QColor::fromRgba(0xff006400u), 1, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The path is mapped rather than the painter, so this scale widens neither the pen nor the
    // handle diamonds, which stay 8 units high.
    painter.drawPath(toView.map(path.Path()));
    if (withHandles) {
        painter.setPen(QPen(QColor::fromRgba(0xffc8c800u), 1));
        const int highlighted = HighlightedHandle();
        for (const auto& o : m_outline) {
            std::vector<QPointF> handles, from, to;
            o->GetAdjustHandles(handles, from, to, frameRect());
            for (size_t i = 0; i < handles.size(); ++i) {
                const QPointF p = toView.map(handles[i]);
                const QPolygonF diamond{p, p + QPointF(-4, 4), p + QPointF(0, 8), p + QPointF(4, 4)};
                painter.setBrush(QColor::fromRgba(int(i) == highlighted ? 0xff00ff00u : 0xffffff00u));
                painter.drawPolygon(diamond);
            }
        }
    }
    painter.restore();
}

void CRendImage::DrawNewPath(QPainter& painter, float mx, float my, float bx, float by, float bw, float bh, float zoom,
                             int originX, int originY)
{
    std::vector<QPointF> points;
    for (const QPointF& p : m_enteredPoints)
        points.emplace_back(originX + zoom * p.x(), originY + zoom * p.y());
    points.emplace_back(originX + zoom * mx, originY + zoom * my);
    std::unique_ptr<CFontElement> curve;
    // Three entered points and the pointer make four, the number FinishNewPath also asks for. With
    // fewer, straight segments are shown.
    if (m_enteredPoints.size() >= 3)
        curve = std::make_unique<CBSpline>(points, CBSpline::kOpen);
    else
        curve = std::make_unique<CFontPolyline>(points);
    const QRectF box(bx, by, bw, bh);
    curve->m_designBox = box;
    PathBuilder path;
    curve->AddToPath(path, box);

    painter.save();
    const QPointF c((m_frameX + m_frameWidth / 2) * zoom + originX, (m_frameY + m_frameHeight / 2) * zoom + originY);
    // Qt applies the last call to the points first: the zoomed frame centre goes to the origin,
    // the path is turned there and then moved back.
    painter.translate(c);
    painter.rotate(-m_rotation);
    painter.translate(-c);
    painter.setPen(QPen(QColor::fromRgba(0xffff0000u), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path.Path());
    painter.restore();
}

void CRendImage::DrawAdjustPreview(QPainter& painter, float x, float y, float w, float h)
{
    const QTransform* matrix = outlineMatrix();
    if (matrix && !matrix->isInvertible())
        return;
    if (m_enteredPoints.empty() || m_activeOutline < 0 || size_t(m_activeOutline) >= m_outline.size())
        return;
    const QPointF pointer = matrix ? matrix->inverted().map(m_enteredPoints.front()) : m_enteredPoints.front();
    const QPointF clamped =
        clampToDragRange(pointer, m_handleStart, m_dragFrom, m_dragTo, signOf(m_frameWidth), signOf(m_frameHeight));
    PathBuilder path;
    CFontElement& active = *m_outline[m_activeOutline];
    // A curve with m_jointAdjust 0 is previewed alone, and outside photos its point may leave the
    // drag range. Curves marked 1 all follow the same handle index and clamped point.
    if (active.m_jointAdjust == 0) {
        const QPointF p = m_kind == kElementPhoto ? clamped : pointer;
        active.AddAdjustedPath(path, frameRect(), p, m_handleStart, m_activeHandle);
    } else {
        for (const auto& o : m_outline) {
            if (o->m_jointAdjust == 1)
                o->AddAdjustedPath(path, frameRect(), clamped, m_handleStart, m_activeHandle);
        }
    }
    bool valid = false;
    const QTransform toView = outlineViewMatrix(x, y, w, h, &valid);
    if (!valid)
        return;
    painter.save();
    painter.setPen(QPen(QColor::fromRgba(0xffff6400u), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(toView.map(path.Path()));
    painter.restore();
}

void CRendImage::ApplyHandleDrag()
{
    if (m_activeOutline < 0 || size_t(m_activeOutline) >= m_outline.size() || m_enteredPoints.empty())
        return;
    const QPointF pointer = m_enteredPoints.front();
    const QPointF clamped =
        clampToDragRange(pointer, m_handleStart, m_dragFrom, m_dragTo, signOf(m_frameWidth), signOf(m_frameHeight));
    const QRectF frame = frameRect();
    CFontElement& active = *m_outline[m_activeOutline];
    m_reRender = 1;
    if (active.m_jointAdjust == 1) {
        for (const auto& o : m_outline) {
            if (o->m_jointAdjust == 1)
                o->ApplyAdjust(frame, clamped, m_handleStart, m_activeHandle);
        }
        UpdateHandle();
        return;
    }
    // Node editing is for B-splines and poly shapes outside photos; the other cases are settled by
    // ApplyAdjust and leave the frame alone.
    const bool nodeType = active.m_typeCode == CFontElement::kBSpline || active.m_typeCode == CFontElement::kPolyShape;
    if (m_kind == kElementPhoto || !nodeType) {
        active.ApplyAdjust(frame, clamped, m_handleStart, m_activeHandle);
        UpdateHandle();
        return;
    }

    // Node editing: the other free curves take the frame and the matrix
    // into their nodes, and their bounds join the moved curve's.
    const QTransform* matrix = m_matrix.get();
    QRectF others;
    bool first = true;
    for (size_t i = 0; i < m_outline.size(); ++i) {
        if (int32_t(i) == m_activeOutline)
            continue;
        QRectF bounds;
        if (auto* spline = dynamic_cast<CBSpline*>(m_outline[i].get()))
            bounds = spline->ApplyTransform(matrix, frame);
        else if (auto* poly = dynamic_cast<CPolyShape*>(m_outline[i].get()))
            bounds = poly->ApplyTransform(matrix, frame);
        else
            continue;
        others = first ? bounds : others.united(bounds);
        first = false;
    }
    // Taken before the frame is overwritten, because the moved bounds are turned about the old
    // centre.
    const QPointF centre = FrameCentre();
    QRectF moved;
    // The static_cast below relies on m_typeCode matching the class: only the two node types get
    // here, so what is not a CBSpline has to be a CPolyShape.
    if (auto* spline = dynamic_cast<CBSpline*>(&active))
        moved = spline->MoveNode(m_activeHandle, matrix, frame, pointer, others);
    else
        moved =
            static_cast<CPolyShape&>(active).MoveNode(m_activeHandle, matrix, frame, pointer, m_handleStart, others);
    // True when exactly one extent is negative, as with -80 by 60; two negative extents leave the
    // flip bit alone. It reads the old frame and so must precede the assignments below.
    if ((m_frameWidth < 0) != (m_frameHeight < 0) && m_outlineMode != 2)
        m_flipState ^= 1;
    for (size_t i = 0; i < m_outline.size(); ++i) {
        if (int32_t(i) != m_activeOutline)
            m_outline[i]->m_designBox = moved;
    }
    const QRectF turned = RotateRectAboutPoint(float(moved.x()), float(moved.y()), float(moved.width()),
                                               float(moved.height()), float(centre.x()), float(centre.y()));
    m_frameX = float(turned.x());
    m_frameY = float(turned.y());
    m_frameWidth = float(turned.width());
    m_frameHeight = float(turned.height());
    // Needs the new frame, since the handles are read through frameRect().
    UpdateHandle();
}

void CRendImage::FinishNewPath(int left, int top, int right, int bottom, float, int closedFlag)
{
    // With fewer than four points nothing changes, and the existing outline stays.
    if (m_enteredPoints.size() <= 3)
        return;
    double minX = m_enteredPoints[0].x(), minY = m_enteredPoints[0].y(), maxX = minX, maxY = minY;
    for (const QPointF& p : m_enteredPoints) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    const QRectF b(minX, minY, maxX - minX, maxY - minY);
    m_frameX = float(b.x());
    m_frameY = float(b.y());
    m_frameWidth = float(b.width());
    m_frameHeight = float(b.height());
    std::vector<QPointF> nodes;
    // Nodes are stored relative to the bounds: with the box starting at (10, 20), a point at (40,
    // 60) becomes (30, 40). The drag limits below get the same shift.
    for (const QPointF& p : m_enteredPoints)
        nodes.push_back(p - b.topLeft());
    auto spline = std::make_unique<CBSpline>(nodes, closedFlag);
    spline->m_dragFrom = QPointF(left - b.x(), top - b.y());
    spline->m_dragTo = QPointF(right - b.x(), bottom - b.y());
    spline->m_side = 1;
    spline->m_designBox = QRectF(0, 0, b.width(), b.height());
    m_outline.clear();
    m_outline.push_back(std::move(spline));
    m_outlineMode = 3;
    m_shapeId = -1;
    m_reRender = 1;
}

void CRendImage::ClearNewPath()
{
    // The same list carries the pointer of a handle drag, so DrawAdjustPreview and ApplyHandleDrag
    // do nothing until a point is entered again.
    m_enteredPoints.clear();
}
