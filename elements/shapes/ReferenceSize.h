#pragma once

#include <QPointF>

class CRendImage;

// A combined element (combined shape, picture group) keeps in its crop size
// the size at which its members were last laid out. This makes the crop the
// normalised frame and returns the scale (x, y) from the old size to the new;
// a size that was never set scales by 1, so a damaged or new element does
// not divide by zero.
QPointF TakeFrameAsReferenceSize(CRendImage& element);

// Elements that draw from design geometry keep their design rectangle (the
// crop), their fit rectangle and photo size in design units. This scales
// them to the element's current (unsigned) size, which becomes the design
// size, and returns the factors (x, y); a design size of no size scales by 1.
QPointF ScaleDesignGeometryToFrame(CRendImage& element);
