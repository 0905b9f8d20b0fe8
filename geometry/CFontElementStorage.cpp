// How outlines are stored: as object arrays in element records, and in the
// comic balloon form with a type code.
#include "geometry/CBSpline.h"
#include "geometry/CDrumShape.h"
#include "geometry/CExplosion.h"
#include "geometry/CExplosionOne.h"
#include "geometry/CExplosionTwo.h"
#include "geometry/CFont3pCircle.h"
#include "geometry/CFont3parc.h"
#include "geometry/CFontArc.h"
#include "geometry/CFontBezier.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"
#include "geometry/CHeart.h"
#include "geometry/CHexagon.h"
#include "geometry/COctagon.h"
#include "geometry/CParallelQuad.h"
#include "geometry/CPentagon.h"
#include "geometry/CPolyShape.h"
#include "geometry/CRoundRectangle.h"
#include "geometry/CStar.h"
#include "platform/Archive.h"

// Turns a stored type code into a default-built object whose fields ReadRecord fills in
// afterwards. A new outline class needs its own case here besides its TypeCode value, or ReadTyped
// rejects what WriteTyped wrote for it. Code 8 has no case and gives nullptr like other unknown
// codes.
std::unique_ptr<CFontElement> CFontElement::CreateByTypeCode(int typeCode)
{
    switch (typeCode) {
    case kPolyline:
        return std::make_unique<CFontPolyline>();
    case kArc:
        return std::make_unique<CFontArc>();
    case kBezier:
        return std::make_unique<CFontBezier>();
    case k3pArc:
        return std::make_unique<CFont3parc>();
    case k3pCircle:
        return std::make_unique<CFont3pCircle>();
    case kEllipse:
        return std::make_unique<CFontEllipse>();
    case kBSpline:
        return std::make_unique<CBSpline>();
    case kRoundRectangle:
        return std::make_unique<CRoundRectangle>();
    case kParallelQuad:
        return std::make_unique<CParallelQuad>();
    case kPentagon:
        return std::make_unique<CPentagon>();
    case kHexagon:
        return std::make_unique<CHexagon>();
    case kOctagon:
        return std::make_unique<COctagon>();
    case kHeart:
        return std::make_unique<CHeart>();
    case kStar:
        return std::make_unique<CStar>();
    case kExplosionOne:
        return std::make_unique<CExplosionOne>();
    case kExplosionTwo:
        return std::make_unique<CExplosionTwo>();
    case kDrumShape:
        return std::make_unique<CDrumShape>();
    case kExplosion:
        return std::make_unique<CExplosion>();
    case kPolyShape:
        return std::make_unique<CPolyShape>();
    }
    return nullptr;
}

void CFontElement::WriteTyped(platform::ArchiveWriter& ar, const CFontElement& outline)
{
    // The code goes first because ReadTyped has to pick the class before it can read the rest. It
    // must match the object's real class, since the reader builds the object from this number
    // alone.
    ar.WriteI32(outline.m_typeCode);
    outline.WriteRecord(ar);
}

std::unique_ptr<CFontElement> CFontElement::ReadTyped(platform::ArchiveReader& ar, int schema)
{
    auto outline = CreateByTypeCode(ar.ReadI32());
    if (!outline) {
        // Nothing tells how long the record of an unknown code is, so its bytes are not skipped.
        // The archive stays just behind the code, and the caller can't go on to the next field.
        ar.Context().MarkFailed();
        return nullptr;
    }
    outline->ReadRecord(ar, schema);
    return outline;
}

void CFontElement::WriteArray(platform::ArchiveWriter& ar, const OutlineArray& outlines)
{
    // The elements go through the archive's object array, so neither this form nor ReadArray uses
    // CreateByTypeCode.
    ar.WriteObjectArray(outlines);
}

OutlineArray CFontElement::ReadArray(platform::ArchiveReader& ar)
{
    return ar.ReadOwnedArray<CFontElement>();
}
