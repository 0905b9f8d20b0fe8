#include "imaging/PathGradient.h"

#include "imaging/PictureBufferPool.h"
#include "imaging/RunOnThreads.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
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

// The position from the centre (t = 0) to the side (t = 1) in steps from
// the side.
constexpr int kSteps = 1024;
constexpr int kStepCount = kSteps + 1;
// How far outside a triangle a point may lie and still count as inside.
constexpr double kSlack = 1e-7;

// The step of a position, 1 - t clamped to 0..1 (a NaN position, which only
// infinite corners give, takes the centre's step).
inline int stepOf(double t)
{
    double v = 1.0 - t;
    v = v < 1.0 ? v : 1.0;
    v = v > 0.0 ? v : 0.0;
    return int(v * kSteps + 0.5);
}

// Each side's products of the coordinates of a pixel's offset from the
// centre, column terms for every column of the area (side by side, for the
// vector path) and row terms for one row: their sums are the pixel's a and
// b (see Sampler).
struct ColumnTerms {
    int count = 0;
    std::array<std::vector<double>, 4> a, b;
};
struct RowTerms {
    std::array<double, 4> a{}, b{};
};
// Per side, the columns [from, to) outside which a row's pixels certainly
// lie outside the side's triangle.
struct SideSpans {
    std::array<int, 4> from{}, to{};
};

// The columns where column term + row term >= -kSlack: column terms (the
// columns' offsets times one factor) run one way, so those columns are a
// first or last stretch of the row, found by halving. All columns when the
// terms are not finite.
std::pair<int, int> passingColumns(const std::vector<double>& column, double row)
{
    const int count = int(column.size());
    if (count == 0 || !std::isfinite(column.front()) || !std::isfinite(column.back()) || !std::isfinite(row))
        return {0, count};
    const auto passes = [&](int x) { return !(column[size_t(x)] + row < -kSlack); };
    const bool rising = column.back() >= column.front();
    int lo = 0, hi = count; // the first column whose answer differs from column 0's lies in [lo, hi]
    const bool first = passes(0);
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (passes(mid) == first)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (rising)
        return first ? std::pair{0, count} : std::pair{lo, count};
    return first ? std::pair{0, lo} : std::pair{0, 0};
}

// The colour at a point, prepared for many pixels: triangle inverses,
// colours as numbers and the blend or preset as a table over the position.
// A point lies in the triangle (centre, corner i, corner i + 1) when
// p - c = a (Vi - c) + b (Vi+1 - c) with a, b >= 0 and t = a + b <= 1; t runs
// from 0 at the centre to 1 on the side, b / t says where along the side.
// The first such triangle gives the colour.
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
        // Where a side's two corners have one colour (or a preset gives the
        // colour), the colour depends on the step alone: one table entry per
        // step, worked out as for any pixel.
        m_stepped.assign(size_t(4 * kStepCount + 1), 0u); // the last entry: clear
        m_allStepped = true;
        for (size_t i = 0; i < 4; ++i) {
            Side& side = m_sides[i];
            side.stepped = m_preset || side.from == side.to;
            m_allStepped = m_allStepped && (side.stepped || !side.valid);
            for (int k = 0; side.stepped && k <= kSteps; ++k)
                m_stepped[i * kStepCount + size_t(k)] = qPremultiply(Colour(side, k, 0.0, 1.0));
        }
    }

    ColumnTerms Columns(double from, double step, int first, int count) const
    {
        ColumnTerms t;
        t.count = count;
        for (size_t i = 0; i < 4; ++i) {
            t.a[i].resize(size_t(count));
            t.b[i].resize(size_t(count));
        }
        for (int x = 0; x < count; ++x) {
            const double dx = from + (first + x + 0.5) * step - m_centre.x();
            for (size_t i = 0; i < 4; ++i) {
                t.a[i][size_t(x)] = dx * m_sides[i].ax;
                t.b[i][size_t(x)] = dx * m_sides[i].bx;
            }
        }
        return t;
    }
    RowTerms Row(double py) const
    {
        const double dy = py - m_centre.y();
        RowTerms t;
        for (size_t i = 0; i < 4; ++i) {
            t.a[i] = dy * m_sides[i].ay;
            t.b[i] = dy * m_sides[i].by;
        }
        return t;
    }

    SideSpans Spans(const ColumnTerms& columns, const RowTerms& row) const
    {
        SideSpans spans;
        for (size_t i = 0; i < 4; ++i) {
            const Side& side = m_sides[i];
            if (!side.valid)
                continue;
            const auto [aFrom, aTo] = passingColumns(columns.a[i], row.a[i]);
            const auto [bFrom, bTo] = passingColumns(columns.b[i], row.b[i]);
            spans.from[i] = std::max(aFrom, bFrom);
            spans.to[i] = std::max(spans.from[i], std::min(aTo, bTo));
        }
        return spans;
    }

    // Premultiplied pixels of columns [0, count) of a row.
    void Render(const ColumnTerms& columns, const RowTerms& row, QRgb* out, bool vector) const;

private:
    struct Side {
        bool valid = false;
        bool stepped = false;
        double ax = 0, ay = 0, bx = 0, by = 0;
        std::array<double, 4> from{}, to{};
    };

    static std::array<double, 4> components(const QColor& c)
    {
        return {double(c.red()), double(c.green()), double(c.blue()), double(c.alpha())};
    }

    // The colour in the side's triangle at step k, b and t.
    QRgb Colour(const Side& side, int k, double b, double t) const
    {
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

    QRgb At(const ColumnTerms& columns, size_t x, const RowTerms& row) const
    {
        for (size_t i = 0; i < 4; ++i) {
            const Side& side = m_sides[i];
            if (!side.valid)
                continue;
            const double a = columns.a[i][x] + row.a[i];
            const double b = columns.b[i][x] + row.b[i];
            if (a < -kSlack || b < -kSlack)
                continue;
            const double t = a + b;
            if (t > 1.0 + kSlack)
                continue;
            const int k = stepOf(t);
            return side.stepped ? m_stepped[i * kStepCount + size_t(k)] : qPremultiply(Colour(side, k, b, t));
        }
        return 0u;
    }

    QPointF m_centre;
    std::array<Side, 4> m_sides;
    std::array<double, 4> m_centreColor{};
    bool m_preset = false;
    std::array<double, kSteps + 1> m_share{};
    std::array<QRgb, kSteps + 1> m_presetTable{};
    bool m_allStepped = false;
    std::vector<QRgb> m_stepped;
};

#if defined(__GNUC__) && defined(__x86_64__)
#define VELMORA_HAS_AVX2_PATH 1
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Four pixels at a time, each side's test on all four where the side can
// hold one of them, the first side a pixel passes giving its step's table
// entry: the same arithmetic as At, in the same order.
__attribute__((target("avx2"))) void renderStepped(const ColumnTerms& columns, const RowTerms& row,
                                                   const SideSpans& spans, const QRgb* table, QRgb* out)
{
    const __m256d slack = _mm256_set1_pd(-kSlack);
    const __m256d beyond = _mm256_set1_pd(1.0 + kSlack);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d steps = _mm256_set1_pd(kSteps);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d clear = _mm256_set1_pd(4 * kStepCount);
    const int count = columns.count;
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        __m256d found = zero, position = one, offset = clear;
        for (int i = 0; i < 4; ++i) {
            if (x + 4 <= spans.from[i] || x >= spans.to[i])
                continue;
            const __m256d a =
                _mm256_add_pd(_mm256_loadu_pd(columns.a[size_t(i)].data() + x), _mm256_set1_pd(row.a[size_t(i)]));
            const __m256d b =
                _mm256_add_pd(_mm256_loadu_pd(columns.b[size_t(i)].data() + x), _mm256_set1_pd(row.b[size_t(i)]));
            const __m256d t = _mm256_add_pd(a, b);
            const __m256d miss =
                _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(a, slack, _CMP_LT_OQ), _mm256_cmp_pd(b, slack, _CMP_LT_OQ)),
                             _mm256_cmp_pd(t, beyond, _CMP_GT_OQ));
            const __m256d hit = _mm256_andnot_pd(_mm256_or_pd(miss, found), _mm256_castsi256_pd(_mm256_set1_epi32(-1)));
            found = _mm256_or_pd(found, hit);
            position = _mm256_blendv_pd(position, t, hit);
            offset = _mm256_blendv_pd(offset, _mm256_set1_pd(i * kStepCount), hit);
        }
        const __m256d v = _mm256_max_pd(_mm256_min_pd(_mm256_sub_pd(one, position), one), zero);
        const __m128i k = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(v, steps), half));
        alignas(16) int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_add_epi32(k, _mm256_cvttpd_epi32(offset)));
        out[x] = table[index[0]];
        out[x + 1] = table[index[1]];
        out[x + 2] = table[index[2]];
        out[x + 3] = table[index[3]];
    }
    for (; x < count; ++x) {
        QRgb pixel = 0u;
        for (size_t i = 0; i < 4; ++i) {
            if (x < spans.from[i] || x >= spans.to[i])
                continue;
            const double a = columns.a[i][size_t(x)] + row.a[i];
            const double b = columns.b[i][size_t(x)] + row.b[i];
            if (a < -kSlack || b < -kSlack)
                continue;
            const double t = a + b;
            if (t > 1.0 + kSlack)
                continue;
            pixel = table[i * kStepCount + size_t(stepOf(t))];
            break;
        }
        out[x] = pixel;
    }
}
#endif

void Sampler::Render(const ColumnTerms& columns, const RowTerms& row, QRgb* out, bool vector) const
{
#ifdef VELMORA_HAS_AVX2_PATH
    if (vector && m_allStepped) {
        renderStepped(columns, row, Spans(columns, row), m_stepped.data(), out);
        return;
    }
#endif
    for (int x = 0; x < columns.count; ++x)
        out[x] = At(columns, size_t(x), row);
}

} // namespace

QImage PathGradient::Render(const QRectF& rect, QSize size, Instructions instructions) const
{
    QImage image =
        PictureBufferPool::Instance().NewImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const Sampler sampler(*this);
#ifdef VELMORA_HAS_AVX2_PATH
    const bool vector = instructions == Instructions::Fastest && hasAvx2();
#else
    const bool vector = false;
    (void)instructions;
#endif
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
    const ColumnTerms columns = sampler.Columns(rect.x(), sx, x0, x1 - x0);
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
        sampler.Render(columns, sampler.Row(py), line + x0, vector);
        std::fill(line + x1, line + width, 0u);
    };
    // Rows are independent: a large picture is shared out in blocks of rows.
    constexpr int kBlockRows = 32;
    constexpr int64_t kPixelsWorthThreads = 2048 * 2048;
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
