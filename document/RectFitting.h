#pragma once

#include "geometry/GeometryHelpers.h"

#include <QRectF>

// Fitting one rectangle into another keeping the source's aspect ratio; the
// fitted rectangle is centred in the target.

// Integer form: both rectangles are normalised first; an empty source gives
// the normalised target.
IntRect FitRectKeepAspect(const IntRect& target, const IntRect& source);

// Float form over an (x, y, width, height) target. A mirrored target
// (negative width or height) gives a result mirrored the same way; the
// result is not normalised.
QRectF FitRectFKeepAspect(float x, float y, float width, float height, float sourceWidth, float sourceHeight);
