#pragma once

#include "geometry/CFontElement.h"

#include <array>

// A circular arc: centre, radius, and angles in radians that grow clockwise
// on the screen. The arc runs from the start angle forward to the end angle
// (plus a full turn when the end is the smaller).
class CFontArc : public CFontElement {
    VELMORA_DECLARE_SERIAL(CFontArc)
public:
    CFontArc();
    CFontArc(int side, float cx, float cy, double radius, double startAngle, double endAngle);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    QPointF PointAt(float distance, QPointF& normal) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void RecalcLengths() override;

    double Sweep() const;

    // w0 scales the start angle's change, w2 the end angle's, w4 the
    // radius's; the arc reads no other (the three-point circle reads all).
    std::array<float, 6> m_weights{};
    float m_cx = 0;
    float m_cy = 0;
    double m_radius = 0;
    double m_startAngle = 0;
    double m_endAngle = 0;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

    // Centre, radius and angles onto another arc, with the base fields that
    // Clone copies.
    void copyArcTo(CFontArc& copy) const;

private:
    struct Adjusted {
        double start, end, radius;
    };
    Adjusted adjusted(const QRectF& target, QPointF mouse, QPointF start) const;
};
