/*
 * Draws burst table 2 through the helper shared with CExplosionOne, passing itself so that its own
 * design box is the one set.
 */
#include "geometry/CExplosionTwo.h"

#include "geometry/CExplosionOne.h"

VELMORA_IMPLEMENT_SERIAL(CExplosionTwo, CFontElement::kSchema, true)

CExplosionTwo::CExplosionTwo() : CFontElement(kExplosionTwo) {}

std::unique_ptr<CFontElement> CExplosionTwo::Clone() const
{
    auto copy = std::make_unique<CExplosionTwo>();
    CopyBaseTo(*copy);
    return copy;
}

void CExplosionTwo::AddToPath(PathBuilder& path, const QRectF& target)
{
    CExplosionOne::AddFixedBurst(*this, 2, path, target);
}
