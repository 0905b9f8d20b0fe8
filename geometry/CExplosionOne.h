#pragma once

#include "geometry/CFontElement.h"

// Burst 1 without handles, kept for stored outlines of its type code.
class CExplosionOne : public CFontElement {
    VELMORA_DECLARE_SERIAL(CExplosionOne)
public:
    CExplosionOne();

    std::unique_ptr<CFontElement> Clone() const override;
    // Takes the table's box as its design box, whatever was stored.
    void AddToPath(PathBuilder& path, const QRectF& target) override;

    // Shared with CExplosionTwo: draws burst table variant as a polygon.
    static void AddFixedBurst(CFontElement& outline, int variant, PathBuilder& path, const QRectF& target);
};
