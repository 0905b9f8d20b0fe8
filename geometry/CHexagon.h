#pragma once

#include "geometry/CFontElement.h"

// A hexagon with pointed left and right ends; the handle sets the inset of
// the top and bottom corners.
class CHexagon : public CFontElement {
    VELMORA_DECLARE_SERIAL(CHexagon)
public:
    CHexagon();
    explicit CHexagon(float inset);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    float m_inset = 0;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    float insetFor(const QRectF& target, QPointF mouse) const;
};
