#pragma once

#include "geometry/CFontElement.h"

// A regular pentagon standing on its base, stretched to the design box.
class CPentagon : public CFontElement {
    VELMORA_DECLARE_SERIAL(CPentagon)
public:
    CPentagon();

    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
};
