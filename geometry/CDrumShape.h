#pragma once

#include "geometry/CFontElement.h"

#include <array>

// A cushion: eight points joined by quadratic curves; a rounds the corners,
// c bends the top and bottom in, b the left and right sides.
class CDrumShape : public CFontElement {
    VELMORA_DECLARE_SERIAL(CDrumShape)
public:
    CDrumShape();
    CDrumShape(float cornerInset, float sideInset, float endInset);

    // P0 to P7 in design units, from the insets and the design box.
    std::array<QPointF, 8> DerivedPoints() const;

    int GetAdjustHandles(std::vector<QPointF>& handles, std::vector<QPointF>& rangeFrom, std::vector<QPointF>& rangeTo,
                         const QRectF& target) const override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
    void AddAdjustedPath(PathBuilder& path, const QRectF& target, QPointF mouse, QPointF start, int node) override;
    void ApplyAdjust(const QRectF& target, QPointF mouse, QPointF start, int node) override;

    float m_cornerInset = 30; // a
    float m_sideInset = 0;    // b
    float m_endInset = 0;     // c

protected:
    void WriteOwnRecord(platform::ArchiveWriter& ar) const override;
    void ReadOwnRecord(platform::ArchiveReader& ar) override;

private:
    // The three insets after dropping handle node at mouse.
    std::array<float, 3> insetsFor(const QRectF& target, QPointF mouse, int node) const;
};
