/*
 * Builds a hexagon from its design box and a single inset, the distance of the top and bottom
 * corners from the box's sides. Dragging the handle turns the mouse position into a new inset,
 * which is either stored or drawn through a temporary preview.
 */
#include "geometry/CHexagon.h"

#include "platform/Archive.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CHexagon, CFontElement::kSchema, true)

CHexagon::CHexagon() : CFontElement(kHexagon) {}

CHexagon::CHexagon(float inset) : CFontElement(kHexagon), m_inset(inset) {}

void CHexagon::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(m_inset);
}

void CHexagon::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_inset = ar.ReadFloat();
}

std::unique_ptr<CFontElement> CHexagon::Clone() const
{
    auto copy = std::make_unique<CHexagon>(m_inset);
    CopyBaseTo(*copy);
    copy->m_ownerKind = 10;
    return copy;
}

void CHexagon::AddToPath(PathBuilder& path, const QRectF& target)
{
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double i = m_inset;
    // A box of 100 x 80 at the origin with inset 25 gives (25,0), (75,0), (100,40), (75,80),
    // (25,80), (0,40).
    std::vector<QPointF> v = {{X + i, Y},         {X + W - i, Y}, {X + W, Y + H / 2},
                              {X + W - i, Y + H}, {X + i, Y + H}, {X, Y + H / 2}};
    for (QPointF& p : v)
        p = MapPoint(p, target);
    path.AddPolygon(v);
}

int CHexagon::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                               std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    // The range ends at half the width, the same limit that insetFor applies.
    return PushTopEdgeHandle(handles, rangeFrom, rangeTo, target, m_inset, 0.5);
}

float CHexagon::insetFor(const QRectF& target, QPointF mouse) const
{
    // On a mirrored target x is the right edge, so the sign makes the distance count inwards. With
    // x 200, width -100 and the mouse at 170, d is 30, and a design box 200 wide makes the inset
    // 60.
    const double d = SignOf(target.width()) * (mouse.x() - target.x());
    return float(DesignLength(d, std::abs(target.width()) / 2, target.width(), m_designBox.width()));
}

void CHexagon::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int)
{
    m_inset = insetFor(target, mouse);
}

void CHexagon::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int)
{
    CHexagon preview(insetFor(target, mouse));
    CopyPreviewFieldsTo(preview);
    preview.AddToPath(path, target);
}
