#pragma once

#include "geometry/CFontElement.h"

#include <array>

// An elliptic arc; measured and drawn through a flattened copy once its
// lengths are known, and as a whole ellipse before.
class CFontEllipse : public CFontElement {
    VELMORA_DECLARE_SERIAL(CFontEllipse)
public:
    CFontEllipse();
    CFontEllipse(float cx, float cy, double rx, double ry, double startAngle, double endAngle, int side);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void DrawGuides(QPainter& graphics, const QRectF& target, int unused) override;
    QPointF PointAt(float distance, QPointF& normal) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void RecalcLengths() override;

    // w0 start angle, w1 end angle, w2 right, w3 bottom, w4 left, w5 top edge.
    std::array<float, 6> m_weights{};
    float m_cx = 0;
    float m_cy = 0;
    double m_rx = 0;
    double m_ry = 0;
    double m_startAngle = 0;
    double m_endAngle = 0;
    std::vector<QPointF> m_flattened; // not stored

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    struct Geometry {
        float cx, cy;
        double rx, ry, start, end;
    };
    Geometry adjusted(const QRectF& target, QPointF mouse, QPointF start) const;
    // The whole ellipse drawn before the lengths are known.
    QRectF wholeEllipse(const QRectF& target) const;
};
