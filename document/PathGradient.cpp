#include "document/PathGradient.h"

#include "document/RunOnThreads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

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

    // Each side's products of one coordinate of a point's offset from the
    // centre: a pixel's column and row terms are worked out once per column
    // and once per row, and their sums are the point's a and b.
    struct Terms {
        std::array<double, 4> a{}, b{};
    };
    Terms ColumnTerms(double px) const
    {
        const double dx = px - m_centre.x();
        Terms t;
        for (size_t i = 0; i < 4; ++i) {
            t.a[i] = dx * m_sides[i].ax;
            t.b[i] = dx * m_sides[i].bx;
        }
        return t;
    }
    Terms RowTerms(double py) const
    {
        const double dy = py - m_centre.y();
        Terms t;
        for (size_t i = 0; i < 4; ++i) {
            t.a[i] = dy * m_sides[i].ay;
            t.b[i] = dy * m_sides[i].by;
        }
        return t;
    }

    QRgb At(const Terms& column, const Terms& row) const
    {
        for (size_t i = 0; i < 4; ++i) {
            const Side& side = m_sides[i];
            if (!side.valid)
                continue;
            const double a = column.a[i] + row.a[i];
            const double b = column.b[i] + row.b[i];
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
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const Sampler sampler(*this);
    const double sx = rect.width() / size.width();
    const double sy = rect.height() / size.height();
    // Every triangle lies within the box of the corners and the centre:
    // pixels whose centre is clearly outside it are clear without asking
    // each triangle (the margin around the area is most of the picture).
    double left = centre.x(), right = centre.x(), top = centre.y(), bottom = centre.y();
    for (const QPointF& p : corners) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    if (!std::isfinite(left + right + top + bottom)) {
        left = top = -std::numeric_limits<double>::infinity();
        right = bottom = std::numeric_limits<double>::infinity();
    }
    const double slack = 1e-3 * (1.0 + std::max(right - left, bottom - top));
    left -= slack;
    right += slack;
    top -= slack;
    bottom += slack;
    const auto firstInside = [](double from, double step, double at) { return std::floor((at - from) / step - 0.5); };
    const int width = size.width();
    const int x0 = int(std::clamp(firstInside(rect.x(), sx, left), 0.0, double(width)));
    const int x1 = int(std::clamp(firstInside(rect.x(), sx, right) + 2.0, double(x0), double(width)));
    std::vector<Sampler::Terms> columns(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        columns[size_t(x - x0)] = sampler.ColumnTerms(rect.x() + (x + 0.5) * sx);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto renderRow = [&](int y) {
        auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
        const double py = rect.y() + (y + 0.5) * sy;
        if (!(py >= top && py <= bottom)) {
            std::fill(line, line + width, 0u);
            return;
        }
        std::fill(line, line + x0, 0u);
        // Premultiplied as the conversion of the whole picture would be.
        const Sampler::Terms row = sampler.RowTerms(py);
        for (int x = x0; x < x1; ++x)
            line[x] = qPremultiply(sampler.At(columns[size_t(x - x0)], row));
        std::fill(line + x1, line + width, 0u);
    };
    // Rows are independent: a large picture is shared out in blocks of rows.
    constexpr int kBlockRows = 32;
    constexpr int64_t kPixelsWorthThreads = 512 * 512;
    const int height = size.height();
    const size_t blocks = size_t((height + kBlockRows - 1) / kBlockRows);
    const auto renderBlock = [&](size_t block) {
        const int from = int(block) * kBlockRows;
        for (int y = from; y < std::min(height, from + kBlockRows); ++y)
            renderRow(y);
    };
    if (int64_t(x1 - x0) * height < kPixelsWorthThreads || !RunOnThreads(blocks, renderBlock)) {
        for (size_t block = 0; block < blocks; ++block)
            renderBlock(block);
    }
    return image;
}
