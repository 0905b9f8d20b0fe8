/*
 * Declares an element that keeps a variant and one offset as its own state, from which its
 * drawing, handle and drag methods work.
 */
#pragma once

#include "geometry/CFontElement.h"

// The four-sided family: parallelogram, trapezoids and diamond; the handle
// sets the offset of the slanted or shortened side.
class CParallelQuad : public CFontElement {
    VELMORA_DECLARE_SERIAL(CParallelQuad)
public:
    // These numbers are written to records as they are, so changing one alters how stored shapes
    // read back.
    enum Variant { kParallelogram = 1, kShortTop = 2, kShortBottom = 3, kDiamond = 4 };

    CParallelQuad();
    explicit CParallelQuad(float offset);

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    int m_variant = kParallelogram;
    // In design-box units; horizontal for the parallelogram and trapezoids, vertical for kDiamond.
    float m_offset = 0;

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    float offsetFor(const QRectF& target, QPointF mouse) const;
};
