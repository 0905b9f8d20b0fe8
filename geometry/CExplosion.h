#pragma once

#include "geometry/CFontElement.h"

// A burst from one of the built-in point tables; every table point is a
// handle that can be dragged within the design box.
class CExplosion : public CFontElement {
    VELMORA_DECLARE_SERIAL(CExplosion)
public:
    CExplosion();
    explicit CExplosion(int variant);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    std::vector<QPointF> m_points;
    int m_variant = 1;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    void addPoints(PathBuilder& path, const QRectF& target, const std::vector<QPointF>& points) const;
    // The dropped point in design units, when it is a valid drag of node.
    [[nodiscard]] bool droppedPoint(const QRectF& target, QPointF mouse, int node, QPointF& q) const;
};
