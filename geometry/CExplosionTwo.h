#pragma once

#include "geometry/CFontElement.h"

// Burst 2 without handles, kept for stored outlines of its type code.
class CExplosionTwo : public CFontElement {
    VELMORA_DECLARE_SERIAL(CExplosionTwo)
public:
    CExplosionTwo();

    std::unique_ptr<CFontElement> Clone() const override;
    // Takes the table's box as its design box, whatever was stored.
    void AddToPath(PathBuilder& path, const QRectF& target) override;
};
