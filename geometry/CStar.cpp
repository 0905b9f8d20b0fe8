/*
 * Draws and edits a star by alternating vertices on an outer ellipse, which fills the design box,
 * and an inner one scaled by a ratio. AddToPath maps each vertex to the target as it is computed.
 * The handle shows the ratio as a distance from the left edge, and ratioFor inverts that distance
 * for ApplyAdjust and the temporary star in AddAdjustedPath.
 */
#include "geometry/CStar.h"

#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CStar, CFontElement::kSchema, true)

CStar::CStar() : CFontElement(kStar) {}

CStar::CStar(int pointCount, float innerRatio) : CFontElement(kStar), m_pointCount(pointCount), m_innerRatio(innerRatio)
{
}

void CStar::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteI32(m_pointCount);
    ar.WriteFloat(m_innerRatio);
}

void CStar::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_pointCount = ar.ReadI32();
    m_innerRatio = ar.ReadFloat();
}

std::unique_ptr<CFontElement> CStar::Clone() const
{
    auto copy = std::make_unique<CStar>(m_pointCount, m_innerRatio);
    CopyBaseTo(*copy);
    return copy;
}

void CStar::AddToPath(PathBuilder& path, const QRectF& target)
{
    const int n = m_pointCount;
    // Keeps n out of the divisions below when it is zero and bounds the vertex list, which holds 2
    // * n points.
    if (n < 1 || n > kMaxPoints)
        return;
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double cx = X + W / 2, cy = Y + H / 2;
    // Starting at -18 degrees puts one of five points straight up, since -18 + 4 * 72 = 270 and y
    // points down. Other counts start with a point at the right.
    double a = n == 5 ? -kPi / 10 : 0;
    std::vector<QPointF> v;
    v.reserve(2 * size_t(n));
    for (int k = 0; k < n; ++k) {
        v.push_back(MapPoint({cx + std::cos(a) * W / 2, cy + std::sin(a) * H / 2}, target));
        a += kPi / n;
        v.push_back(
            MapPoint({cx + std::cos(a) * m_innerRatio * W / 2, cy + std::sin(a) * m_innerRatio * H / 2}, target));
        a += kPi / n;
    }
    path.AddPolygon(v);
}

int CStar::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                            std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    // The inner radius measured from the left edge: ratio 0.4 and width 300 give 0.6 * 150 = 90,
    // which is 150 minus the inner 60. The shift of 8 is in target units and points into the
    // shape.
    const QPointF h =
        MapPoint({X + (1 - m_innerRatio) * W / 2, Y + H / 2}, target) + QPointF(8 * SignOf(target.width()), 0);
    return PushHandle(handles, rangeFrom, rangeTo, h, MapPoint({X, Y}, target), MapPoint({X + W / 2, Y}, target));
}

float CStar::ratioFor(const QRectF& target, QPointF mouse) const
{
    double d = SignOf(target.width()) * (mouse.x() - target.x());
    const double w = std::abs(target.width());
    // Beyond the outer edge, or with almost no width to divide by, the inner radius equals the
    // outer one.
    if (d < 0 || w < 1e-6)
        return 1;
    // Stops just short of the centre, so the ratio does not fall below 1 - 2 * 0.49 = 0.02.
    d = std::min(d, 0.49 * w);
    return float(1 - 2 * d / w);
}

void CStar::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int)
{
    m_innerRatio = ratioFor(target, mouse);
}

void CStar::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int)
{
    CStar preview(m_pointCount, ratioFor(target, mouse));
    CopyPreviewFieldsTo(preview);
    preview.AddToPath(path, target);
}
