#pragma once

#include "geometry/CFontElement.h"

// A heart made of two B-spline halves.
class CHeart : public CFontElement {
    VELMORA_DECLARE_SERIAL(CHeart)
public:
    CHeart();

    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(PathBuilder& path, const QRectF& target) override;
};
