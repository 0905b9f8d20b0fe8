/*
 * Declares an outline of straight segments whose shape lies in two parallel lists, points and
 * weights. Drawing and measuring read the points alone, and a drag combines both lists.
 */
#pragma once

#include "geometry/CFontElement.h"

// A chain of straight segments whose points follow an adjust drag by their
// own weights.
class CFontPolyline : public CFontElement {
    VELMORA_DECLARE_SERIAL(CFontPolyline)
public:
    CFontPolyline();
    explicit CFontPolyline(const std::vector<QPointF>& points);
    CFontPolyline(const std::vector<QPointF>& points, const std::vector<QPointF>& weights);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void DrawGuides(QPainter& graphics, const QRectF& target, int unused) override;
    QPointF PointAt(float distance, QPointF& normal) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void RecalcLengths() override;

    // In design units. Code that changes these directly must also clear m_lengthsValid, as
    // ApplyAdjust does, or the cached lengths no longer fit.
    std::vector<QPointF> m_points;
    // Share of a drag that the point of the same index follows, separately in x and y: 0 stays, 1
    // follows fully.
    std::vector<QPointF> m_weights;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    // The points moved by their weights for a drag, in target units.
    std::vector<QPointF> draggedPoints(const QRectF& target, QPointF mouse, QPointF start) const;
    // Takes points already mapped to the target, so AddToPath and the drag preview can share it.
    void addLines(PathBuilder& path, const std::vector<QPointF>& targetPoints) const;
};
