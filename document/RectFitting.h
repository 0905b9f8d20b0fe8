#pragma once

#include <QRect>

// Fitting one rectangle into another keeping the source's aspect ratio; the
// fitted rectangle is centred in the target.

// Integer form: both rectangles are normalised first; an empty source gives
// the normalised target.
QRect FitRectKeepAspect(const QRect& target, const QRect& source);

struct FitRectF {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
};

// Float form over (x, y, width, height) targets. A mirrored target (negative
// width or height) gives a result mirrored the same way.
FitRectF FitRectFKeepAspect(float x, float y, float width, float height, float sourceWidth, float sourceHeight);
