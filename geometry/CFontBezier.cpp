/*
 * Keeps a chain of quadratic curves as two point lists: the defining points, which the user drags,
 * and the path points derived from them, which drawing and measuring read. Each change of the
 * defining points must therefore be followed by PathPointsFor. RecalcLengths flattens the path
 * points into short straight steps, filling m_flattened and m_lengths together, and PointAt walks
 * those steps. Saved records hold both point lists and the weights, but not the flattened points.
 */
#include "geometry/CFontBezier.h"

#include "platform/Archive.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CFontBezier, CFontElement::kSchema, true)

namespace {
constexpr int kStepsPerSegment = 50;

// The cubic control points of the quadratic segment (s, c, e).
void cubicControls(QPointF s, QPointF c, QPointF e, QPointF& c1, QPointF& c2)
{
    // A quadratic curve equals a cubic whose controls lie two thirds of the way from each end to
    // the quadratic control. For (0,0), (3,6), (6,0) they are (2,4) and (4,4).
    c1 = s + 2.0 / 3.0 * (c - s);
    c2 = e + 2.0 / 3.0 * (c - e);
}
} // namespace

CFontBezier::CFontBezier() : CFontElement(kBezier) {}

CFontBezier::CFontBezier(const std::vector<QPointF>& definingPoints, const std::vector<QPointF>& weights)
    : CFontElement(kBezier), m_definingPoints(definingPoints), m_weights(weights)
{
    // Pads with zero weights or cuts the surplus, giving each defining point one weight. A point
    // with zero weight stays put in a joint drag.
    m_weights.resize(m_definingPoints.size(), QPointF(0, 0));
    m_pathPoints = PathPointsFor(m_definingPoints);
}

std::vector<QPointF> CFontBezier::PathPointsFor(const std::vector<QPointF>& d)
{
    std::vector<QPointF> p(d.size());
    for (size_t i = 0; i < d.size(); ++i) {
        // The last point is copied even at an odd index, since it has no successor to read.
        // addSegments then leaves it out, as it completes no segment.
        if (i % 2 == 0 || i + 1 == d.size())
            p[i] = d[i];
        else
            p[i] = 2.0 * d[i] - 0.5 * d[i - 1] - 0.5 * d[i + 1];
    }
    return p;
}

void CFontBezier::AddCurveThrough(PathBuilder& path, const std::vector<QPointF>& definingPoints, int ownerKind)
{
    addSegments(path, PathPointsFor(definingPoints), ownerKind);
}

void CFontBezier::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WritePointArray(m_pathPoints);
    ar.WritePointArray(m_definingPoints);
    ar.WritePointArray(m_weights);
}

void CFontBezier::ReadOwnRecord(platform::ArchiveReader& ar)
{
    // Drops steps that belong to the previous points; RecalcLengths builds them anew. The three
    // arrays must be read in the order WriteOwnRecord writes them.
    m_flattened.clear();
    m_pathPoints = ar.ReadPointArray();
    m_definingPoints = ar.ReadPointArray();
    m_weights = ar.ReadPointArray();
}

std::unique_ptr<CFontElement> CFontBezier::Clone() const
{
    auto copy = std::make_unique<CFontBezier>(m_definingPoints, m_weights);
    CopyBaseTo(*copy);
    // CopyBaseTo does not carry the side over.
    copy->m_side = m_side;
    return copy;
}

void CFontBezier::addSegments(PathBuilder& path, const std::vector<QPointF>& p, int ownerKind)
{
    if (p.empty())
        return;
    if (ownerKind == 10 || ownerKind == 15)
        path.StartFigure();
    // Neighbouring segments share an end point, so n segments need 2n + 1 points. Five points give
    // two segments; one or two points give none.
    for (size_t k = 0; 2 * k + 2 < p.size(); ++k) {
        QPointF c1, c2;
        cubicControls(p[2 * k], p[2 * k + 1], p[2 * k + 2], c1, c2);
        path.AddBezier(p[2 * k], c1, c2, p[2 * k + 2]);
    }
}

void CFontBezier::AddToPath(PathBuilder& path, const QRectF& target)
{
    std::vector<QPointF> mapped;
    mapped.reserve(m_pathPoints.size());
    for (const QPointF& p : m_pathPoints)
        mapped.push_back(MapPoint(p, target));
    addSegments(path, mapped, m_ownerKind);
}

void CFontBezier::DrawGuides(QPainter& graphics, const QRectF& target, int)
{
    if (m_pathPoints.empty())
        return;
    graphics.setPen(GuidePen(125, 155, 0, true));
    for (size_t k = 0; 2 * k + 2 < m_pathPoints.size(); ++k) {
        const QPointF s = MapPoint(m_pathPoints[2 * k], target);
        const QPointF c = MapPoint(m_pathPoints[2 * k + 1], target);
        const QPointF e = MapPoint(m_pathPoints[2 * k + 2], target);
        QPointF c1, c2;
        cubicControls(s, c, e, c1, c2);
        QPainterPath segment(s);
        segment.cubicTo(c1, c2, e);
        graphics.drawPath(segment);
    }
}

void CFontBezier::FlattenSegment(QPointF start, QPointF control, QPointF end)
{
    // Only the first segment adds its start; later ones continue from the last point. This keeps
    // m_flattened one entry longer than m_lengths, so m_lengths[i] is the step from point i to i +
    // 1, as WalkToDistance expects.
    if (m_flattened.empty())
        m_flattened.push_back(start);
    const float sx = float(start.x()), sy = float(start.y());
    const float cx = float(control.x()), cy = float(control.y());
    const float ex = float(end.x()), ey = float(end.y());
    for (int i = 1; i <= kStepsPerSegment; ++i) {
        const float t = float(i) / kStepsPerSegment;
        const float a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
        const QPointF point(a * sx + b * cx + c * ex, a * sy + b * cy + c * ey);
        const QPointF prev = m_flattened.back();
        const float dx = float(point.x() - prev.x()), dy = float(point.y() - prev.y());
        m_lengths.push_back(std::sqrt(dx * dx + dy * dy));
        m_flattened.push_back(point);
    }
}

void CFontBezier::RecalcLengths()
{
    m_lengths.clear();
    m_flattened.clear();
    // Returns without setting m_lengthsValid, so an empty curve has length 0 and is tried again on
    // the next request.
    if (m_pathPoints.empty())
        return;
    for (size_t k = 0; 2 * k + 2 < m_pathPoints.size(); ++k)
        FlattenSegment(m_pathPoints[2 * k], m_pathPoints[2 * k + 1], m_pathPoints[2 * k + 2]);
    m_lengthsValid = 1;
}

QPointF CFontBezier::PointAt(float distance, QPointF& normal)
{
    QPointF point;
    QLineF step;
    // Uses the steps as they stand, so RecalcLengths must have run since the last change, for
    // instance through GetPathLength. On failure the normal is left untouched.
    if (!WalkToDistance(m_flattened, distance, point, step))
        return QPointF(0, 0);
    const double dx = step.dx(), dy = step.dy();
    // Handles level steps apart, which also keeps a step of zero length from dividing by zero.
    // Others get the step turned a quarter and scaled to length 1: (3,4) becomes (-0.8, 0.6).
    if (std::abs(dy) < 1e-7) {
        normal = QPointF(0, dx > 0 ? 1 : -1);
    } else {
        const double l = std::sqrt(dx * dx + dy * dy);
        normal = QPointF(-dy / l, dx / l);
    }
    return point;
}

int CFontBezier::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                  std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    const QPointF from = MapPoint(m_dragFrom, target);
    const QPointF to = MapPoint(m_dragTo, target);
    // In joint mode a single handle, at the m_anchor point, moves all points by their weights.
    // Otherwise each defining point has its own handle.
    if (m_jointAdjust == 1) {
        if (m_anchor < 0 || size_t(m_anchor) >= m_definingPoints.size())
            return 0;
        handles.push_back(MapPoint(m_definingPoints[m_anchor], target));
        rangeFrom.push_back(from);
        rangeTo.push_back(to);
        return 1;
    }
    for (const QPointF& d : m_definingPoints) {
        handles.push_back(MapPoint(d, target));
        rangeFrom.push_back(from);
        rangeTo.push_back(to);
    }
    // The result is 1 however many handles were added.
    return 1;
}

std::vector<QPointF> CFontBezier::draggedPoints(const QRectF& target, QPointF mouse, QPointF start, int node) const
{
    std::vector<QPointF> out;
    out.reserve(m_definingPoints.size());
    const QPointF delta = mouse - start;
    for (size_t i = 0; i < m_definingPoints.size(); ++i) {
        QPointF q = MapPoint(m_definingPoints[i], target);
        if (m_jointAdjust == 1) {
            // A weight list from a record may be shorter than the point list; missing entries
            // count as zero. The weights scale x and y apart: (0.5, 0) turns a drag of (10,4) into
            // (5,0).
            const QPointF w = i < m_weights.size() ? m_weights[i] : QPointF(0, 0);
            q += QPointF(w.x() * delta.x(), w.y() * delta.y());
        } else if (int(i) == node) {
            q = mouse;
        }
        out.push_back(q);
    }
    return out;
}

void CFontBezier::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node)
{
    if (m_definingPoints.empty())
        return;
    if (m_jointAdjust == 1) {
        const std::vector<QPointF> moved = draggedPoints(target, mouse, start, node);
        for (size_t i = 0; i < moved.size(); ++i)
            m_definingPoints[i] = UnmapPoint(moved[i], target);
    } else if (node >= 0 && size_t(node) < m_definingPoints.size()) {
        // Only the dragged point is written, so the others do not pick up rounding from being
        // mapped there and back. An index out of range changes no point.
        m_definingPoints[node] = UnmapPoint(mouse, target);
    }
    m_pathPoints = PathPointsFor(m_definingPoints);
    m_lengthsValid = 0;
}

void CFontBezier::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node)
{
    // The dragged points are already in target units, so the path points are derived without
    // mapping. This gives the same curve as deriving first, because mapping only scales and
    // shifts.
    addSegments(path, PathPointsFor(draggedPoints(target, mouse, start, node)), m_ownerKind);
}
