#pragma once

#include "geometry/CFontArc.h"

// The full circle through three points. Stored as CFontArc (the points are
// not part of the record); its handles move the points by the six weights.
class CFont3pCircle : public CFontArc {
public:
    // Whether a failed construction (collinear points) tells the user.
    enum class Report { Show, Quiet };

    CFont3pCircle() = default;
    CFont3pCircle(int side, QPointF p1, QPointF p2, QPointF p3, double startAngle, Report report = Report::Show);

    // The circle through three points; false when they are (nearly) collinear.
    [[nodiscard]] static bool CircleThrough(QPointF p1, QPointF p2, QPointF p3, float& cx, float& cy, double& radius);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    QPointF m_p1, m_p2, m_p3;

private:
    std::array<QPointF, 3> movedPoints(const QRectF& target, QPointF mouse, QPointF start) const;
    // Centre, radius and angles from the points; radius 0 when they are collinear.
    void derive(double startAngle, Report report);
};
