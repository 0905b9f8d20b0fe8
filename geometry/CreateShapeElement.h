#pragma once

#include <QPainterPath>
#include <QRectF>

#include <memory>

class CFontElement;

// Shape ids of the built-in basic shapes and comic-balloon bodies.
namespace shape_ids {
constexpr int kStraightLine = 698;
constexpr int kArchCurve = 699;
constexpr int kRectangle = 700;
constexpr int kEllipse = 701;
constexpr int kLastBasicShape = 723;
constexpr int kFirstBalloon = 850;
constexpr int kLastBalloon = 857;
constexpr int kFirstAddedBalloon = 970;
constexpr int kLastAddedBalloon = 977;
} // namespace shape_ids

// A new outline in a 300 x 300 design box for a basic shape or balloon body
// id, owned by an element of ownerKind; nullptr for any other id.
std::unique_ptr<CFontElement> CreateShapeElement(int shapeId, int ownerKind);

// The outline of a basic shape or balloon body id mapped onto a box (for
// pictures of the shape); empty for any other id.
QPainterPath ShapeOutlinePath(int shapeId, const QRectF& box);
