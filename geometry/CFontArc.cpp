/*
 * Holds a circular arc and draws it, measures it, finds points along it and lets it be dragged.
 * The angles are kept in radians, and an end angle below the start angle means that the arc passes
 * through zero; Sweep resolves this for drawing and length. ApplyAdjust and AddAdjustedPath share
 * adjusted, so the preview shows the same arc that the drop stores. A drop clears m_lengthsValid,
 * and the next GetPathLength measures again.
 */
#include "geometry/CFontArc.h"

#include "geometry/GeometryHelpers.h"
#include "platform/Archive.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CFontArc, CFontElement::kSchema, true)

CFontArc::CFontArc() : CFontElement(kArc) {}

CFontArc::CFontArc(int side, float cx, float cy, double radius, double startAngle, double endAngle)
    : CFontElement(kArc), m_cx(cx), m_cy(cy), m_radius(radius), m_startAngle(startAngle), m_endAngle(endAngle)
{
    m_side = side;
}

void CFontArc::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(m_cx);
    ar.WriteFloat(m_cy);
    ar.WriteDouble(m_radius);
    ar.WriteDouble(m_startAngle);
    ar.WriteDouble(m_endAngle);
    for (float w : m_weights)
        ar.WriteFloat(w);
}

void CFontArc::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_cx = ar.ReadFloat();
    m_cy = ar.ReadFloat();
    m_radius = ar.ReadDouble();
    m_startAngle = ar.ReadDouble();
    m_endAngle = ar.ReadDouble();
    // Relies on readBase having set m_loadedSchema. Records of other schemas leave the weights as
    // they are.
    if (m_loadedSchema == 6) {
        for (float& w : m_weights)
            w = ar.ReadFloat();
    }
}

void CFontArc::copyArcTo(CFontArc& copy) const
{
    copy.m_weights = m_weights;
    CopyBaseTo(copy);
}

std::unique_ptr<CFontElement> CFontArc::Clone() const
{
    auto copy = std::make_unique<CFontArc>(m_side, m_cx, m_cy, m_radius, m_startAngle, m_endAngle);
    copyArcTo(*copy);
    return copy;
}

double CFontArc::Sweep() const
{
    // With start 3π/2 and end π/2, the end counts as 5π/2 and the sweep is π.
    return (m_endAngle < m_startAngle ? m_endAngle + kTwoPi : m_endAngle) - m_startAngle;
}

void CFontArc::RecalcLengths()
{
    // The whole arc is one length entry, radius times sweep.
    m_lengths.assign(1, float(m_radius * Sweep()));
    m_lengthsValid = 1;
}

QPointF CFontArc::PointAt(float distance, QPointF& normal)
{
    // A circle of radius 0 (three collinear points) stays at its centre.
    const double c = m_radius > 0 ? distance / m_radius : 0.0;
    // Side 1 walks forward from the start angle, other sides walk back from the end. With radius
    // 2, angles 0 to π and distance 2, the angle is 1 for side 1 and π - 1 otherwise.
    const double a =
        m_side == 1 ? m_startAngle + c : (m_endAngle < m_startAngle ? m_endAngle + kTwoPi : m_endAngle) - c;
    const QPointF p(m_cx + m_radius * std::cos(a), m_cy + m_radius * std::sin(a));
    // Dividing by the radius makes the normal a unit vector, towards the centre for side 1 and
    // outwards otherwise. With radius 0 the caller's normal stays untouched.
    if (m_radius > 0) {
        const QPointF toCentre = (QPointF(m_cx, m_cy) - p) / m_radius;
        normal = m_side == 1 ? toCentre : -toCentre;
    }
    return p;
}

void CFontArc::AddToPath(PathBuilder& path, const QRectF& target)
{
    PathBuilder arc;
    if (m_ownerKind == 10)
        arc.StartFigure();
    const QRectF square(m_cx - m_radius, m_cy - m_radius, 2 * m_radius, 2 * m_radius);
    arc.AddArc(square, m_startAngle * 180 / kPi, Sweep() * 180 / kPi);
    // The arc is built in design units and mapped as a whole, so a target of other proportions
    // turns it into part of an ellipse.
    arc.Transform(CreateMapMatrix(target));
    path.AddPath(arc, false);
}

int CFontArc::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                               std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    double a;
    switch (m_anchor) {
    case 0:
        a = m_startAngle;
        break;
    case 1:
        a = m_endAngle;
        break;
    case 2:
        a = (m_startAngle + m_endAngle) / 2;
        break;
    default:
        return 0;
    }
    const QPointF p(m_cx + m_radius * std::cos(a), m_cy + m_radius * std::sin(a));
    handles.push_back(MapPoint(p, target));
    rangeFrom.push_back(MapPoint(m_dragFrom, target));
    rangeTo.push_back(MapPoint(m_dragTo, target));
    return 1;
}

CFontArc::Adjusted CFontArc::adjusted(const QRectF& target, QPointF mouse, QPointF start) const
{
    const QPointF m = UnmapPoint(mouse, target);
    const QPointF s = UnmapPoint(start, target);
    const QPointF c(m_cx, m_cy);
    const double dA =
        GetVectorAngle(m_cx, m_cy, float(m.x()), float(m.y())) - GetVectorAngle(m_cx, m_cy, float(s.x()), float(s.y()));
    // Only the change in distance from the centre counts, so pressing slightly beside the handle
    // does not make the radius jump.
    const double dR = std::hypot(m.x() - c.x(), m.y() - c.y()) - std::hypot(s.x() - c.x(), s.y() - c.y());
    return {WrapAngle(m_startAngle + m_weights[0] * dA), WrapAngle(m_endAngle + m_weights[2] * dA),
            m_radius + m_weights[4] * dR};
}

void CFontArc::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int)
{
    const Adjusted a = adjusted(target, mouse, start);
    m_startAngle = a.start;
    m_endAngle = a.end;
    m_radius = a.radius;
    m_lengthsValid = 0;
}

void CFontArc::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int)
{
    const Adjusted a = adjusted(target, mouse, start);
    CFontArc preview(m_side, m_cx, m_cy, a.radius, a.start, a.end);
    CopyPreviewFieldsTo(preview);
    preview.AddToPath(path, target);
}
