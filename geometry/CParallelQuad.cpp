/*
 * Draws and edits four-cornered outlines that differ by variant but share one offset in design-box
 * units. AddToPath turns variant and offset into vertices and maps them to the target; offsetFor
 * derives the offset from a mouse position. ApplyAdjust keeps that result, while AddAdjustedPath
 * draws it through a temporary copy. The drawing code applies the stored offset as it is, so the
 * limit on a drag is set in offsetFor.
 */
#include "geometry/CParallelQuad.h"

#include "platform/Archive.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CParallelQuad, CFontElement::kSchema, true)

CParallelQuad::CParallelQuad() : CFontElement(kParallelQuad) {}

CParallelQuad::CParallelQuad(float offset) : CFontElement(kParallelQuad), m_offset(offset) {}

void CParallelQuad::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(m_offset);
    ar.WriteI32(m_variant);
}

void CParallelQuad::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_offset = ar.ReadFloat();
    m_variant = ar.ReadI32();
}

std::unique_ptr<CFontElement> CParallelQuad::Clone() const
{
    auto copy = std::make_unique<CParallelQuad>(m_offset);
    copy->m_variant = m_variant;
    CopyBaseTo(*copy);
    // Has to follow CopyBaseTo, so that 10 is the owner kind the clone keeps.
    copy->m_ownerKind = 10;
    return copy;
}

void CParallelQuad::AddToPath(PathBuilder& path, const QRectF& target)
{
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double o = m_offset;
    std::vector<QPointF> v;
    switch (m_variant) {
    case kParallelogram:
        // With a 300 x 300 design box and offset 60 the corners are (60, 0), (300, 0), (240, 300)
        // and (0, 300).
        v = {{X + o, Y}, {X + W, Y}, {X + W - o, Y + H}, {X, Y + H}};
        break;
    case kShortTop:
        v = {{X + o, Y}, {X + W - o, Y}, {X + W, Y + H}, {X, Y + H}};
        break;
    case kShortBottom:
        v = {{X, Y}, {X + W, Y}, {X + W - o, Y + H}, {X + o, Y + H}};
        break;
    case kDiamond:
        // Here the offset is vertical: it pulls the top and bottom vertices towards the centre,
        // and at 0 they touch the box edges.
        v = {{X + W / 2, Y + o}, {X + W, Y + H / 2}, {X + W / 2, Y + H - o}, {X, Y + H / 2}};
        break;
    default:
        return;
    }
    // Four joined lines back to the first vertex, left open as the old shape was.
    v.push_back(v.front());
    PathBuilder local;
    local.AddLines(v);
    local.Transform(CreateMapMatrix(target));
    path.AddPath(local, false);
}

int CParallelQuad::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                    std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double o = m_offset;
    const bool flipped = target.height() < 0;
    switch (m_variant) {
    case kParallelogram:
        // The last argument, 1 here and 0.5 in the default case, is the same share of the width
        // that offsetFor uses as its limit.
        return PushTopEdgeHandle(handles, rangeFrom, rangeTo, target, o, 1);
    case kShortBottom:
        // The shift is added after mapping, so it stays 8 or 14 target units at any scale; its
        // sign follows the flip to keep the handle outside the bottom edge.
        return PushHandle(handles, rangeFrom, rangeTo, MapPoint({X + o, Y + H}, target) + QPointF(0, flipped ? -14 : 8),
                          MapPoint({X, Y}, target), MapPoint({X + W / 2, Y}, target));
    case kDiamond:
        return PushHandle(handles, rangeFrom, rangeTo,
                          MapPoint({X + W / 2, Y + H - o}, target) + QPointF(14, flipped ? -14 : 8),
                          MapPoint({X + W / 2, Y + H / 2}, target), MapPoint({X + W / 2, Y + H}, target));
    default:
        return PushTopEdgeHandle(handles, rangeFrom, rangeTo, target, o, 0.5);
    }
}

float CParallelQuad::offsetFor(const QRectF& target, QPointF mouse) const
{
    if (m_variant == kDiamond) {
        // Measured from the bottom edge upwards. For y 0 and height 200 a mouse at 170 gives 30;
        // for the flipped y 200 and height -200 a mouse at 30 gives -1 * (0 - 30) = 30 as well.
        const double d = SignOf(target.height()) * ((target.y() + target.height()) - mouse.y());
        return float(DesignLength(d, std::abs(target.height()) / 2, target.height(), m_designBox.height()));
    }
    const double d = SignOf(target.width()) * (mouse.x() - target.x());
    // A trapezoid moves both ends of its short side, so they meet at half the width; a
    // parallelogram can slant across the whole width.
    const double limit = m_variant == kParallelogram ? std::abs(target.width()) : std::abs(target.width()) / 2;
    return float(DesignLength(d, limit, target.width(), m_designBox.width()));
}

void CParallelQuad::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int)
{
    m_offset = offsetFor(target, mouse);
}

void CParallelQuad::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int)
{
    CParallelQuad preview(offsetFor(target, mouse));
    preview.m_variant = m_variant;
    CopyPreviewFieldsTo(preview);
    preview.AddToPath(path, target);
}
