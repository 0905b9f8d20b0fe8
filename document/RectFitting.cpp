/*
 * Scales a source rectangle by the smaller of the two width and height ratios, so the result
 * touches the target on one axis and is centred on the other. The integer and float versions share
 * no code: one sorts the edges first, the other turns a mirrored target upright and mirrors the
 * result back.
 */
#include "document/RectFitting.h"

#include <algorithm>
#include <cmath>

namespace {
IntRect normalized(IntRect r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}
} // namespace

IntRect FitRectKeepAspect(const IntRect& target, const IntRect& source)
{
    const IntRect t = normalized(target);
    const IntRect s = normalized(source);
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    if (sw <= 0 || sh <= 0)
        return t;
    const int tw = t.right - t.left;
    const int th = t.bottom - t.top;
    // Target 100 x 50 with source 200 x 200: min(0.25, 0.5) = 0.25 gives 50 x 50, at left 25 and
    // right 75.
    const float scale = std::min(float(th) / float(sh), float(tw) / float(sw));
    const int fw = int(float(sw) * scale);
    const int fh = int(float(sh) * scale);
    IntRect r;
    r.left = (tw - fw) / 2 + t.left;
    r.top = t.top + (th - fh) / 2;
    r.right = (fw + tw) / 2 + t.left;
    r.bottom = t.top + (fh + th) / 2;
    return r;
}

QRectF FitRectFKeepAspect(float x, float y, float width, float height, float sourceWidth, float sourceHeight)
{
    const float sw = std::fabs(sourceWidth);
    const float sh = std::fabs(sourceHeight);
    const bool mirroredX = width < 0.f;
    const bool mirroredY = height < 0.f;
    // x 100 with width -40 becomes x 60 with width 40, the same span measured from its left edge.
    if (mirroredX) {
        x += width;
        width = -width;
    }
    if (mirroredY) {
        y += height;
        height = -height;
    }
    constexpr float kEpsilon = 1.1920929e-7f;
    if (sw <= kEpsilon || sh <= kEpsilon)
        return QRectF(x, y, width, height);
    const float scale = std::min(height / sh, width / sw);
    const float fw = sw * scale;
    const float fh = sh * scale;
    float fx = x + (width - fw) * 0.5f;
    float fy = y + (height - fh) * 0.5f;
    float rw = fw;
    float rh = fh;
    // The origin moves to the far edge and the size turns negative, so the same area is covered in
    // the target's direction.
    if (mirroredX) {
        fx += fw;
        rw = -fw;
    }
    if (mirroredY) {
        fy += fh;
        rh = -fh;
    }
    return QRectF(fx, fy, rw, rh);
}
