#pragma once

#include "geometry/CFontElement.h"

// A rectangle with rounded corners; its handle sets the corner radius.
class CRoundRectangle : public CFontElement {
    VELMORA_DECLARE_SERIAL(CRoundRectangle)
public:
    CRoundRectangle();
    explicit CRoundRectangle(float radius);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    // Drawing limits a stored radius to half the target's shorter side.
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    float m_radius = 0;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    float radiusFor(const QRectF& target, QPointF mouse) const;
};
