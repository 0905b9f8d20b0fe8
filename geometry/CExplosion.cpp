/*
 * Draws a burst from points that start as a copy of a built-in table and can then be dragged one
 * by one. The variant picks the table at construction and afterwards decides only how the points
 * are joined. droppedPoint judges a drag both for ApplyAdjust, which keeps the result, and for
 * AddAdjustedPath, which only draws it.
 */
#include "geometry/CExplosion.h"

#include "geometry/BurstTables.h"
#include "geometry/CFontBezier.h"
#include "platform/Archive.h"

VELMORA_IMPLEMENT_SERIAL(CExplosion, CFontElement::kSchema, true)

CExplosion::CExplosion() : CFontElement(kExplosion) {}

CExplosion::CExplosion(int variant) : CFontElement(kExplosion), m_variant(variant)
{
    // A variant without a table leaves the burst with no points.
    if (const BurstTable* table = GetBurstTable(variant)) {
        m_points = table->points;
        m_designBox = QRectF(QPointF(0, 0), table->box);
        m_dragFrom = QPointF(0, 0);
        m_dragTo = QPointF(table->box.width(), table->box.height());
    }
}

void CExplosion::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WritePointArray(m_points);
    ar.WriteI32(m_variant);
}

void CExplosion::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_points = ar.ReadPointArray();
    m_variant = ar.ReadI32();
}

std::unique_ptr<CFontElement> CExplosion::Clone() const
{
    // Not built from the variant, as that would bring back the table's points and lose the dragged
    // ones.
    auto copy = std::make_unique<CExplosion>();
    copy->m_variant = m_variant;
    copy->m_points = m_points;
    CopyBaseTo(*copy);
    return copy;
}

void CExplosion::addPoints(PathBuilder& path, const QRectF& target, const std::vector<QPointF>& points) const
{
    std::vector<QPointF> mapped;
    mapped.reserve(points.size() + 1);
    for (const QPointF& p : points)
        mapped.push_back(MapPoint(p, target));
    // A variant other than 1 to 3 adds nothing to the path.
    if (m_variant == 1 || m_variant == 2) {
        path.AddPolygon(mapped);
    } else if (m_variant == 3 && !mapped.empty()) {
        // Rounded bumps: a curve through every point, back to the first.
        mapped.push_back(mapped.front());
        CFontBezier::AddCurveThrough(path, mapped, m_ownerKind);
    }
}

void CExplosion::AddToPath(PathBuilder& path, const QRectF& target)
{
    addPoints(path, target, m_points);
}

int CExplosion::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                 std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (m_points.empty() || !m_handleEnabled)
        return 0;
    const QPointF from = MapPoint(m_dragFrom, target), to = MapPoint(m_dragTo, target);
    for (const QPointF& p : m_points)
        PushHandle(handles, rangeFrom, rangeTo, MapPoint(p, target), from, to);
    return 1;
}

bool CExplosion::droppedPoint(const QRectF& target, QPointF mouse, int node, QPointF& q) const
{
    if (node < 0 || size_t(node) >= m_points.size())
        return false;
    q = UnmapPoint(mouse, target);
    const QRectF& b = m_designBox;
    // The right and bottom edges count as outside: in variant 1's box, 13 wide, x = 12.9 is
    // accepted and x = 13 refused. q is filled in even for a refused point, so callers must go by
    // the result.
    return q.x() >= b.x() && q.x() < b.x() + b.width() && q.y() >= b.y() && q.y() < b.y() + b.height();
}

void CExplosion::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int node)
{
    QPointF q;
    if (droppedPoint(target, mouse, node, q))
        m_points[node] = q;
}

void CExplosion::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int node)
{
    // Checked here as well because droppedPoint answers false both for a bad index, where nothing
    // is drawn, and for a drop outside the box.
    if (node < 0 || size_t(node) >= m_points.size())
        return;
    // A drop outside the box changes nothing, so the preview shows the burst as it is.
    std::vector<QPointF> points = m_points;
    QPointF q;
    if (droppedPoint(target, mouse, node, q))
        points[node] = q;
    addPoints(path, target, points);
}
