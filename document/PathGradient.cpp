#include "document/PathGradient.h"

#include <algorithm>
#include <cmath>

QColor LerpColor(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

QColor ColorOfStops(const QGradientStops& stops, double position)
{
    if (stops.isEmpty())
        return QColor(0, 0, 0, 0);
    if (position <= stops.front().first)
        return stops.front().second;
    for (qsizetype i = 1; i < stops.size(); ++i) {
        if (position <= stops[i].first) {
            const double span = stops[i].first - stops[i - 1].first;
            if (span <= 0.0)
                return stops[i].second;
            return LerpColor(stops[i - 1].second, stops[i].second, (position - stops[i - 1].first) / span);
        }
    }
    return stops.back().second;
}

namespace {

// One triangle (centre, corner i, corner i + 1) solved for
// p - c = a (Vi - c) + b (Vi+1 - c).
struct Triangle {
    bool valid = false;
    double m00 = 0, m01 = 0, m10 = 0, m11 = 0; // inverse of [Vi - c, Vi+1 - c]
    int first = 0;
};

} // namespace

QColor PathGradient::ColorAt(QPointF p) const
{
    const QPointF d = p - centre;
    constexpr double eps = 1e-9;
    for (int i = 0; i < 4; ++i) {
        const QPointF u = corners[size_t(i)] - centre;
        const QPointF v = corners[size_t((i + 1) % 4)] - centre;
        const double det = u.x() * v.y() - u.y() * v.x();
        if (std::fabs(det) < eps)
            continue; // a side through the centre covers nothing
        const double a = (d.x() * v.y() - d.y() * v.x()) / det;
        const double b = (u.x() * d.y() - u.y() * d.x()) / det;
        if (a < -1e-7 || b < -1e-7)
            continue;
        const double t = a + b; // 0 at the centre, 1 on the side
        if (t > 1.0 + 1e-7)
            continue;
        const double towardCentre = std::clamp(1.0 - t, 0.0, 1.0);
        if (!presetStops.isEmpty())
            return ColorOfStops(presetStops, towardCentre);
        const double s = t > eps ? std::clamp(b / t, 0.0, 1.0) : 0.0;
        const QColor side = LerpColor(cornerColors[size_t(i)], cornerColors[size_t((i + 1) % 4)], s);
        const double share = blend ? blend(towardCentre) : towardCentre;
        return LerpColor(side, centreColor, share);
    }
    return QColor(0, 0, 0, 0);
}

QImage PathGradient::Render(const QRectF& rect, QSize size) const
{
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const double sx = rect.width() / size.width();
    const double sy = rect.height() / size.height();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double py = rect.y() + (y + 0.5) * sy;
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = ColorAt(QPointF(rect.x() + (x + 0.5) * sx, py));
            line[x] = c.alpha() == 0 ? 0x00FFFFFFu : c.rgba();
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
