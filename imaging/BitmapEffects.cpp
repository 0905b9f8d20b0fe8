#include "imaging/BitmapEffects.h"

#include "imaging/PixelRows.h"
#include "imaging/SmoothStretch.h"
#include "imaging/Vectorise.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr QRgb kTransparentWhite = 0x00FFFFFFu;

// A colour-matrix effect as linear maps: out = clamp(v × scale + offset)
// per channel, offset in channel units.
struct LinearMap {
    double scale = 1.0;
    double offset = 0.0;

    // The map in 16.16 fixed point (add includes the rounding half), when
    // every product and sum stays within 32 bits.
    bool Fixed(int32_t& mul, int32_t& add) const
    {
        constexpr double kLimit = 2147483647.0;
        if (!(std::fabs(scale) * 65536.0 * 255.0 + std::fabs(offset) * 65536.0 + 32768.0 < kLimit))
            return false; // also refuses NaN
        mul = int32_t(std::lround(scale * 65536.0));
        add = int32_t(std::lround(offset * 65536.0)) + 32768;
        return std::abs(int64_t(mul)) * 255 + std::abs(int64_t(add)) <= int64_t(kLimit);
    }
    uint32_t Apply(uint32_t v) const
    {
        const double out = std::floor(double(v) * scale + offset + 0.5);
        if (!(out > 0.0))
            return 0; // NaN clears, as a negative value does
        return out >= 255.0 ? 255u : uint32_t(out);
    }
};

// Fixed-point arithmetic keeps the effect one vectorisable pass over memory.
VELMORA_VECTORISE void applyFixed(QImage& image, int32_t am, int32_t aa, int32_t cm, int32_t ca)
{
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = line[x];
            const int32_t a = std::clamp((int32_t(p >> 24) * am + aa) >> 16, 0, 255);
            const int32_t r = std::clamp((int32_t((p >> 16) & 0xFF) * cm + ca) >> 16, 0, 255);
            const int32_t g = std::clamp((int32_t((p >> 8) & 0xFF) * cm + ca) >> 16, 0, 255);
            const int32_t b = std::clamp((int32_t(p & 0xFF) * cm + ca) >> 16, 0, 255);
            const uint32_t out = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
            line[x] = a == 0 ? kTransparentWhite : out;
        }
    }
}

// Applies the maps the way the picture is redrawn over a cleared
// (transparent white) copy of itself: a pixel that ends fully transparent
// leaves the transparent white underneath.
void applyLinear(QImage& image, const LinearMap& alpha, const LinearMap& colour)
{
    int32_t am = 0, aa = 0, cm = 0, ca = 0;
    if (alpha.Fixed(am, aa) && colour.Fixed(cm, ca)) {
        applyFixed(image, am, aa, cm, ca);
        return;
    }
    // Factors no dialog gives (a damaged album's, say): every channel soon
    // saturates, but only exact arithmetic says which way.
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = line[x];
            const uint32_t a = alpha.Apply(p >> 24);
            line[x] = a == 0 ? kTransparentWhite
                             : (a << 24) | (colour.Apply((p >> 16) & 0xFF) << 16) |
                                   (colour.Apply((p >> 8) & 0xFF) << 8) | colour.Apply(p & 0xFF);
        }
    }
}

VELMORA_VECTORISE void applyGrey(QImage& image)
{
    // Weights in 16.16 fixed point; they sum to exactly 1.0.
    constexpr uint32_t kR = 19595, kG = 38470, kB = 7471;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = line[x];
            const uint32_t g = (((p >> 16) & 0xFF) * kR + ((p >> 8) & 0xFF) * kG + (p & 0xFF) * kB + 32768) >> 16;
            line[x] = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
        }
    }
}

int safeTruncate(float v)
{
    if (!(std::fabs(v) < 1e9f))
        return v > 0 ? 1000000000 : -1000000000;
    return static_cast<int>(v);
}

// Each pixel takes the smaller of its alpha and the source's.
VELMORA_VECTORISE void lowerAlphaRow(uint32_t* line, const uint32_t* source, int count)
{
    for (int x = 0; x < count; ++x) {
        const uint32_t a = std::min(line[x] >> 24, source[x] >> 24);
        line[x] = (line[x] & 0x00FFFFFFu) | (a << 24);
    }
}

// Each pixel copied; a fully transparent one becomes transparent white.
VELMORA_VECTORISE void copyClearingTransparent(uint32_t* out, const uint32_t* in, int count)
{
    for (int x = 0; x < count; ++x)
        out[x] = (in[x] >> 24) == 0 ? kTransparentWhite : in[x];
}

// Rows worked on at once by the stretching effects: a band stays in the cache.
constexpr int kBandRows = 32;

// The picture premultiplied, for SmoothStretch, when the effect can stretch
// it row by row; null when Qt's drawing has to do it (shrinking, same size,
// formats whose conversion could round otherwise).
QImage stretchSource(const QImage& picture, int w, int h)
{
    const QImage::Format f = picture.format();
    if (!SmoothStretch::Handles(picture.size(), w, h) ||
        (f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_RGB32))
        return {};
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A premultiplied row back to plain pixels as Qt's conversion makes them
// (its rounding differs from qUnpremultiply's), through scratch, a row of
// the same width; fully transparent pixels become transparent white.
void unpremultiplyRowAsQt(uint32_t* line, QImage& scratch)
{
    const int w = scratch.width();
    std::memcpy(scratch.scanLine(0), line, size_t(w) * sizeof(uint32_t));
    scratch.convertTo(QImage::Format_ARGB32);
    copyClearingTransparent(line, reinterpret_cast<const uint32_t*>(scratch.constScanLine(0)), w);
    scratch.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture stretched over the bitmap row by row and drawn on it, as
// QPainter draws it on the premultiplied bitmap: one pass over the bitmap.
// A row that is not all opaque goes back to plain pixels through Qt's own
// conversion.
void drawStretched(QImage* bitmap, const QImage& source)
{
    const int w = bitmap->width();
    const int h = bitmap->height();
    SmoothStretch stretch(source, w, h);
    QImage mixed(w, 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bitmap->scanLine(y));
        if (!stretch.PremultiplyAndDrawOver(y, line))
            unpremultiplyRowAsQt(line, mixed);
    }
}

// Qt's conversion to premultiplied pixels, in place (Qt converts a picture
// over memory it does not own into a copy).
VELMORA_VECTORISE void premultiplyRow(uint32_t* line, int count)
{
    for (int x = 0; x < count; ++x)
        line[x] = qPremultiply(line[x]);
}

// Fully transparent pixels become transparent white, opaque ones stay: what
// Qt's conversion back to plain pixels and the clearing make of them. True
// when a translucent pixel needs the conversion.
VELMORA_VECTORISE bool clearRowFindTranslucent(uint32_t* line, int count)
{
    uint32_t translucent = 0;
    for (int x = 0; x < count; ++x) {
        const uint32_t a = line[x] >> 24;
        translucent |= uint32_t(a - 1u < 254u);
        line[x] = a == 0 ? kTransparentWhite : line[x];
    }
    return translucent != 0;
}

} // namespace

namespace effects {

bool PrepareArgb(QImage* bitmap)
{
    if (!bitmap || bitmap->isNull() || bitmap->width() <= 0 || bitmap->height() <= 0)
        return false;
    if (bitmap->format() != QImage::Format_ARGB32)
        *bitmap = bitmap->convertToFormat(QImage::Format_ARGB32);
    return !bitmap->isNull();
}

void PaintOnArgb(QImage* bitmap, const std::function<void(QPainter&)>& paint)
{
    if (!PrepareArgb(bitmap))
        return;
    // Converted in place, also over pooled memory: no second picture of the
    // same size. Qt's conversions give the same pixels.
    const int w = bitmap->width();
    for (int y = 0; y < bitmap->height(); ++y)
        premultiplyRow(reinterpret_cast<uint32_t*>(bitmap->scanLine(y)), w);
    bitmap->reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    PaintPremultipliedToArgb(bitmap, paint);
}

void PaintPremultipliedToArgb(QImage* bitmap, const std::function<void(QPainter&)>& paint)
{
    if (!bitmap || bitmap->isNull() || bitmap->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    {
        QPainter painter(bitmap);
        paint(painter);
    }
    PremultipliedToArgb(bitmap);
}

void PremultipliedToArgb(QImage* bitmap)
{
    if (!bitmap || bitmap->isNull() || bitmap->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const int w = bitmap->width();
    QImage scratch(w, 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bitmap->height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bitmap->scanLine(y));
        if (clearRowFindTranslucent(line, w))
            unpremultiplyRowAsQt(line, scratch);
    }
    bitmap->reinterpretAsFormat(QImage::Format_ARGB32);
}

} // namespace effects

void FadeBitmap(QImage* bitmap, int percent)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    applyLinear(*bitmap, LinearMap{(100.0 - percent) / 100.0, 0.0}, LinearMap{});
}

void FadeAndShiftBitmap(QImage* bitmap, float offset, int percent)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    applyLinear(*bitmap, LinearMap{(100.0 - percent) / 100.0, 0.0}, LinearMap{1.0, double(offset) * 255.0});
}

void AdjustBitmapContrast(QImage* bitmap, int value)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    const double v = value;
    const double c = v < 0 ? (v + 255.0) / 255.0 : (v + 20.0) / 20.0;
    applyLinear(*bitmap, LinearMap{}, LinearMap{c, (1.0 - c) / 2.0 * 255.0});
}

void GrayscaleBitmap(QImage* bitmap)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    applyGrey(*bitmap);
}

void MaskBitmapByLuminance(QImage* bitmap, const QImage* mask)
{
    if (!mask || mask->isNull() || !effects::PrepareArgb(bitmap))
        return;
    const int w = bitmap->width();
    const int h = bitmap->height();
    // The mask is stretched over opaque black (transparent parts of the mask
    // show the black and so hide). Over opaque black the colour channels are
    // the stretched mask's premultiplied ones, so they are taken as they are.
    if (const QImage source = stretchSource(*mask, w, h); !source.isNull()) {
        SmoothStretch stretch(source, w, h);
        for (int y = 0; y < h; ++y)
            stretch.CapAlphaByGrey(y, reinterpret_cast<uint32_t*>(bitmap->scanLine(y)));
        return;
    }
    // Otherwise Qt stretches it, a band of rows at a time so that no second
    // picture of the full size is needed; the band's alpha is never read.
    QImage band(w, std::min(h, kBandRows), QImage::Format_ARGB32_Premultiplied);
    for (int top = 0; top < h; top += kBandRows) {
        const int rows = std::min(kBandRows, h - top);
        {
            QPainter painter(&band);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, -top, w, h), *mask);
        }
        for (int y = 0; y < rows; ++y)
            CapAlphaByGreyRow(reinterpret_cast<uint32_t*>(bitmap->scanLine(top + y)),
                              reinterpret_cast<const uint32_t*>(band.constScanLine(y)), w);
    }
}

void DrawBitmapOnto(QImage* bitmap, const QImage* picture)
{
    if (!picture || picture->isNull() || !effects::PrepareArgb(bitmap))
        return;
    const int w = bitmap->width();
    const int h = bitmap->height();
    if (const QImage source = stretchSource(*picture, w, h); !source.isNull()) {
        drawStretched(bitmap, source);
        return;
    }
    // Otherwise Qt draws it, a band of rows at a time, so that the
    // premultiplied copy, the drawing and the way back stay in the cache.
    QImage band(w, std::min(h, kBandRows), QImage::Format_ARGB32);
    const size_t rowBytes = size_t(w) * sizeof(uint32_t);
    for (int top = 0; top < h; top += kBandRows) {
        const int rows = std::min(kBandRows, h - top);
        for (int y = 0; y < rows; ++y)
            std::memcpy(band.scanLine(y), bitmap->constScanLine(top + y), rowBytes);
        band.convertTo(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&band);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(0, -top, w, h), *picture);
        }
        band.convertTo(QImage::Format_ARGB32);
        for (int y = 0; y < rows; ++y)
            copyClearingTransparent(reinterpret_cast<uint32_t*>(bitmap->scanLine(top + y)),
                                    reinterpret_cast<const uint32_t*>(band.constScanLine(y)), w);
    }
}

void CopyAlphaFromBitmap(QImage* bitmap, const QImage* source, float dx, float dy)
{
    if (!source || source->isNull() || !effects::PrepareArgb(bitmap))
        return;
    QImage src = source->format() == QImage::Format_ARGB32 ? *source : source->convertToFormat(QImage::Format_ARGB32);
    const int ox = safeTruncate(dx);
    const int oy = safeTruncate(dy);
    const int w = bitmap->width();
    const int h = bitmap->height();
    // Columns and rows whose moved position lies inside the source.
    const int x0 = std::max(0, -ox);
    const int x1 = int(std::min<int64_t>(w, int64_t(src.width()) - ox));
    const int y0 = std::max(0, -oy);
    const int y1 = int(std::min<int64_t>(h, int64_t(src.height()) - oy));
    if (x1 <= x0)
        return; // no column lands inside the source
    for (int y = y0; y < y1; ++y)
        lowerAlphaRow(reinterpret_cast<uint32_t*>(bitmap->scanLine(y)) + x0,
                      reinterpret_cast<const uint32_t*>(src.constScanLine(y + oy)) + x0 + ox, x1 - x0);
}

namespace {

VELMORA_VECTORISE void clearFlagsRow(const uint32_t* line, uint8_t* flags, int count, uint32_t threshold)
{
    for (int x = 0; x < count; ++x)
        flags[x] = (line[x] >> 24) < threshold;
}

// near[i] = any of the three rows' flags at i - 1, i, i + 1 (flags have one
// extra entry on each side).
VELMORA_VECTORISE void nearRow(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* near, int count)
{
    for (int i = 0; i < count; ++i) {
        near[i] =
            up[i] | mid[i] | down[i] | up[i + 1] | mid[i + 1] | down[i + 1] | up[i + 2] | mid[i + 2] | down[i + 2];
    }
}

// Works on the picture's alpha in place. Lowering never takes an alpha below
// ramp[0] (which is at least the threshold), so which pixels are clear and
// which are visited is fixed by the alphas before the first change; and as
// every change takes a minimum, the order of the changes does not matter
// either. So the walk first lists each source pixel with its case (keeping the
// clear flags of three rows at hand and skipping every pixel without a clear
// neighbour), then applies each kind of case over the whole picture at once:
// a pixel's alpha is capped by the ramp at its distance from the nearest
// source of that kind that reaches it. Lines take one scan each way. Quarter
// discs whose extent is the full radius take an exact one-sided distance
// transform per quadrant (a column pass and a lower envelope of parabolas
// along each row), O(pixels); only discs cut short by a border, whose reach
// differs from source to source, are drawn one by one.
class Feather {
public:
    Feather(QImage& image, int64_t r)
        : m_w(image.width()), m_h(image.height()), m_r(int(std::min<int64_t>(r, std::max(m_w, m_h)))),
          m_bits(reinterpret_cast<uint32_t*>(image.bits())), m_stride(image.bytesPerLine() / 4)
    {
        // Extents never pass the picture's size, so only that much of the
        // ramp is ever read.
        m_ramp.resize(size_t(m_r));
        for (int64_t i = 0; i < m_r; ++i) {
            // At least 1: with a radius above 255 the first step would be 0,
            // nothing would count as clear and large pictures would not feather.
            m_ramp[size_t(i)] = uint8_t(std::max<int64_t>(1, ((i + 1) * 255) / r));
        }
        m_threshold = std::min<int>(m_ramp[0], 50);
    }

    void run()
    {
        m_sources.clear();
        m_rowStart.assign(size_t(m_h) + 1, 0);
        m_rowKinds.assign(size_t(m_h), 0);
        const bool any = findCases();
        if (!any)
            return;
        lines();
        for (const Quadrant& q : kQuadrants)
            discs(q);
    }

private:
    // What a pixel does, by the first case that matches.
    enum Case : uint8_t { kNone, kLineRight, kLineDown, kLineLeft, kLineUp, kDisc0, kDisc1, kDisc2, kDisc3 };
    // A quarter disc's directions and the case that draws it.
    struct Quadrant {
        int sx, sy;
        uint8_t kind;
    };
    static constexpr Quadrant kQuadrants[4] = {
        {1, 1, kDisc0}, {-1, 1, kDisc1}, {-1, -1, kDisc2}, {1, -1, kDisc3}};

    bool findCases()
    {
        const size_t pw = size_t(m_w) + 2;
        std::vector<uint8_t> up(pw), mid(pw), down(pw), near(size_t(m_w) + 8, 0);
        flagsOf(-1, up);
        flagsOf(0, mid);
        flagsOf(1, down);
        bool any = false;
        for (int y = 0; y < m_h; ++y) {
            m_rows[0] = up.data();
            m_rows[1] = mid.data();
            m_rows[2] = down.data();
            nearRow(up.data(), mid.data(), down.data(), near.data(), m_w);
            const uint32_t* line = m_bits + ptrdiff_t(y) * m_stride;
            m_rowStart[size_t(y)] = m_sources.size();
            for (int x = 0; x < m_w; ++x) {
                if ((x & 7) == 0) {
                    // Skip eight pixels at once when none has a clear neighbour.
                    uint64_t word;
                    std::memcpy(&word, &near[size_t(x)], 8);
                    if (word == 0) {
                        x += 7;
                        continue;
                    }
                }
                if (!near[size_t(x)])
                    continue;
                if ((line[x] >> 24) < m_ramp[0])
                    continue;
                const uint8_t kind = caseOf(x);
                if (kind == kNone)
                    continue;
                any = true;
                m_sources.push_back({x, kind});
                m_rowKinds[size_t(y)] |= uint16_t(1u << kind);
            }
            std::swap(up, mid);
            std::swap(mid, down);
            flagsOf(y + 2, down);
        }
        m_rowStart[size_t(m_h)] = m_sources.size();
        return any;
    }

    // Clear flags of row y with a clear pixel on each side; rows outside the
    // picture are all clear.
    void flagsOf(int y, std::vector<uint8_t>& flags) const
    {
        if (y < 0 || y >= m_h) {
            std::fill(flags.begin(), flags.end(), uint8_t(1));
            return;
        }
        const uint32_t* line = m_bits + ptrdiff_t(y) * m_stride;
        flags.front() = 1;
        flags.back() = 1;
        clearFlagsRow(line, flags.data() + 1, m_w, uint32_t(m_threshold));
    }
    // dy in -1..1 relative to the row being walked.
    bool clear(int x, int dy) const { return m_rows[dy + 1][x + 1]; }
    void lower(int x, int y, int step)
    {
        uint32_t& p = m_bits[ptrdiff_t(y) * m_stride + x];
        const uint32_t a = std::min<uint32_t>(p >> 24, m_ramp[size_t(step)]);
        p = (p & 0x00FFFFFFu) | (a << 24);
    }
    // The sources of row y, left to right.
    struct Source {
        int x;
        uint8_t kind;
    };
    const Source* rowBegin(int y) const { return m_sources.data() + m_rowStart[size_t(y)]; }
    const Source* rowEnd(int y) const { return m_sources.data() + m_rowStart[size_t(y) + 1]; }
    bool rowHas(int y, uint8_t kind) const { return (m_rowKinds[size_t(y)] >> kind) & 1u; }

    uint8_t caseOf(int x) const
    {
        const bool ul = clear(x - 1, -1), u = clear(x, -1), ur = clear(x + 1, -1);
        const bool l = clear(x - 1, 0), r = clear(x + 1, 0);
        const bool ll = clear(x - 1, 1), lo = clear(x, 1), lr = clear(x + 1, 1);
        if (ul && u && l)
            return kDisc0;
        if (ur && u && r)
            return kDisc1;
        if (lr && r && lo)
            return kDisc2;
        if ((!ll || !lo) && l)
            return kLineRight;
        if (ll && lo && l)
            return kDisc3;
        if (u)
            return kLineDown;
        if (r)
            return kLineLeft;
        if (lo)
            return kLineUp;
        if (ul)
            return kDisc0;
        if (ur)
            return kDisc1;
        if (lr)
            return kDisc2;
        if (ll)
            return kDisc3;
        return kNone;
    }

    // A line from a source reaches k pixels on while k is below the radius
    // and the extent: to the picture's last column or row going right or
    // down, and short of column or row 0 going left or up (the extent there
    // is the source's own x or y).
    void lines()
    {
        const int R = m_r;
        // Along rows: from each source up to the radius or the next source of
        // its kind, which is nearer from there on.
        for (int y = 0; y < m_h; ++y) {
            if (rowHas(y, kLineRight)) {
                int pending = -1;
                const auto reachFrom = [&](int x, int next) {
                    const int stop = int(std::min<int64_t>(next, int64_t(x) + R));
                    for (int t = x; t < stop; ++t)
                        lower(t, y, t - x);
                };
                for (const Source* at = rowBegin(y); at != rowEnd(y); ++at) {
                    if (at->kind != kLineRight)
                        continue;
                    if (pending >= 0)
                        reachFrom(pending, at->x);
                    pending = at->x;
                }
                if (pending >= 0)
                    reachFrom(pending, m_w);
            }
            if (rowHas(y, kLineLeft)) {
                // Reaches x - k for k below min(R, x): never column 0.
                int previous = 0;
                for (const Source* at = rowBegin(y); at != rowEnd(y); ++at) {
                    if (at->kind != kLineLeft)
                        continue;
                    const int x = at->x;
                    const int stop = std::max({previous, x - R, 0});
                    for (int t = x; t > stop; --t)
                        lower(t, y, x - t);
                    previous = x;
                }
            }
        }
        // Columns: only rows within the radius of a row with such a source.
        std::vector<int> from(static_cast<size_t>(m_w), -1);
        int reach = -1;
        for (int y = 0; y < m_h; ++y) {
            if (rowHas(y, kLineDown)) {
                reach = y + R - 1;
                for (const Source* at = rowBegin(y); at != rowEnd(y); ++at)
                    if (at->kind == kLineDown)
                        from[size_t(at->x)] = y;
            }
            if (y > reach)
                continue;
            for (int x = 0; x < m_w; ++x) {
                const int s = from[size_t(x)];
                if (s >= 0 && y - s < R)
                    lower(x, y, y - s);
            }
        }
        std::fill(from.begin(), from.end(), -1);
        reach = m_h;
        for (int y = m_h - 1; y >= 1; --y) {
            if (rowHas(y, kLineUp)) {
                reach = y - R + 1;
                for (const Source* at = rowBegin(y); at != rowEnd(y); ++at)
                    if (at->kind == kLineUp)
                        from[size_t(at->x)] = y;
            }
            if (y < reach)
                continue;
            for (int x = 0; x < m_w; ++x) {
                const int s = from[size_t(x)];
                if (s >= 0 && s - y < R)
                    lower(x, y, s - y);
            }
        }
    }

    static int isqrt(int64_t n)
    {
        int64_t k = int64_t(std::sqrt(double(n)));
        while (k * k > n)
            --k;
        while ((k + 1) * (k + 1) <= n)
            ++k;
        return int(k);
    }

    // Quarter disc from (x, y) in the direction (sx, sy) with that extent:
    // the pixels dx, dy on whose distance d (whole pixels) is below it.
    void disc(int x, int y, int sx, int sy, int extent)
    {
        for (int dx = 0; dx < extent; ++dx) {
            for (int dy = 0; dy < extent; ++dy) {
                const int d = int(std::sqrt(double(dx * dx + dy * dy)));
                if (d > extent - 1)
                    break;
                lower(x + sx * dx, y + sy * dy, d);
            }
        }
    }

    // The discs of one quadrant. In coordinates turned so that the disc
    // opens towards growing X and Y, a source's extent is the radius unless
    // a border comes first: going right or down the disc may reach the
    // last column or row, going left or up it stops short of column or row
    // 0, so the room is w - X or w - 1 - X. Sources with the full radius
    // reach the pixels whose squared distance is below R squared, so the
    // nearest of them decides: a one-sided squared-distance transform. The
    // others are drawn one by one.
    void discs(const Quadrant& q)
    {
        const int R = m_r;
        const int roomW = q.sx > 0 ? m_w : m_w - 1;
        const int roomH = q.sy > 0 ? m_h : m_h - 1;
        const auto realX = [&](int X) { return q.sx > 0 ? X : m_w - 1 - X; };
        const auto realY = [&](int Y) { return q.sy > 0 ? Y : m_h - 1 - Y; };
        const int64_t R2 = int64_t(R) * R;
        constexpr int64_t kFar = INT64_MAX / 4;
        // Per column, the last row (turned) of a full-radius source so far.
        std::vector<int> lastFull(size_t(m_w), -1);
        std::vector<int> vertex(static_cast<size_t>(m_w));
        std::vector<int64_t> height(static_cast<size_t>(m_w));
        std::vector<double> from(size_t(m_w) + 1);
        // Rows up to reach have a full source within the radius above them;
        // columns from first on have had one, none after last.
        int reach = -1;
        int first = m_w;
        int last = -1;
        for (int Y = 0; Y < m_h; ++Y) {
            const int y = realY(Y);
            if (rowHas(y, q.kind)) {
                for (const Source* at = rowBegin(y); at != rowEnd(y); ++at) {
                    if (at->kind != q.kind)
                        continue;
                    const int x = at->x;
                    const int X = realX(x);
                    const int extent = std::min({R, roomW - X, roomH - Y});
                    if (extent == R) {
                        lastFull[size_t(X)] = Y;
                        reach = Y + R - 1;
                        first = std::min(first, X);
                        last = std::max(last, X);
                    } else if (extent > 0) {
                        disc(x, y, q.sx, q.sy, extent);
                    }
                }
            }
            if (Y > reach)
                continue;
            // Lower envelope of the parabolas (X - v)^2 + g(v)^2, taken at each
            // X from those with v <= X only.
            int k = -1;
            int at = 0;
            const int end = int(std::min<int64_t>(m_w, int64_t(last) + R));
            for (int X = first; X < end; ++X) {
                const int s = lastFull[size_t(X)];
                if (s >= 0 && Y - s < R) {
                    const int64_t g = int64_t(Y - s) * (Y - s);
                    double start = -1e300;
                    while (k >= 0) {
                        const int v = vertex[size_t(k)];
                        start = (double(g + int64_t(X) * X) - double(height[size_t(k)] + int64_t(v) * v)) /
                                (2.0 * double(X - v));
                        if (start > from[size_t(k)])
                            break;
                        --k;
                    }
                    if (k < 0)
                        start = -1e300;
                    ++k;
                    vertex[size_t(k)] = X;
                    height[size_t(k)] = g;
                    from[size_t(k)] = start;
                    if (at > k)
                        at = k;
                }
                if (k < 0)
                    continue;
                while (at < k && from[size_t(at) + 1] <= double(X))
                    ++at;
                const int64_t dx = X - vertex[size_t(at)];
                const int64_t d2 = dx * dx + height[size_t(at)];
                if (d2 < R2 && d2 < kFar)
                    lower(realX(X), y, isqrt(d2));
            }
        }
    }

    int m_w;
    int m_h;
    int m_r;
    uint32_t* m_bits;
    ptrdiff_t m_stride;
    int m_threshold = 0;
    std::vector<uint8_t> m_ramp;
    std::vector<Source> m_sources;  // every source, row by row
    std::vector<size_t> m_rowStart; // per row, its first source in m_sources
    std::vector<uint16_t> m_rowKinds; // per row, a bit for each case kind in it
    const uint8_t* m_rows[3] = {nullptr, nullptr, nullptr};
};

} // namespace

void FeatherBitmapEdges(QImage* bitmap, int percent)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    const int64_t r = int64_t(percent) * std::min(bitmap->width(), bitmap->height()) / 100;
    if (r <= 1)
        return;
    Feather feather(*bitmap, r);
    feather.run();
}

int RotateFlipTypeForIndex(int index)
{
    static constexpr int kTypes[15] = {1, 2, 3, 4, 5, 6, 7, 6, 7, 4, 5, 2, 3, 0, 1};
    if (index < 0 || index > 14)
        return -1;
    return kTypes[index];
}

void RotateFlipBitmap(int index, QImage* bitmap)
{
    const int type = RotateFlipTypeForIndex(index);
    if (type <= 0 || !effects::PrepareArgb(bitmap))
        return;
    const int w = bitmap->width();
    const int h = bitmap->height();
    if (type == 2 || type == 4 || type == 6) {
        // Same size: swap pixels in place instead of making a new picture.
        const bool rows = type != 4;    // 180 degrees and top-bottom reverse the rows
        const bool columns = type != 6; // 180 degrees and left-right reverse each row
        for (int y = 0; y < (rows ? (h + 1) / 2 : h); ++y) {
            auto* a = reinterpret_cast<uint32_t*>(bitmap->scanLine(y));
            auto* b = reinterpret_cast<uint32_t*>(bitmap->scanLine(rows ? h - 1 - y : y));
            if (a == b) {
                if (columns)
                    std::reverse(a, a + w);
                continue;
            }
            if (columns) {
                std::reverse(a, a + w);
                std::reverse(b, b + w);
            }
            std::swap_ranges(a, a + w, b);
        }
        return;
    }
    const bool swap = type & 1;
    const int dw = swap ? h : w;
    const int dh = swap ? w : h;
    // Source position of destination pixel (dx, dy): sx = ax dx + bx dy + cx,
    // sy = ay dx + by dy + cy.
    int ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
    switch (type) {
    case 1:
        bx = 1;
        ay = -1;
        cy = h - 1;
        break; // 90 degrees
    case 2:
        ax = -1;
        cx = w - 1;
        by = -1;
        cy = h - 1;
        break; // 180 degrees
    case 3:
        bx = -1;
        cx = w - 1;
        ay = 1;
        break; // 270 degrees
    case 4:
        ax = -1;
        cx = w - 1;
        by = 1;
        break; // mirror left-right
    case 5:
        bx = 1;
        ay = 1;
        break; // 90 degrees, mirrored
    case 6:
        ax = 1;
        by = -1;
        cy = h - 1;
        break; // mirror top-bottom
    case 7:
        bx = -1;
        cx = w - 1;
        ay = -1;
        cy = h - 1;
        break; // 270 degrees, mirrored
    }
    QImage out(dw, dh, QImage::Format_ARGB32);
    if (out.isNull())
        return;
    const auto* src = reinterpret_cast<const uint32_t*>(bitmap->constBits());
    const ptrdiff_t stride = bitmap->bytesPerLine() / 4;
    const ptrdiff_t stepX = ax + ay * stride;
    // Tiles keep both the reads and the writes of a turn within the cache.
    constexpr int kTile = 64;
    for (int ty = 0; ty < dh; ty += kTile) {
        const int yEnd = std::min(dh, ty + kTile);
        for (int tx = 0; tx < dw; tx += kTile) {
            const int xEnd = std::min(dw, tx + kTile);
            for (int dy = ty; dy < yEnd; ++dy) {
                auto* line = reinterpret_cast<uint32_t*>(out.scanLine(dy));
                const uint32_t* s = src + (ax * tx + bx * dy + cx) + (ay * tx + by * dy + cy) * stride;
                for (int dx = tx; dx < xEnd; ++dx, s += stepX)
                    line[dx] = *s;
            }
        }
    }
    *bitmap = out;
}
