/*
 * Turns a numeric shape id into a configured element, and on request into a finished outline path.
 * CreateShapeElement picks a helper by id range, then sets the owner kind and, except for bursts,
 * the common design box. The helpers' offsets, radii and points are therefore all in units of that
 * 300 x 300 box. ShapeOutlinePath creates an element the same way, draws it once into the given
 * box and discards it. Ids without a shape give null from the first and an empty path from the
 * second.
 */
#include "geometry/CreateShapeElement.h"

#include "geometry/CDrumShape.h"
#include "geometry/CExplosion.h"
#include "geometry/CFontBezier.h"
#include "geometry/CFontEllipse.h"
#include "geometry/CFontPolyline.h"
#include "geometry/CHeart.h"
#include "geometry/CHexagon.h"
#include "geometry/COctagon.h"
#include "geometry/CParallelQuad.h"
#include "geometry/CPentagon.h"
#include "geometry/CRoundRectangle.h"
#include "geometry/CStar.h"
#include "geometry/PathBuilder.h"

#include <new>

namespace {

// Resizing this box means rescaling the literal sizes in the helpers below, such as the inset
// 87.868 or the triangle's corners.
const QRectF kDesignBox(0, 0, 300, 300);

std::unique_ptr<CFontElement> ellipse()
{
    auto e = std::make_unique<CFontEllipse>(150, 150, 150, 150, 0, kTwoPi, 1);
    e->m_weights = {0, 0, 0, 1, 0, -1};
    // The drag range runs from the centre of the 300 x 300 box to the middle of its bottom edge.
    e->m_dragFrom = QPointF(150, 150);
    e->m_dragTo = QPointF(150, 300);
    return e;
}

std::unique_ptr<CFontElement> roundRectangle(float radius, bool handle)
{
    auto r = std::make_unique<CRoundRectangle>(radius);
    // A plain rectangle is a round rectangle of radius 0 with its handle off, so its corners
    // cannot be dragged round.
    r->m_handleEnabled = handle ? 1 : 0;
    return r;
}

std::unique_ptr<CFontElement> quad(float offset, int variant)
{
    auto q = std::make_unique<CParallelQuad>(offset);
    // Needed because the constructor takes just the offset and leaves the variant at
    // kParallelogram.
    q->m_variant = variant;
    return q;
}

std::unique_ptr<CFontElement> octagon(float inset, int variant)
{
    auto o = std::make_unique<COctagon>(inset);
    o->m_variant = variant;
    return o;
}

// The shared body shapes of new balloons (850..857) and added ones (970..977).
std::unique_ptr<CFontElement> balloonBody(int index)
{
    // The index is the id minus the first id of its range, so 853 and 973 both give 3, the plain
    // rectangle.
    switch (index) {
    case 0:
    case 7:
        return ellipse(); // no anchor, so no handle
    case 1:
        return std::make_unique<CStar>(36, 0.8f);
    case 2:
        return roundRectangle(30, true);
    case 3:
        return roundRectangle(0, false);
    case 4:
        return std::make_unique<CStar>(10, 0.8f);
    case 5: {
        auto burst = std::make_unique<CExplosion>(3);
        // The same burst type is offered as basic shape 722, where the handle setting is left as
        // constructed.
        burst->m_handleEnabled = 0;
        return burst;
    }
    case 6: {
        auto drum = std::make_unique<CDrumShape>(30, 0, 0);
        drum->m_handleEnabled = 0;
        return drum;
    }
    }
    return nullptr;
}

std::unique_ptr<CFontElement> basicShape(int id)
{
    switch (id) {
    case 698: {
        auto line = std::make_unique<CFontPolyline>(std::vector<QPointF>{{0, 0}, {300, 300}});
        line->m_dragFrom = QPointF(150, 150);
        line->m_dragTo = QPointF(150, 300);
        return line;
    }
    case 699: {
        auto arch =
            std::make_unique<CFontBezier>(std::vector<QPointF>{{0, 300}, {150, 0}, {300, 300}}, std::vector<QPointF>{});
        arch->m_jointAdjust = 0;
        arch->m_dragFrom = QPointF(0, 0);
        arch->m_dragTo = QPointF(300, 300);
        return arch;
    }
    case 700: {
        auto r = roundRectangle(0, false);
        r->m_dragFrom = QPointF(150, 150);
        r->m_dragTo = QPointF(150, 300);
        return r;
    }
    case 701: {
        auto e = ellipse();
        // Balloon bodies use the same ellipse without this anchor; here it is set, so that the
        // basic shape differs from them.
        e->m_anchor = 3;
        return e;
    }
    case 702:
        return roundRectangle(30, true);
    case 703:
        return quad(60, CParallelQuad::kParallelogram);
    case 704:
        // Offset 0 puts all four vertices on the middles of the box edges.
        return quad(0, CParallelQuad::kDiamond);
    case 705:
        return quad(60, CParallelQuad::kShortTop);
    case 706:
        return quad(60, CParallelQuad::kShortBottom);
    case 707:
        return std::make_unique<CPentagon>();
    case 708:
        return std::make_unique<CHexagon>(75);
    case 709:
        // This inset makes all eight sides equal: the straight ones are 300 - 2 * 87.868 = 124.26
        // long, and the slanted ones 87.868 * 1.41421 = 124.26.
        return octagon(87.868f, COctagon::kEightSided);
    case 710:
        return octagon(50, COctagon::kCross);
    case 711:
        return octagon(50, COctagon::kScooped);
    case 712:
        return std::make_unique<CHeart>();
    case 713: {
        // The first corner is repeated at the end, so the polyline returns to its start.
        auto triangle = std::make_unique<CFontPolyline>(std::vector<QPointF>{{0, 300}, {150, 0}, {300, 300}, {0, 300}},
                                                        std::vector<QPointF>{{0, 0}, {1, 0}, {0, 0}, {0, 0}});
        triangle->m_anchor = 1;
        triangle->m_dragFrom = QPointF(0, 0);
        triangle->m_dragTo = QPointF(300, 0);
        triangle->m_handleOffset = QPointF(10, -15);
        return triangle;
    }
    case 714:
        return std::make_unique<CExplosion>(1);
    case 715:
        return std::make_unique<CExplosion>(2);
    case 716:
        return std::make_unique<CStar>(4, 0.4f);
    case 717:
        return std::make_unique<CStar>(5, 0.39f);
    case 718:
        return std::make_unique<CStar>(8, 0.765f);
    case 719:
        return std::make_unique<CStar>(16, 0.8f);
    case 720:
        return std::make_unique<CStar>(24, 0.8f);
    case 721:
        return std::make_unique<CStar>(32, 0.8f);
    case 722:
        return std::make_unique<CExplosion>(3);
    case 723:
        return std::make_unique<CDrumShape>(0, 20, 30);
    }
    return nullptr;
}

} // namespace

std::unique_ptr<CFontElement> CreateShapeElement(int shapeId, int ownerKind)
{
    using namespace shape_ids;
    std::unique_ptr<CFontElement> shape;
    // Running out of memory is reported as null, like an unknown id, so callers have one failure
    // to test for.
    try {
        if (shapeId >= kStraightLine && shapeId <= kLastBasicShape)
            shape = basicShape(shapeId);
        else if (shapeId >= kFirstBalloon && shapeId <= kLastBalloon)
            shape = balloonBody(shapeId - kFirstBalloon);
        else if (shapeId >= kFirstAddedBalloon && shapeId <= kLastAddedBalloon)
            shape = balloonBody(shapeId - kFirstAddedBalloon);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Covers ids outside the ranges as well as ids inside them that have no case; the assignments
    // below need an element.
    if (!shape)
        return nullptr;
    // Written after construction, so it replaces whatever owner kind the helper's element started
    // with.
    shape->m_ownerKind = ownerKind;
    // Bursts keep the box of their point table.
    if (shape->m_typeCode != CFontElement::kExplosion)
        shape->m_designBox = kDesignBox;
    return shape;
}

QPainterPath ShapeOutlinePath(int shapeId, const QRectF& box)
{
    // Drawn as the outline of a shape element (kind 11).
    std::unique_ptr<CFontElement> outline = CreateShapeElement(shapeId, 11);
    if (!outline)
        return {};
    PathBuilder builder;
    // Drawing may lower a stored inset or radius to fit the box; that affects just this temporary
    // element.
    outline->AddToPath(builder, box);
    return builder.Path();
}
