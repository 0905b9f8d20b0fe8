/*
 * Collects lines, curves and closed shapes into one path. m_figureOpen is the state the methods
 * share: continueAt reads it to choose between a move and a joining line, and closed shapes clear
 * it so that the next segment starts afresh.
 */
#include "geometry/PathBuilder.h"

#include "geometry/GeometryHelpers.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The parametric angle (what QPainterPath's arcs take) of the point of an
// ellipse that lies in the direction given by a true angle from the centre.
double parametricDegrees(double trueDegrees, double rx, double ry)
{
    if (rx == ry)
        return trueDegrees;
    // Whole turns are set aside because atan2 covers only one, then added back so that angles past
    // 360 keep growing. With radii 100 and 50, a true 45 degrees becomes about 63.4, and 405
    // becomes about 423.4.
    const double turns = std::floor(trueDegrees / 360.0);
    const double a = (trueDegrees - turns * 360.0) * kDegToRad;
    double t = std::atan2(rx * std::sin(a), ry * std::cos(a)) / kDegToRad;
    if (t < 0)
        t += 360.0;
    return t + turns * 360.0;
}

} // namespace

void PathBuilder::StartFigure()
{
    // Only the flag changes; the move is written by the next addition, so repeated calls leave no
    // empty figures.
    m_figureOpen = false;
}

void PathBuilder::CloseFigure()
{
    if (m_figureOpen)
        m_path.closeSubpath();
    m_figureOpen = false;
}

void PathBuilder::continueAt(QPointF p)
{
    if (!m_figureOpen) {
        m_path.moveTo(p);
        // A segment that starts where the last one ended gets no joining line of zero length.
        m_figureOpen = true;
    } else if (m_path.currentPosition() != p) {
        m_path.lineTo(p);
    }
}

void PathBuilder::AddLine(QPointF from, QPointF to)
{
    continueAt(from);
    m_path.lineTo(to);
}

void PathBuilder::AddLines(const std::vector<QPointF>& points)
{
    if (points.empty())
        return;
    continueAt(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        m_path.lineTo(points[i]);
}

void PathBuilder::AddBezier(QPointF start, QPointF control1, QPointF control2, QPointF end)
{
    continueAt(start);
    m_path.cubicTo(control1, control2, end);
}

void PathBuilder::AddArc(const QRectF& box, double startDegrees, double sweepDegrees)
{
    // An empty box adds nothing (the old library refused it), so a corner of
    // radius 0 simply leaves the neighbouring lines to meet.
    if (!(box.width() > 0) || !(box.height() > 0) || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
        return;
    sweepDegrees = std::clamp(sweepDegrees, -360.0, 360.0);
    const double rx = box.width() / 2, ry = box.height() / 2;
    const double start = parametricDegrees(startDegrees, rx, ry);
    // Both ends are converted, not the sweep, because the stretch depends on the direction.
    const double end = parametricDegrees(startDegrees + sweepDegrees, rx, ry);
    double sweep = end - start;
    // A full turn is the same in both measures, so it is taken directly and rounding cannot leave
    // a gap.
    if (std::abs(sweepDegrees) >= 360.0)
        sweep = sweepDegrees;
    // QPainterPath counts angles counter-clockwise on the screen.
    QPainterPath arc;
    // The scratch path finds where the arc starts. Without moving there first, arcTo would draw a
    // line from the previous figure's end.
    arc.arcMoveTo(box, -start);
    continueAt(arc.currentPosition());
    m_path.arcTo(box, -start, -sweep);
}

void PathBuilder::AddEllipse(const QRectF& box)
{
    m_path.addEllipse(box);
    m_figureOpen = false;
}

void PathBuilder::AddPolygon(const std::vector<QPointF>& points)
{
    if (points.size() < 2)
        return;
    m_path.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        m_path.lineTo(points[i]);
    m_path.closeSubpath();
    m_figureOpen = false;
}

void PathBuilder::AddPath(const PathBuilder& other, bool connect)
{
    if (other.m_path.isEmpty())
        return;
    if (connect && m_figureOpen)
        m_path.connectPath(other.m_path);
    else
        m_path.addPath(other.m_path);
    // The path now ends with other's last figure, so whether it can be continued is other's state.
    m_figureOpen = other.m_figureOpen;
}

void PathBuilder::Transform(const QTransform& matrix)
{
    // Only what is already there is mapped; an open figure stays open, and later points must be
    // given in the new coordinates.
    m_path = matrix.map(m_path);
}

void PathBuilder::SetWindingFill(bool winding)
{
    m_path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
}
