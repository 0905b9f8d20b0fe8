/*
 * Builds a full circle from three points and keeps the derived centre, radius and angles in the
 * fields of CFontArc, which does the drawing. Construction and ApplyAdjust both end in derive,
 * which gets the centre from CircleThrough. A drag shifts the points by the weights: ApplyAdjust
 * stores the outcome, while AddAdjustedPath draws it from a temporary circle and leaves this one
 * unchanged.
 */
#include "geometry/CFont3pCircle.h"

#include "platform/Messages.h"

#include <cmath>

CFont3pCircle::CFont3pCircle(int side, QPointF p1, QPointF p2, QPointF p3, double startAngle, Report report)
    : m_p1(p1), m_p2(p2), m_p3(p3)
{
    m_typeCode = k3pCircle;
    m_side = side;
    derive(startAngle, report);
}

bool CFont3pCircle::CircleThrough(QPointF p1, QPointF p2, QPointF p3, float& cx, float& cy, double& radius)
{
    const double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y(), x3 = p3.x(), y3 = p3.y();
    // The centre is equally far from all three points, which gives two linear equations: a*x + c*y
    // = k1 and e*x + b*y = k2. For (0,0), (2,0), (2,2) they are 4y = 4 and 4x = 4, so the centre
    // is (1,1).
    const double a = 2 * (x3 - x2), b = 2 * (y2 - y1), c = 2 * (y3 - y2), e = 2 * (x2 - x1);
    const double det = a * b - c * e;
    // Written as a negated >= so that a NaN determinant fails too. The output arguments are then
    // left unwritten.
    if (!(std::abs(det) >= 1e-10))
        return false;
    const double k1 = x3 * x3 - x2 * x2 + y3 * y3 - y2 * y2;
    const double k2 = x2 * x2 - x1 * x1 + y2 * y2 - y1 * y1;
    const double x = (k1 * b - c * k2) / det;
    // When b is near zero, det is about -c*e, so c cannot be zero and the first equation gives y.
    const double y = std::abs(b) < 1e-10 ? (k1 - a * x) / c : (k2 - e * x) / b;
    cx = float(x);
    cy = float(y);
    const float dx = float(x1) - cx, dy = float(y1) - cy;
    radius = std::sqrt(dx * dx + dy * dy);
    return true;
}

void CFont3pCircle::derive(double startAngle, Report report)
{
    if (CircleThrough(m_p1, m_p2, m_p3, m_cx, m_cy, m_radius)) {
        m_startAngle = startAngle;
        m_endAngle = startAngle + kTwoPi;
        return;
    }
    m_cx = m_cy = 0;
    m_radius = m_startAngle = m_endAngle = 0;
    if (report == Report::Show)
        platform::ShowMessage(QStringLiteral("无法构造三点圆！"), platform::MB_OK);
}

int CFont3pCircle::GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom,
                                    std::vector<QPointF>& rangeTo, const QRectF& target) const
{
    const QPointF* p;
    switch (m_anchor) {
    case 0:
        p = &m_p1;
        break;
    case 1:
        p = &m_p2;
        break;
    case 2:
        p = &m_p3;
        break;
    default:
        return 0;
    }
    handles.push_back(MapPoint(*p, target));
    rangeFrom.push_back(MapPoint(m_dragFrom, target));
    rangeTo.push_back(MapPoint(m_dragTo, target));
    return 1;
}

std::unique_ptr<CFontElement> CFont3pCircle::Clone() const
{
    // The stored circle is copied as it stands: a circle read from a record
    // has no points, and deriving from them would lose it.
    auto copy = std::make_unique<CFont3pCircle>();
    // The default constructor leaves the type code of CFontArc, so it has to be set here.
    copy->m_typeCode = k3pCircle;
    copy->m_side = m_side;
    copy->m_p1 = m_p1;
    copy->m_p2 = m_p2;
    copy->m_p3 = m_p3;
    copy->m_cx = m_cx;
    copy->m_cy = m_cy;
    copy->m_radius = m_radius;
    copy->m_startAngle = m_startAngle;
    copy->m_endAngle = m_endAngle;
    copyArcTo(*copy);
    return copy;
}

std::array<QPointF, 3> CFont3pCircle::movedPoints(const QRectF& target, QPointF mouse, QPointF start) const
{
    const QPointF d = UnmapPoint(mouse, target) - UnmapPoint(start, target);
    const auto& w = m_weights;
    // Each point has an x and a y weight: with w[0] = 1 and w[1] = 0, a drag of (3,5) moves m_p1
    // by (3,0).
    return {m_p1 + QPointF(w[0] * d.x(), w[1] * d.y()), m_p2 + QPointF(w[2] * d.x(), w[3] * d.y()),
            m_p3 + QPointF(w[4] * d.x(), w[5] * d.y())};
}

void CFont3pCircle::ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int)
{
    const auto p = movedPoints(target, mouse, start);
    m_p1 = p[0];
    m_p2 = p[1];
    m_p3 = p[2];
    derive(m_startAngle, Report::Show);
    m_lengthsValid = 0;
}

void CFont3pCircle::AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int)
{
    // The preview runs on every mouse move: a collinear position draws an
    // empty circle without telling the user each time.
    const auto p = movedPoints(target, mouse, start);
    CFont3pCircle preview(m_side, p[0], p[1], p[2], m_startAngle, Report::Quiet);
    CopyPreviewFieldsTo(preview);
    preview.CFontArc::AddToPath(path, target);
}
