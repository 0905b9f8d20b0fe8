#include "document/RectFitting.h"

#include <algorithm>
#include <cmath>

namespace {
struct EdgeRect {
    int left, top, right, bottom;
};

EdgeRect normalized(const QRect& r)
{
    // QRect's right() is one less than left + width; work on the exclusive edges.
    EdgeRect n{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    if (n.left > n.right)
        std::swap(n.left, n.right);
    if (n.top > n.bottom)
        std::swap(n.top, n.bottom);
    return n;
}

QRect toQRect(const EdgeRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
} // namespace

QRect FitRectKeepAspect(const QRect& target, const QRect& source)
{
    const EdgeRect t = normalized(target);
    const EdgeRect s = normalized(source);
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    if (sw <= 0 || sh <= 0)
        return toQRect(t);
    const int tw = t.right - t.left;
    const int th = t.bottom - t.top;
    const double scale = std::min(double(th) / sh, double(tw) / sw);
    const int fw = int(sw * scale);
    const int fh = int(sh * scale);
    EdgeRect r;
    r.left = (tw - fw) / 2 + t.left;
    r.top = t.top + (th - fh) / 2;
    r.right = (fw + tw) / 2 + t.left;
    r.bottom = t.top + (fh + th) / 2;
    return toQRect(r);
}

FitRectF FitRectFKeepAspect(float x, float y, float width, float height, float sourceWidth, float sourceHeight)
{
    const float sw = std::fabs(sourceWidth);
    const float sh = std::fabs(sourceHeight);
    const bool mirroredX = width < 0.f;
    const bool mirroredY = height < 0.f;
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
        return {x, y, width, height};
    const float scale = std::min(height / sh, width / sw);
    const float fw = sw * scale;
    const float fh = sh * scale;
    FitRectF r{x + (width - fw) * 0.5f, y + (height - fh) * 0.5f, fw, fh};
    if (mirroredX) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (mirroredY) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}
