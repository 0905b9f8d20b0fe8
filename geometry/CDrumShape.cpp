/*
 * Draws a closed cushion outline governed by three insets. DerivedPoints works the outline points
 * out of the insets and the design box each time it is asked, so no point list has to be kept in
 * step. Dragging goes through insetsFor, which turns a mouse position into insets; ApplyAdjust
 * stores them, while AddAdjustedPath draws them with a temporary shape and leaves this one as it
 * was.
 */
#include "geometry/CDrumShape.h"

#include "geometry/CFontBezier.h"
#include "platform/Archive.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CDrumShape, CFontElement::kSchema, true)

CDrumShape::CDrumShape() : CFontElement(kDrumShape)
{
    m_designBox = QRectF(0, 0, 300, 300);
}

CDrumShape::CDrumShape(float cornerInset, float sideInset, float endInset)
    : CFontElement(kDrumShape), m_cornerInset(cornerInset), m_sideInset(sideInset), m_endInset(endInset)
{
    m_designBox = QRectF(0, 0, 300, 300);
}

void CDrumShape::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(m_cornerInset);
    ar.WriteFloat(m_sideInset);
    ar.WriteFloat(m_endInset);
}

void CDrumShape::ReadOwnRecord(platform::ArchiveReader& ar)
{
    m_cornerInset = ar.ReadFloat();
    // Records before schema 5 hold only the corner inset. Reading on would take bytes that belong
    // to whatever follows.
    if (m_loadedSchema < 5) {
        m_sideInset = m_endInset = 0;
        return;
    }
    m_sideInset = ar.ReadFloat();
    m_endInset = ar.ReadFloat();
}

std::unique_ptr<CFontElement> CDrumShape::Clone() const
{
    auto copy = std::make_unique<CDrumShape>(m_cornerInset, m_sideInset, m_endInset);
    CopyBaseTo(*copy);
    return copy;
}

std::array<QPointF, 8> CDrumShape::DerivedPoints() const
{
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double a = m_cornerInset, b = m_sideInset, c = m_endInset;
    // Goes round from the upper left corner, with corners at even indexes and side middles at odd
    // ones. In the default 300 by 300 box with a = 30 the first three points are (30, 30), (150,
    // 0) and (270, 30).
    return {QPointF(X + a, Y + a),         QPointF(X + W / 2, Y + c),     QPointF(X + W - a, Y + a),
            QPointF(X + W - b, Y + H / 2), QPointF(X + W - a, Y + H - a), QPointF(X + W / 2, Y + H - c),
            QPointF(X + a, Y + H - a),     QPointF(X + b, Y + H / 2)};
}

void CDrumShape::AddToPath(PathBuilder& path, const QRectF& target)
{
    std::vector<QPointF> mapped;
    mapped.reserve(9);
    for (const QPointF& p : DerivedPoints())
        mapped.push_back(MapPoint(p, target));
    // The first point comes again as the ninth, so that the curve ends where it began.
    mapped.push_back(mapped.front());
    CFontBezier::AddCurveThrough(path, mapped, m_ownerKind);
}

int CDrumShape::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                 std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    const double X = m_designBox.x(), Y = m_designBox.y(), W = m_designBox.width(), H = m_designBox.height();
    const double sx = SignOf(target.width()), sy = SignOf(target.height());
    const auto p = DerivedPoints();
    const QPointF upper = MapPoint({X, Y}, target);
    // The handles are added in the order of insetsFor's node numbers: corner, end, side. Each sits
    // 10 target units beside its point, and the signs turn that offset round in a mirrored target.
    PushHandle(handles, rangeFrom, rangeTo, MapPoint(p[0], target) - QPointF(10 * sx, 0), upper,
               MapPoint({X, Y + H / 2}, target));
    PushHandle(handles, rangeFrom, rangeTo, MapPoint(p[1], target) + QPointF(10 * sx, 0), upper,
               MapPoint({X, Y + H / 2}, target));
    PushHandle(handles, rangeFrom, rangeTo, MapPoint(p[7], target) - QPointF(0, 10 * sy), upper,
               MapPoint({X + W / 2, Y}, target));
    return 1;
}

std::array<float, 3> CDrumShape::insetsFor(const QRectF& target, QPointF mouse, int node) const
{
    std::array<float, 3> insets{m_cornerInset, m_sideInset, m_endInset};
    const double w = target.width(), h = target.height();
    if (node == 0 || node == 1) {
        // The sign keeps distances into the shape positive when the height is negative. The limit
        // passed below is just under half the side, 98 for a height of 200.
        const double d = SignOf(h) * (mouse.y() - target.y());
        // Node 1 sets index 2, the end inset, not index 1.
        insets[node == 0 ? 0 : 2] = float(DesignLength(d, 0.49 * std::abs(h), h, m_designBox.height()));
    } else if (node == 2) {
        const double d = SignOf(w) * (mouse.x() - target.x());
        insets[1] = float(DesignLength(d, 0.49 * std::abs(w), w, m_designBox.width()));
    }
    return insets;
}

void CDrumShape::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF, int node)
{
    const auto insets = insetsFor(target, mouse, node);
    m_cornerInset = insets[0];
    m_sideInset = insets[1];
    m_endInset = insets[2];
}

void CDrumShape::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF, int node)
{
    const auto insets = insetsFor(target, mouse, node);
    CDrumShape preview(insets[0], insets[1], insets[2]);
    CopyPreviewFieldsTo(preview);
    preview.AddToPath(path, target);
}
