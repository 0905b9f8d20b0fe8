/*
 * Draws a burst by mapping a fixed table's points from the table's own box into the target and
 * adding them as one polygon.
 */
#include "geometry/CExplosionOne.h"

#include "geometry/BurstTables.h"

VELMORA_IMPLEMENT_SERIAL(CExplosionOne, CFontElement::kSchema, true)

CExplosionOne::CExplosionOne() : CFontElement(kExplosionOne) {}

std::unique_ptr<CFontElement> CExplosionOne::Clone() const
{
    auto copy = std::make_unique<CExplosionOne>();
    CopyBaseTo(*copy);
    return copy;
}

void CExplosionOne::AddFixedBurst(CFontElement& outline, int variant, PathBuilder& path, const QRectF& target)
{
    const BurstTable* table = GetBurstTable(variant);
    // This must come before the loop: MapPoint scales from m_designBox, so another box would
    // misplace the points.
    outline.m_designBox = QRectF(QPointF(0, 0), table->box);
    std::vector<QPointF> mapped;
    mapped.reserve(table->points.size());
    for (const QPointF& p : table->points)
        mapped.push_back(outline.MapPoint(p, target));
    path.AddPolygon(mapped);
}

void CExplosionOne::AddToPath(PathBuilder& path, const QRectF& target)
{
    AddFixedBurst(*this, 1, path, target);
}
