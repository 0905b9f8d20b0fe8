#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class QTransform;

// Builds a QPainterPath by the figure rules the outline classes were written
// for: a new figure starts with a move; lines, curves and arcs continue the
// open figure from its last point; polygons and ellipses are closed figures
// of their own; arc angles are in degrees, clockwise on the screen.
class PathBuilder {
public:
    PathBuilder() = default;

    // The next addition begins a new figure instead of continuing this one.
    void StartFigure();
    void CloseFigure();

    void AddLine(QPointF from, QPointF to);
    void AddLines(const std::vector<QPointF>& points);
    void AddBezier(QPointF start, QPointF control1, QPointF control2, QPointF end);
    // An arc of the ellipse inscribed in box; angles measured as the point's
    // true direction from the centre, growing clockwise (y grows downward).
    void AddArc(const QRectF& box, double startDegrees, double sweepDegrees);
    void AddEllipse(const QRectF& box);
    void AddPolygon(const std::vector<QPointF>& points);
    // Appends other's figures; with connect, its first figure continues the
    // open figure of this path.
    void AddPath(const PathBuilder& other, bool connect);
    void Transform(const QTransform& matrix);

    // Alternate fill (odd-even) is the default, as for the old paths.
    void SetWindingFill(bool winding);

    const QPainterPath& Path() const { return m_path; }
    [[nodiscard]] bool IsEmpty() const { return m_path.isEmpty(); }
    [[nodiscard]] bool FigureOpen() const { return m_figureOpen; }

private:
    // Begins a figure at p, or connects the open figure to p.
    void continueAt(QPointF p);

    QPainterPath m_path;
    bool m_figureOpen = false;
};
