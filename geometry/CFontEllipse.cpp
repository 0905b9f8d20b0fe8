/*
 * Keeps an elliptic arc as centre, radii and two angles, and turns it into short straight steps
 * for measuring and drawing. RecalcLengths builds the points and the step lengths together, and
 * PointAt walks them to find a position and its normal. Drawing uses the same points mapped into
 * the target, or a whole ellipse while there are none. A drag goes through one calculation that
 * either overwrites the arc or feeds a temporary preview, so both show the same result.
 */
#include "geometry/CFontEllipse.h"

#include "geometry/GeometryHelpers.h"
#include "platform/Archive.h"

#include <QPainter>

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CFontEllipse, CFontElement::kSchema, true)

namespace {
constexpr int kStepsPerTurn = 300;
// A sweep of more than a few turns comes only from a damaged record; it is
// not flattened (that would take unbounded memory).
constexpr double kMaxSweep = 4 * kTwoPi + 1e-6;

} // namespace

CFontEllipse::CFontEllipse() : CFontElement(kEllipse) {}

CFontEllipse::CFontEllipse(float cx, float cy, double rx, double ry, double startAngle, double endAngle, int side)
    : CFontElement(kEllipse), m_cx(cx), m_cy(cy), m_rx(rx), m_ry(ry), m_startAngle(startAngle), m_endAngle(endAngle)
{
    // Keeps the end angle from lying below the start angle: start 5 and end 1 are held as 5 and
    // about 7.28. Only one turn is added.
    if (m_startAngle > m_endAngle)
        m_endAngle += kTwoPi;
    m_side = side;
}

void CFontEllipse::WriteOwnRecord(platform::ArchiveWriter& ar) const
{
    ar.WriteFloat(m_cx);
    ar.WriteFloat(m_cy);
    ar.WriteDouble(m_rx);
    ar.WriteDouble(m_ry);
    ar.WriteDouble(m_startAngle);
    ar.WriteDouble(m_endAngle);
    for (float w : m_weights)
        ar.WriteFloat(w);
}

void CFontEllipse::ReadOwnRecord(platform::ArchiveReader& ar)
{
    // The flattened points are not stored, and those of the previous arc no longer fit. Until
    // RecalcLengths runs again, the element draws as a whole ellipse.
    m_flattened.clear();
    m_cx = ar.ReadFloat();
    m_cy = ar.ReadFloat();
    m_rx = ar.ReadDouble();
    m_ry = ar.ReadDouble();
    m_startAngle = ar.ReadDouble();
    m_endAngle = ar.ReadDouble();
    // Records of other schemas hold no weights here, so nothing may be read for them and the
    // present values stay (zeros in a new object). The test is for exactly 6, so raising kSchema
    // means revisiting it.
    if (m_loadedSchema == 6) {
        for (float& w : m_weights)
            w = ar.ReadFloat();
    }
}

std::unique_ptr<CFontElement> CFontEllipse::Clone() const
{
    auto copy = std::make_unique<CFontEllipse>(m_cx, m_cy, m_rx, m_ry, m_startAngle, m_endAngle, m_side);
    // The constructor doesn't take the weights, so they are copied by hand. The flattened points
    // are not copied, and the clone needs its own RecalcLengths.
    copy->m_weights = m_weights;
    CopyBaseTo(*copy);
    return copy;
}

void CFontEllipse::RecalcLengths()
{
    m_lengths.clear();
    m_flattened.clear();
    const double sweep = std::abs(m_endAngle - m_startAngle);
    // An unusable arc leaves both lists empty yet counts as measured, so it isn't tried again on
    // each request. AddToPath then falls back to the whole ellipse.
    if (!std::isfinite(sweep) || sweep > kMaxSweep || !std::isfinite(m_rx) || !std::isfinite(m_ry)) {
        m_lengthsValid = 1;
        return;
    }
    // Gives n steps and n + 1 points. A sweep of 1 radian is 47.7 steps of 1/300 turn, so n is 48:
    // the loop adds 47 points and the exact end point follows.
    const int n = 1 - int(std::trunc(-0.5 * sweep / kPi * kStepsPerTurn));
    // Side 1 runs from the end angle back to the start angle, the other sides run forward.
    // Distances along the outline therefore count from opposite ends.
    const double step = (m_side == 1 ? -kTwoPi : kTwoPi) / kStepsPerTurn;
    const double a0 = m_side == 1 ? m_endAngle : m_startAngle;
    const double a1 = m_side == 1 ? m_startAngle : m_endAngle;
    const auto at = [this](double a) {
        return QPointF(float(m_cx + m_rx * std::cos(kPi - a)), float(m_cy + m_ry * std::sin(kPi - a)));
    };
    const auto append = [this](QPointF p) {
        const QPointF prev = m_flattened.back();
        m_lengths.push_back(float(std::hypot(p.x() - prev.x(), p.y() - prev.y())));
        m_flattened.push_back(p);
    };
    m_flattened.reserve(n + 1);
    m_lengths.reserve(n);
    m_flattened.push_back(at(a0));
    // The point for k = 0 repeats the first one, so the first length is 0. PointAt passes over
    // such steps because they have no direction to take a normal from.
    for (int k = 0; k <= n - 2; ++k)
        append(at(a0 + k * step));
    append(at(a1));
    m_lengthsValid = 1;
}

QPointF CFontEllipse::PointAt(float distance, QPointF& normal)
{
    QPointF point;
    QLineF step;
    // Steps of no length (where the flattened ellipse meets itself) are passed over.
    if (!WalkToDistance(m_flattened, distance, point, step, 1e-7f))
        return QPointF(0, 0);
    const double dx = step.dx(), dy = step.dy();
    if (std::abs(dy) < 1e-7) {
        // A level step gets its vertical normal from the side alone. The other branch turns the
        // step by a quarter and divides by its length, which can't be zero there.
        normal = QPointF(0, m_side == 1 ? -1 : 1);
    } else {
        const double l = std::hypot(dx, dy);
        normal = QPointF(dy / l, -dx / l);
        if (m_side == 2)
            normal = -normal;
    }
    return point;
}

QRectF CFontEllipse::wholeEllipse(const QRectF& target) const
{
    const double W = m_designBox.width(), H = m_designBox.height();
    // A design box without width or height gives no scale, so the radii are used unscaled.
    // Otherwise a box 100 wide with m_rx 25 on a target 400 wide gives an ellipse 200 wide,
    // centred on the target.
    const bool degenerate = std::abs(W) <= 1.1920929e-7 || std::abs(H) <= 1.1920929e-7;
    const double w = degenerate ? 2 * m_rx : target.width() * (2 * m_rx / W);
    const double h = degenerate ? 2 * m_ry : target.height() * (2 * m_ry / H);
    const QPointF c = target.center();
    QRectF box(c.x() - w / 2, c.y() - h / 2, w, h);
    // A mirrored target gives a negative width or height here.
    NormalizeRectF(box);
    return box;
}

void CFontEllipse::AddToPath(PathBuilder& path, const QRectF& target)
{
    if (m_ownerKind == 10)
        path.StartFigure();
    if (m_flattened.empty()) {
        const QRectF whole = wholeEllipse(target);
        // One infinite or NaN part makes the whole sum non-finite, so a single test covers all
        // four.
        if (std::isfinite(whole.x() + whole.y() + whole.width() + whole.height()))
            path.AddEllipse(whole);
        return;
    }
    std::vector<QPointF> mapped;
    mapped.reserve(m_flattened.size());
    for (const QPointF& p : m_flattened)
        mapped.push_back(MapPoint(p, target));
    path.AddLines(mapped);
}

void CFontEllipse::DrawGuides(QPainter& graphics, const QRectF& target, int)
{
    graphics.setPen(GuidePen(255, 155, 0, false));
    if (m_flattened.empty()) {
        graphics.drawEllipse(wholeEllipse(target));
        return;
    }
    for (size_t i = 1; i < m_flattened.size(); ++i)
        graphics.drawLine(MapPoint(m_flattened[i - 1], target), MapPoint(m_flattened[i], target));
}

int CFontEllipse::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                   std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    if (!m_handleEnabled)
        return 0;
    const auto h = [this](double a) { return QPointF(m_cx + m_rx * std::cos(a), m_cy + m_ry * std::sin(a)); };
    QPointF p;
    switch (m_anchor) {
    case 0:
        p = h(m_startAngle);
        break;
    case 1:
        p = h(m_endAngle);
        break;
    case 2:
        p = QPointF(m_cx + m_rx, m_cy);
        break;
    case 3:
        p = QPointF(m_cx + 10, m_cy + m_ry);
        break;
    case 4:
        p = QPointF(m_cx - m_rx, m_cy);
        break;
    case 5:
        p = QPointF(m_cx, m_cy - m_ry);
        break;
    default:
        // Without a known anchor nothing is appended, which keeps the three lists equally long.
        return 0;
    }
    handles.push_back(MapPoint(p, target));
    rangeFrom.push_back(MapPoint(m_dragFrom, target));
    rangeTo.push_back(MapPoint(m_dragTo, target));
    return 1;
}

CFontEllipse::Geometry CFontEllipse::adjusted(const QRectF& target, QPointF mouse, QPointF start) const
{
    const QPointF m = UnmapPoint(mouse, target);
    const QPointF s = UnmapPoint(start, target);
    // The drag counts as the angle it sweeps around the arc's centre, not as a distance. Each end
    // of the arc follows by its own weight.
    const double dA =
        GetVectorAngle(m_cx, m_cy, float(m.x()), float(m.y())) - GetVectorAngle(m_cx, m_cy, float(s.x()), float(s.y()));
    const double dx = m.x() - s.x(), dy = m.y() - s.y();
    double startAngle = WrapAngle(m_startAngle + m_weights[0] * dA);
    double endAngle = WrapAngle(m_endAngle + m_weights[1] * dA);
    if (startAngle > endAngle)
        endAngle += kTwoPi;
    // The four edges move separately, and centre and radii are derived from them. With centre 50,
    // radius 20, dx 10 and only the right weight at 1, the edges become 30 and 80, giving centre
    // 55 and radius 25. With left and right weights both 1 the arc shifts without changing width.
    const double right = m_cx + m_rx + m_weights[2] * dx;
    const double bottom = m_cy + m_ry + m_weights[3] * dy;
    const double left = m_cx - m_rx + m_weights[4] * dx;
    const double top = m_cy - m_ry + m_weights[5] * dy;
    return {float((left + right) / 2),
            float((top + bottom) / 2),
            (right - left) / 2,
            (bottom - top) / 2,
            startAngle,
            endAngle};
}

void CFontEllipse::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int)
{
    const Geometry g = adjusted(target, mouse, start);
    m_cx = g.cx;
    m_cy = g.cy;
    m_rx = g.rx;
    m_ry = g.ry;
    m_startAngle = g.start;
    m_endAngle = g.end;
    // The cached lengths belong to the old arc. The flattened points are replaced only when
    // RecalcLengths runs.
    m_lengthsValid = 0;
}

void CFontEllipse::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int)
{
    const Geometry g = adjusted(target, mouse, start);
    CFontEllipse preview(g.cx, g.cy, g.rx, g.ry, g.start, g.end, m_side);
    CopyPreviewFieldsTo(preview);
    // Must come before AddToPath, which would otherwise draw the preview as a whole ellipse
    // instead of the arc.
    preview.RecalcLengths();
    preview.AddToPath(path, target);
}
