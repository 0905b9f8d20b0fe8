#include "document/PathGradient.h"

#include <algorithm>
#include <cmath>

QColor LerpColor(const QColor& a, const QColor& b, double t)
{
    auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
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

// The colour at a point, prepared for many pixels: triangle inverses,
// colours as numbers and the blend or preset as a table over the position.
// A point lies in the triangle (centre, corner i, corner i + 1) when
// p - c = a (Vi - c) + b (Vi+1 - c) with a, b >= 0 and t = a + b <= 1; t runs
// from 0 at the centre to 1 on the side, b / t says where along the side.
class Sampler {
public:
    explicit Sampler(const PathGradient& g) : m_centre(g.centre)
    {
        for (int i = 0; i < 4; ++i) {
            const QPointF u = g.corners[size_t(i)] - g.centre;
            const QPointF v = g.corners[size_t((i + 1) % 4)] - g.centre;
            const double det = u.x() * v.y() - u.y() * v.x();
            Side& side = m_sides[size_t(i)];
            side.valid = std::fabs(det) >= 1e-9;
            if (side.valid) {
                side.ax = v.y() / det;
                side.ay = -v.x() / det;
                side.bx = -u.y() / det;
                side.by = u.x() / det;
            }
            side.from = components(g.cornerColors[size_t(i)]);
            side.to = components(g.cornerColors[size_t((i + 1) % 4)]);
        }
        m_centreColor = components(g.centreColor);
        m_preset = !g.presetStops.isEmpty();
        for (int k = 0; k <= kSteps; ++k) {
            const double p = double(k) / kSteps;
            if (m_preset)
                m_presetTable[size_t(k)] = ColorOfStops(g.presetStops, p).rgba();
            else
                m_share[size_t(k)] = g.blend ? g.blend(p) : p;
        }
    }

    QRgb At(double px, double py) const
    {
        const double dx = px - m_centre.x();
        const double dy = py - m_centre.y();
        for (const Side& side : m_sides) {
            if (!side.valid)
                continue;
            const double a = dx * side.ax + dy * side.ay;
            const double b = dx * side.bx + dy * side.by;
            if (a < -1e-7 || b < -1e-7)
                continue;
            const double t = a + b;
            if (t > 1.0 + 1e-7)
                continue;
            const int k = int(std::clamp(1.0 - t, 0.0, 1.0) * kSteps + 0.5);
            if (m_preset)
                return m_presetTable[size_t(k)];
            const double s = t > 1e-9 ? std::clamp(b / t, 0.0, 1.0) : 0.0;
            const double share = m_share[size_t(k)];
            std::array<double, 4> c;
            for (size_t j = 0; j < 4; ++j) {
                const double edge = side.from[j] + (side.to[j] - side.from[j]) * s;
                c[j] = edge + (m_centreColor[j] - edge) * share;
            }
            // Components stay within 0..255: both ends of each mix are colours.
            const int alpha = int(c[3] + 0.5);
            if (alpha <= 0)
                return 0x00FFFFFFu;
            return qRgba(int(c[0] + 0.5), int(c[1] + 0.5), int(c[2] + 0.5), alpha);
        }
        return 0x00FFFFFFu;
    }

private:
    static constexpr int kSteps = 1024;
    static std::array<double, 4> components(const QColor& c)
    {
        return {double(c.red()), double(c.green()), double(c.blue()), double(c.alpha())};
    }
    struct Side {
        bool valid = false;
        double ax = 0, ay = 0, bx = 0, by = 0;
        std::array<double, 4> from{}, to{};
    };
    QPointF m_centre;
    std::array<Side, 4> m_sides;
    std::array<double, 4> m_centreColor{};
    bool m_preset = false;
    std::array<double, kSteps + 1> m_share{};
    std::array<QRgb, kSteps + 1> m_presetTable{};
};

} // namespace

QImage PathGradient::Render(const QRectF& rect, QSize size) const
{
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    const Sampler sampler(*this);
    const double sx = rect.width() / size.width();
    const double sy = rect.height() / size.height();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double py = rect.y() + (y + 0.5) * sy;
        for (int x = 0; x < size.width(); ++x)
            line[x] = sampler.At(rect.x() + (x + 0.5) * sx, py);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
