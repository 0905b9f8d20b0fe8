/*
 * Draws and edits a box whose corners are quarter arcs of one radius, held in design-box units
 * along the width. AddToPath lowers the radius if the target is too small for it, builds the
 * closed outline in design coordinates and maps it. radiusFor turns a mouse position into a
 * radius, which ApplyAdjust stores and AddAdjustedPath draws on a temporary element.
 */
#include "geometry/CRoundRectangle.h"

#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CRoundRectangle, CFontElement::kSchema, true)

CRoundRectangle::CRoundRectangle() : CFontElement(kRoundRectangle) {}

CRoundRectangle::CRoundRectangle(float radius) : CFontElement(kRoundRectangle), m_radius(radius) {}

void CRoundRectangle::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(m_radius);
}

void CRoundRectangle::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_radius = ar.ReadFloat();
}

std::unique_ptr<CFontElement> CRoundRectangle::Clone() const
{
    auto copy = std::make_unique<CRoundRectangle>(m_radius);
    CopyBaseTo(*copy);
    // Comes after CopyBaseTo so that the base copy cannot replace the 10.
    copy->m_ownerKind = 10;
    return copy;
}

void CRoundRectangle::AddToPath(PathBuilder& path, const QRectF& target)
{
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double aw = std::abs(target.width()), ah = std::abs(target.height());
    double r = 0;
    // An empty target keeps the stored radius and draws the plain box.
    if (aw > 0 && ah > 0) {
        // The radius that maps to half the target's shorter side: width 300 and a 400 x 200 target
        // give 300 * 200 / 400 / 2 = 75, or 100 target units.
        const double largest = W * std::min(aw, ah) / aw / 2;
        if (m_radius > largest)
            m_radius = float(largest);
        r = m_radius;
    }
    const double dx = 2 * r;
    // Arc boxes are sized to look circular after an uneven mapping. With radius 75, a 300 x 300
    // design box and a 400 x 200 target, dx is 150 and dy is 300, and both map to 200. The height
    // check avoids a division by zero.
    const double dy = ah > 0 ? 2 * r * aw / ah : 0;

    PathBuilder local;
    // The outline runs from the left end of the top-left arc along the top, right, bottom and left
    // sides, each piece starting where the last one ended.
    local.AddArc(QRectF(X, Y, dx, dy), 180, 90);
    local.AddLine({X + r, Y}, {X + W - r, Y});
    local.AddArc(QRectF(X + W - dx, Y, dx, dy), 270, 90);
    local.AddLine({X + W, Y + dy / 2}, {X + W, Y + H - dy / 2});
    local.AddArc(QRectF(X + W - dx, Y + H - dy, dx, dy), 0, 90);
    local.AddLine({X + W - r, Y + H}, {X + r, Y + H});
    local.AddArc(QRectF(X, Y + H - dy, dx, dy), 90, 90);
    local.AddLine({X, Y + H - dy / 2}, {X, Y + dy / 2});
    local.CloseFigure();
    local.Transform(CreateMapMatrix(target));
    path.AddPath(local, false);
}

int CRoundRectangle::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                      std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    // The 8 or -14 is added in target units, keeping the handle just outside the bottom edge even
    // when the target is flipped.
    const QPointF h = MapPoint({X + m_radius, Y + H}, target) + QPointF(0, target.height() < 0 ? -14 : 8);
    return PushHandle(handles, rangeFrom, rangeTo, h, MapPoint({X, Y + H / 2}, target),
                      MapPoint({X + W / 2, Y + H}, target));
}

float CRoundRectangle::radiusFor(const QRectF& target, QPointF mouse) const
{
    double d = SignOf(target.width()) * (mouse.x() - target.x());
    const double m = std::min(std::abs(target.width()), std::abs(target.height()));
    // A mouse outside the left edge, or the right edge of a mirrored target, means square corners.
    if (d < 1e-6)
        d = 0;
    // A target with almost no width or height gives radius 0 before any conversion is tried.
    if (m < 1e-6)
        return 0;
    return float(DesignLength(d, m / 2, target.width(), m_designBox.width()));
}

void CRoundRectangle::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int)
{
    m_radius = radiusFor(target, mouse);
}

void CRoundRectangle::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int)
{
    // The limiting in AddToPath writes to the radius, so it must act on this temporary and not on
    // the element being dragged.
    CRoundRectangle preview(radiusFor(target, mouse));
    CopyPreviewFieldsTo(preview);
    preview.AddToPath(path, target);
}
