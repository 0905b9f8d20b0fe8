#pragma once

#include "geometry/CFontElement.h"

// The cut-corner family: octagon, cross and a rectangle with scooped
// corners; the handle sets the corner inset.
class COctagon : public CFontElement {
    VELMORA_DECLARE_SERIAL(COctagon)
public:
    enum Variant { kEightSided = 1, kCross = 2, kScooped = 3 };

    COctagon();
    explicit COctagon(float inset);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    // Drawing limits a stored inset to half the target's shorter side.
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    int m_variant = kEightSided;
    float m_inset = 0;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    float insetFor(const QRectF& target, QPointF mouse) const;
};
