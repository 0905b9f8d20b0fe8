/*
 * Draws and edits a box whose corners are cut, notched or scooped by one shared inset, held in
 * design-box units. AddToPath builds the outline in design coordinates and maps it to the target,
 * while insetFor goes the other way, from a mouse position to an inset. ApplyAdjust stores that
 * inset; AddAdjustedPath hands it to a temporary element, so a drag preview leaves this one
 * unchanged.
 */
#include "geometry/COctagon.h"

#include "platform/Archive.h"

#include <algorithm>
#include <cmath>

VELMORA_IMPLEMENT_SERIAL(COctagon, CFontElement::kSchema, true)

COctagon::COctagon() : CFontElement(kOctagon) {}

COctagon::COctagon(float inset) : CFontElement(kOctagon), m_inset(inset) {}

void COctagon::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(m_inset);
    ar.WriteI32(m_variant);
}

// Must read in the order WriteOwnRecord writes, inset before variant.
void COctagon::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_inset = ar.ReadFloat();
    m_variant = ar.ReadI32();
}

std::unique_ptr<CFontElement> COctagon::Clone() const
{
    auto copy = std::make_unique<COctagon>(m_inset);
    copy->m_variant = m_variant;
    CopyBaseTo(*copy);
    // Set after CopyBaseTo, so the clone ends with owner kind 10 whatever the base copy wrote.
    copy->m_ownerKind = 10;
    return copy;
}

void COctagon::AddToPath(PathBuilder& path, const QRectF& target)
{
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double aw = std::abs(target.width()), ah = std::abs(target.height());
    double kx = 0, ky = 0;
    // An empty target keeps the stored inset and draws the plain box.
    if (aw > 0 && ah > 0) {
        // Half the target's shorter side, in design units along the width. A 300 x 300 design box
        // and a 600 x 200 target give 300 * 200 / 600 / 2 = 50, which maps to 100 target units; ky
        // is then 50 * 600 / 200 = 150, also 100 target units. Both legs of a corner thus come out
        // equal when the design box is square.
        const double largest = W * std::min(aw, ah) / aw / 2;
        if (m_inset > largest)
            m_inset = float(largest);
        kx = m_inset;
        ky = kx * aw / ah;
    }
    PathBuilder local;
    switch (m_variant) {
    case kEightSided:
        local.AddPolygon({{X + kx, Y},
                          {X + W - kx, Y},
                          {X + W, Y + ky},
                          {X + W, Y + H - ky},
                          {X + W - kx, Y + H},
                          {X + kx, Y + H},
                          {X, Y + H - ky},
                          {X, Y + ky}});
        break;
    case kCross:
        local.AddPolygon({{X + kx, Y},
                          {X + W - kx, Y},
                          {X + W - kx, Y + ky},
                          {X + W, Y + ky},
                          {X + W, Y + H - ky},
                          {X + W - kx, Y + H - ky},
                          {X + W - kx, Y + H},
                          {X + kx, Y + H},
                          {X + kx, Y + H - ky},
                          {X, Y + H - ky},
                          {X, Y + ky},
                          {X + kx, Y + ky}});
        break;
    case kScooped:
        local.AddLine({X + kx, Y}, {X + W - kx, Y});
        // The scoops are quarter ellipses centred on the box corners; the negative sweep bends
        // them into the shape and ends where the next line starts.
        local.AddArc(QRectF(X + W - kx, Y - ky, 2 * kx, 2 * ky), 180, -90);
        local.AddLine({X + W, Y + ky}, {X + W, Y + H - ky});
        local.AddArc(QRectF(X + W - kx, Y + H - ky, 2 * kx, 2 * ky), 270, -90);
        local.AddLine({X + W - kx, Y + H}, {X + kx, Y + H});
        local.AddArc(QRectF(X - kx, Y + H - ky, 2 * kx, 2 * ky), 0, -90);
        local.AddLine({X, Y + H - ky}, {X, Y + ky});
        local.AddArc(QRectF(X - kx, Y - ky, 2 * kx, 2 * ky), 90, -90);
        break;
    default:
        return;
    }
    local.Transform(CreateMapMatrix(target));
    path.AddPath(local, false);
}

int COctagon::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                               std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    return PushTopEdgeHandle(handles, rangeFrom, rangeTo, target, m_inset, 0.5);
}

float COctagon::insetFor(const QRectF& target, QPointF mouse) const
{
    // In a mirrored target x() is the right edge: with x 100 and width -200, a mouse at 60 gives
    // -1 * (60 - 100) = 40 inward.
    const double d = SignOf(target.width()) * (mouse.x() - target.x());
    const double limit = std::min(std::abs(target.width()), std::abs(target.height())) / 2;
    return float(DesignLength(d, limit, target.width(), m_designBox.width()));
}

void COctagon::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int)
{
    m_inset = insetFor(target, mouse);
}

void COctagon::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int)
{
    COctagon preview(insetFor(target, mouse));
    // The constructor leaves the variant at kEightSided, so without this a cross would preview as
    // an octagon.
    preview.m_variant = m_variant;
    CopyPreviewFieldsTo(preview);
    preview.AddToPath(path, target);
}
