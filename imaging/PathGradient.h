#pragma once

#include "imaging/Vectorise.h"

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <array>
#include <functional>

// A gradient from a centre point out to the boundary of a four-cornered
// area: the area is cut into triangles from the centre to each side; in a
// triangle the colour runs from the side (its colour interpolated between the
// two corner colours) to the centre colour. Qt has no such brush, so it is
// rasterised into a picture that a texture brush tiles.
struct PathGradient {
    std::array<QPointF, 4> corners;     // boundary, in order
    std::array<QColor, 4> cornerColors; // surround colour of each corner
    QPointF centre;
    QColor centreColor;
    // Maps the position from the boundary (0) to the centre (1) to the share
    // of the centre colour. Identity when empty.
    std::function<double(double)> blend;
    // When not empty, replaces both colours: the colour at a position from
    // the boundary (0) to the centre (1).
    QGradientStops presetStops;

    // The gradient drawn over rect into a picture of size (premultiplied,
    // ready for a brush). Each pixel takes the colour at its centre mapped
    // back into rect; points outside the area are transparent white.
    QImage Render(const QRectF& rect, QSize size, Instructions instructions = Instructions::Fastest) const;
};

// The colour of a gradient stop list at a position (stops sorted).
QColor ColorOfStops(const QGradientStops& stops, double position);

// Component-wise interpolation of non-premultiplied colours.
QColor LerpColor(const QColor& a, const QColor& b, double t);
