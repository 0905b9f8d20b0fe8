/*
 * Keeps a smooth curve through a list of nodes that can be moved, added and removed. The data goes
 * one way: BuildCurve solves for the control points from m_nodes, RecalcLengths samples those into
 * m_flattened and the step lengths, and AddToPath and PointAt use the samples. Code that changes
 * m_nodes must therefore call BuildCurve and then RecalcLengths, as the editing methods here do.
 */
#include "geometry/CBSpline.h"

#include "geometry/GeometryHelpers.h"
#include "platform/Archive.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CBSpline, CFontElement::kSchema, true)

namespace {
constexpr int kStepsPerSpan = 15;
}

CBSpline::CBSpline() : CFontElement(kBSpline)
{
    m_jointAdjust = 0;
}

CBSpline::CBSpline(const std::vector<QPointF>& nodes, int closedFlag)
    : CFontElement(kBSpline), m_closed(closedFlag), m_nodes(nodes)
{
    m_jointAdjust = 0;
    // Below four nodes the new curve gets no control points, and AddToPath then draws nothing.
    if (m_nodes.size() > 3) {
        BuildCurve();
        RecalcLengths();
    }
}

void CBSpline::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteI32(m_closed);
    ar.WriteI32(int32_t(m_nodes.size()));
    for (const QPointF& p : m_nodes) {
        ar.WriteFloat(float(p.x()));
        ar.WriteFloat(float(p.y()));
    }
    ar.WriteI32(int32_t(m_controlPoints.size()));
    for (const QPointF& p : m_controlPoints) {
        ar.WriteFloat(float(p.x()));
        ar.WriteFloat(float(p.y()));
    }
}

void CBSpline::ReadOwnRecord(platform::ArchiveReader& ar)
{
    // The samples are not part of the record. AddToPath makes them again from the stored control
    // points when m_lengthsValid is zero.
    m_flattened.clear();
    m_lengths.clear();
    m_nodes.clear();
    m_controlPoints.clear();
    m_closed = ar.ReadI32();
    for (std::vector<QPointF>* list : {&m_nodes, &m_controlPoints}) {
        const int32_t count = ReadBoundedCount(ar, 8);
        for (int32_t i = 0; i < count; ++i) {
            const float x = ar.ReadFloat();
            const float y = ar.ReadFloat();
            list->emplace_back(x, y);
        }
    }
}

std::unique_ptr<CFontElement> CBSpline::Clone() const
{
    auto copy = std::make_unique<CBSpline>(m_nodes, m_closed);
    CopyBaseTo(*copy);
    return copy;
}

// Eliminates downwards, then substitutes back upwards, for x and y together. Rows are not swapped,
// so no pivot may become zero; the 4 on BuildCurve's diagonal with 1 on either side ensures that.
// sub[0] and sup[n - 1] are not read.
void CBSpline::SolveTridiagonal(int n, const std::vector<double>& sub, const std::vector<double>& diag,
                                const std::vector<double>& sup, std::vector<QPointF>& rhs)
{
    if (n <= 0)
        return;
    std::vector<double> gamma(n);
    double pivot = diag[0];
    rhs[0] /= pivot;
    for (int i = 1; i < n; ++i) {
        gamma[i] = sup[i - 1] / pivot;
        pivot = diag[i] - sub[i] * gamma[i];
        rhs[i] = (rhs[i] - sub[i] * rhs[i - 1]) / pivot;
    }
    for (int i = n - 2; i >= 0; --i)
        rhs[i] -= gamma[i + 1] * rhs[i + 1];
}

void CBSpline::BuildCurve()
{
    m_controlPoints.clear();
    std::vector<QPointF> l = m_nodes;
    // A closed curve is solved as an open one that returns to its first node.
    if (m_closed == kClosed && !l.empty())
        l.push_back(l.front());
    const int m = int(l.size());
    if (m < 2)
        return;
    const int n = m - 2;
    std::vector<QPointF> c(std::max(n, 0));
    // Where two spans meet, the curve passes through (previous + 4 * own + next) / 6 of the
    // control points. Setting that equal to the node and multiplying by 6 gives one equation for
    // each inner node.
    for (int k = 1; k <= n; ++k)
        c[k - 1] = 6 * l[k];
    if (n > 0) {
        // The outermost unknowns have the end nodes as neighbours, which are known and so move to
        // the right side. With one unknown both come off the same entry: nodes at x = 0, 1 and 2
        // give 6 - 0 - 2 = 4, and 4 / 4 = 1.
        c[0] -= l[0];
        c[n - 1] -= l[m - 1];
    }
    SolveTridiagonal(n, std::vector<double>(n, 1.0), std::vector<double>(n, 4.0), std::vector<double>(n, 1.0), c);
    m_controlPoints.reserve(m + 4);
    // Three equal points make the curve start exactly at the first node, since (1 + 4 + 1) / 6 =
    // 1. The last node is treated alike.
    m_controlPoints.insert(m_controlPoints.end(), 3, l.front());
    // Control points are stored as floats; hold them so, so that a read-back
    // curve is the one that was drawn.
    for (const QPointF& p : c)
        m_controlPoints.emplace_back(float(p.x()), float(p.y()));
    m_controlPoints.insert(m_controlPoints.end(), 3, l.back());
}

void CBSpline::RecalcLengths()
{
    m_lengths.clear();
    m_flattened.clear();
    const int k = int(m_controlPoints.size());
    if (k < 4)
        return;
    const auto& q = m_controlPoints;
    const float h = 1.0f / kStepsPerSpan;
    const float h2 = 1.0f / (kStepsPerSpan * kStepsPerSpan);
    const float h3 = h2 / kStepsPerSpan;
    // k control points make k - 3 spans. Four nodes of an open curve give 8 control points, 5
    // spans and 5 * 15 + 1 = 76 samples.
    m_flattened.reserve(size_t(k - 3) * kStepsPerSpan + 1);
    for (int i = 2; i <= k - 2; ++i) {
        const QPointF q0 = q[i - 2], q1 = q[i - 1], q2 = q[i], q3 = q[i + 1];
        const QPointF a = (-q0 + 3 * q1 - 3 * q2 + q3) / 6;
        const QPointF b = (3 * q0 - 6 * q1 + 3 * q2) / 6;
        const QPointF c = (-3 * q0 + 3 * q2) / 6;
        QPointF p = (q0 + 4 * q1 + q2) / 6;
        // Forward differences: after this set-up each sample takes three additions instead of a
        // full cubic. They start afresh in each span, so rounding errors do not build up along the
        // curve.
        QPointF d1 = a * h3 + b * h2 + c * h;
        QPointF d2 = 6 * a * h3 + 2 * b * h2;
        const QPointF d3 = 6 * a * h3;
        for (int s = 0; s < kStepsPerSpan; ++s) {
            m_flattened.push_back(p);
            p += d1;
            d1 += d2;
            d2 += d3;
        }
    }
    // Each span stores its start but not its end, so the end of the last one is added here.
    m_flattened.push_back((q[k - 3] + 4 * q[k - 2] + q[k - 1]) / 6);
    for (size_t i = 1; i < m_flattened.size(); ++i) {
        const QPointF d = m_flattened[i] - m_flattened[i - 1];
        m_lengths.push_back(float(std::hypot(d.x(), d.y())));
    }
    m_lengthsValid = 1;
}

void CBSpline::AddToPath(PathBuilder& path, const QRectF& target)
{
    if (!m_lengthsValid)
        RecalcLengths();
    if (m_flattened.empty())
        return;
    if (m_ownerKind == 10)
        path.StartFigure();
    std::vector<QPointF> mapped;
    mapped.reserve(m_flattened.size());
    for (const QPointF& p : m_flattened)
        mapped.push_back(MapPoint(p, target));
    path.AddLines(mapped);
}

QPointF CBSpline::PointAt(float distance, QPointF& normal)
{
    QPointF point;
    QLineF step;
    if (!WalkToDistance(m_flattened, distance, point, step))
        return QPointF(0, 0);
    const double dx = step.dx(), dy = step.dy();
    if (std::abs(dy) < 1e-7) {
        normal = QPointF(0, dx > 0 ? 1 : -1);
    } else {
        const double l = std::hypot(dx, dy);
        // The step turned by a quarter and scaled to length 1: (3, 4) gives (-0.8, 0.6).
        normal = QPointF(-dy / l, dx / l);
        if (m_side == 2)
            normal = -normal;
    }
    return point;
}

int CBSpline::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                               std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (m_nodes.empty() || !m_handleEnabled)
        return 0;
    const QPointF from = MapPoint(m_dragFrom, target), to = MapPoint(m_dragTo, target);
    // Handles are added in node order, and that index is the node number ApplyAdjust and
    // AddAdjustedPath take.
    for (const QPointF& p : m_nodes) {
        handles.push_back(MapPoint(p, target));
        rangeFrom.push_back(from);
        rangeTo.push_back(to);
    }
    return 1;
}

void CBSpline::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int node)
{
    if (node < 0 || size_t(node) >= m_nodes.size())
        return;
    m_nodes[node] = UnmapPoint(mouse, target);
    // Each control point depends on all the nodes, so the whole curve is solved again.
    BuildCurve();
    RecalcLengths();
}

std::vector<QPointF> CBSpline::mappedNodes(const QRectF& target) const
{
    std::vector<QPointF> out;
    out.reserve(m_nodes.size());
    for (const QPointF& p : m_nodes)
        out.push_back(MapPoint(p, target));
    return out;
}

void CBSpline::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int node)
{
    if (node < 0 || size_t(node) >= m_nodes.size())
        return;
    std::vector<QPointF> points = mappedNodes(target);
    points[node] = mouse;
    CBSpline preview(points, m_closed);
    preview.m_dragFrom = m_dragFrom;
    preview.m_dragTo = m_dragTo;
    preview.m_side = m_side;
    preview.m_ownerKind = m_ownerKind;
    preview.AddToPath(path, target);
}

QRectF CBSpline::ApplyTransform(const QTransform* matrix, const QRectF& target)
{
    std::vector<QPointF> points = mappedNodes(target);
    if (matrix) {
        for (QPointF& p : points)
            p = matrix->map(p);
    }
    const QRectF bounds = GetPointsBounds(points);
    m_designBox = target;
    m_nodes = std::move(points);
    BuildCurve();
    RecalcLengths();
    return bounds;
}

QRectF CBSpline::refit(std::vector<QPointF> points, const QTransform* matrix, const QRectF& target, const QRectF& extra)
{
    const double sW = target.width() < 0 ? -1 : 1;
    const double sH = target.height() < 0 ? -1 : 1;
    if (matrix) {
        for (QPointF& p : points)
            p = matrix->map(p);
    }
    QRectF bounds = GetPointsBounds(points);
    if (extra.width() > 1.1920929e-7 || extra.height() > 1.1920929e-7)
        bounds = bounds.united(extra);
    m_designBox = bounds;
    // Mirroring on one axis is now baked into the nodes, so the normal has to change sides. A
    // width of -200 and a height of 100 give -1 and swap the side; with both negative the product
    // is 1 and it stays.
    if (sW * sH < 0)
        m_side = m_side == 1 ? 2 : 1;
    m_nodes = std::move(points);
    BuildCurve();
    RecalcLengths();
    return bounds;
}

QRectF CBSpline::MoveNode(int node, const QTransform* matrix, const QRectF& target, QPointF newPoint,
                          const QRectF& extra)
{
    if (node < 0 || size_t(node) >= m_nodes.size())
        return target;
    std::vector<QPointF> points = mappedNodes(target);
    // Replaced before refit runs, so the matrix moves the new point along with the others.
    points[node] = newPoint;
    return refit(std::move(points), matrix, target, extra);
}

QRectF CBSpline::InsertNode(int node, const QTransform* matrix, QPointF newPoint, const QRectF& target,
                            const QRectF& extra)
{
    if (node < 0 || size_t(node) >= m_nodes.size())
        return target;
    if (size_t(node) + 1 == m_nodes.size())
        m_nodes.push_back(newPoint);
    else
        m_nodes.insert(m_nodes.begin() + node + 1, newPoint);
    // The new point is already among the nodes and is mapped with them, whereas MoveNode puts its
    // point in after the mapping.
    return refit(mappedNodes(target), matrix, target, extra);
}

QRectF CBSpline::DeleteNode(int node, const QRectF& target, const QRectF& extra)
{
    // Five nodes may lose one but four may not, because the constructor, and so Clone, builds a
    // curve only from four upwards.
    if (node < 0 || size_t(node) >= m_nodes.size() || m_nodes.size() < 5)
        return target;
    m_nodes.erase(m_nodes.begin() + node);
    return refit(mappedNodes(target), nullptr, target, extra);
}
