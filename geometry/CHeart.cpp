/*
 * Draws a heart from fixed nodes by handing each half to a temporary open B-spline that takes over
 * the heart's box and settings. It has no shape data of its own to store or adjust.
 */
#include "geometry/CHeart.h"

#include "geometry/CBSpline.h"

VELMORA_IMPLEMENT_SERIAL(CHeart, CFontElement::kSchema, true)

CHeart::CHeart() : CFontElement(kHeart) {}

std::unique_ptr<CFontElement> CHeart::Clone() const
{
    auto copy = std::make_unique<CHeart>();
    CopyBaseTo(*copy);
    return copy;
}

void CHeart::AddToPath(PathBuilder& path, const QRectF& target)
{
    // The halves are given in a 300 x 300 box and mapped through the heart's.
    static const std::vector<QPointF> kLeft{{150, 295}, {80, 240}, {30, 180}, {0, 90},
                                            {27, 18},   {80, 5},   {120, 18}, {150, 49}};
    static const std::vector<QPointF> kRight{{150, 49}, {180, 18},  {220, 5},   {273, 18},
                                             {300, 90}, {270, 180}, {220, 240}, {150, 295}};
    // The left half ends at (150,49), where the right one begins, and the right one ends at the
    // left one's start. Swapping the halves or changing one shared node would break the outline.
    path.StartFigure();
    for (const auto* nodes : {&kLeft, &kRight}) {
        CBSpline half(*nodes, CBSpline::kOpen);
        half.m_designBox = m_designBox;
        half.m_dragFrom = m_dragFrom;
        half.m_dragTo = m_dragTo;
        half.m_side = m_side;
        half.m_ownerKind = m_ownerKind;
        half.AddToPath(path, target);
    }
    path.CloseFigure();
}
