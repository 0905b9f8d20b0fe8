/*
 * Keeps a chain of points in design units and draws, measures and drags it as straight segments.
 * RecalcLengths stores one length per segment, and PointAt uses them to find a position and its
 * normal. A drag is worked out in target units: the preview draws those points directly, while
 * applying it maps them back into the design box.
 */
#include "geometry/CFontPolyline.h"

#include "platform/Archive.h"

#include <QPainter>

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CFontPolyline, CFontElement::kSchema, true)

CFontPolyline::CFontPolyline() : CFontElement(kPolyline) {}

CFontPolyline::CFontPolyline(const std::vector<QPointF>& points)
    : CFontElement(kPolyline), m_points(points), m_weights(points.size(), QPointF(0, 0))
{
}

CFontPolyline::CFontPolyline(const std::vector<QPointF>& points, const std::vector<QPointF>& weights)
    : CFontElement(kPolyline), m_points(points), m_weights(weights)
{
    // Missing weights become zero, so those points stay put in a drag, and surplus ones are
    // dropped.
    m_weights.resize(m_points.size(), QPointF(0, 0));
}

void CFontPolyline::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WritePointArray(m_points);
    ar.WritePointArray(m_weights);
}

void CFontPolyline::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_points = ar.ReadPointArray();
    // The two arrays carry their own counts, so a record may hold fewer weights than points.
    // draggedPoints allows for that.
    m_weights = ar.ReadPointArray();
}

std::unique_ptr<CFontElement> CFontPolyline::Clone() const
{
    auto copy = std::make_unique<CFontPolyline>(m_points, m_weights);
    CopyBaseTo(*copy);
    copy->m_side = m_side;
    return copy;
}

void CFontPolyline::addLines(PathBuilder& path, const std::vector<QPointF>& targetPoints) const
{
    if (targetPoints.empty())
        return;
    // Other owner kinds continue the figure already open in the path.
    if (m_ownerKind == 10)
        path.StartFigure();
    for (size_t i = 1; i < targetPoints.size(); ++i)
        path.AddLine(targetPoints[i - 1], targetPoints[i]);
}

void CFontPolyline::AddToPath(PathBuilder& path, const QRectF& target)
{
    std::vector<QPointF> mapped;
    mapped.reserve(m_points.size());
    for (const QPointF& p : m_points)
        mapped.push_back(MapPoint(p, target));
    addLines(path, mapped);
}

void CFontPolyline::DrawGuides(QPainter& graphics, const QRectF& target, int)
{
    if (m_points.empty())
        return;
    graphics.setPen(GuidePen(125, 155, 0, true));
    for (size_t i = 1; i < m_points.size(); ++i)
        graphics.drawLine(MapPoint(m_points[i - 1], target), MapPoint(m_points[i], target));
}

void CFontPolyline::RecalcLengths()
{
    m_lengths.clear();
    // An empty chain is not marked as measured. A single point is, with no lengths at all.
    if (m_points.empty())
        return;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const float dx = float(m_points[i].x() - m_points[i - 1].x());
        const float dy = float(m_points[i].y() - m_points[i - 1].y());
        // Points (0,0), (3,4), (3,10) give the lengths 5 and 6, always one fewer than there are
        // points.
        m_lengths.push_back(std::sqrt(dx * dx + dy * dy));
    }
    m_lengthsValid = 1;
}

QPointF CFontPolyline::PointAt(float distance, QPointF& normal)
{
    QPointF point;
    QLineF step;
    // A cache that does not match the points (a damaged record) gives the origin.
    if (!WalkToDistance(m_points, distance, point, step))
        return QPointF(0, 0);
    const double dx = step.dx(), dy = step.dy();
    if (std::abs(dy) < 1e-7) {
        normal = QPointF(0, m_side == 1 ? -1 : 1);
    } else {
        const double l = std::sqrt(dx * dx + dy * dy);
        QPointF n(dy / l, -dx / l);
        // The normal points up (negative y) for side 1 and down for side 2, whichever way the
        // segment runs. A step of (3,4) gives (0.8,-0.6) for side 1 and (-0.8,0.6) for side 2. On
        // a vertical segment y is zero, so neither test applies and the direction of the segment
        // decides.
        if ((m_side == 1 && n.y() > 0) || (m_side == 2 && n.y() < 0))
            n = -n;
        normal = n;
    }
    return point;
}

int CFontPolyline::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                    std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    // The negative test has to come first, because the cast would turn -1 into a huge index.
    if (m_anchor < 0 || size_t(m_anchor) >= m_points.size())
        return 0;
    const double sx = target.width() > 0 ? 1 : -1;
    const double sy = target.height() > 0 ? 1 : -1;
    // The offset is in target units and isn't scaled, only mirrored with the target. The extra 6
    // units on a flipped target move the handle but not its range.
    const QPointF offset(sx * m_handleOffset.x(), sy * m_handleOffset.y());
    QPointF handle = MapPoint(m_points[m_anchor], target) + offset;
    if (sy < 0)
        handle.ry() -= 6;
    handles.push_back(handle);
    rangeFrom.push_back(MapPoint(m_dragFrom, target) + offset);
    rangeTo.push_back(MapPoint(m_dragTo, target) + offset);
    return 1;
}

std::vector<QPointF> CFontPolyline::draggedPoints(const QRectF& target, QPointF mouse, QPointF start) const
{
    const QPointF delta = mouse - start;
    std::vector<QPointF> out;
    out.reserve(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i) {
        // Each axis has its own weight: a drag of (10,-4) with weight (0.5,1) moves the point by
        // (5,-4).
        const QPointF w = i < m_weights.size() ? m_weights[i] : QPointF(0, 0);
        out.push_back(MapPoint(m_points[i], target) + QPointF(w.x() * delta.x(), w.y() * delta.y()));
    }
    return out;
}

void CFontPolyline::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int)
{
    if (m_points.empty())
        return;
    const std::vector<QPointF> moved = draggedPoints(target, mouse, start);
    // The moved points replace the old ones, so another call with the same start would add the
    // whole drag again.
    for (size_t i = 0; i < moved.size(); ++i)
        m_points[i] = UnmapPoint(moved[i], target);
    m_lengthsValid = 0;
}

void CFontPolyline::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int)
{
    addLines(path, draggedPoints(target, mouse, start));
}
