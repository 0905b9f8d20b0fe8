#pragma once

#include "geometry/CFontElement.h"

// A star of n points; the handle sets the ratio of the inner to the outer
// radius.
class CStar : public CFontElement {
    VELMORA_DECLARE_SERIAL(CStar)
public:
    // More points than this come only from a damaged record and draw nothing.
    static constexpr int kMaxPoints = 10000;

    CStar();
    CStar(int pointCount, float innerRatio);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    int m_pointCount = 5;
    float m_innerRatio = 0.5f;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    float ratioFor(const QRectF& target, QPointF mouse) const;
};
