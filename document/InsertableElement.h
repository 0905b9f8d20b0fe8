#pragma once

#include <QSizeF>

// What the canvas's insertion tools ask of an element kind that builds its
// own content when it is placed: a calendar its cells from the
// environment's calendar parameters, a comic element its first balloon of
// the chosen shape. The element classes of those kinds implement it; the
// canvas makes them through CreateElementOfKind.
class InsertableElement {
public:
    virtual ~InsertableElement() = default;
    // Builds the content of a new element for the shape id (comic shapes;
    // calendars ignore it) in a box of that size in page units (an empty
    // size: the element's natural size). Returns the size the element
    // takes, or an empty size when nothing could be built: the canvas then
    // inserts nothing.
    virtual QSizeF BuildForInsertion(int shapeId, QSizeF box) = 0;
};
