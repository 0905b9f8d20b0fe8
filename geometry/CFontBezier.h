#pragma once

#include "geometry/CFontElement.h"

// A chain of quadratic Bézier segments that passes through all of its
// defining points: even ones end segments, odd ones are passed at the middle
// of their segment. Also the curve tool of bursts, drums and free polygons.
class CFontBezier : public CFontElement {
    VELMORA_DECLARE_SERIAL(CFontBezier)
public:
    CFontBezier();
    CFontBezier(const std::vector<QPointF>& definingPoints, const std::vector<QPointF>& weights);

    // The path points (start, then control and end of each segment) that
    // make a curve through the defining points.
    static std::vector<QPointF> PathPointsFor(const std::vector<QPointF>& definingPoints);
    // Adds a temporary curve through points that are already in target units.
    static void AddCurveThrough(PathBuilder& path, const std::vector<QPointF>& definingPoints, int ownerKind);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void DrawGuides(QPainter& graphics, const QRectF& target, int unused) override;
    QPointF PointAt(float distance, QPointF& normal) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void RecalcLengths() override;

    void FlattenSegment(QPointF start, QPointF control, QPointF end);

    std::vector<QPointF> m_pathPoints;
    std::vector<QPointF> m_definingPoints;
    std::vector<QPointF> m_weights;
    std::vector<QPointF> m_flattened; // not stored

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    // The defining points after a drag, in target units.
    std::vector<QPointF> draggedPoints(const QRectF& target, QPointF mouse, QPointF start, int node) const;
    // Adds the segments of path points already in target units.
    static void addSegments(PathBuilder& path, const std::vector<QPointF>& pathPoints, int ownerKind);
};
