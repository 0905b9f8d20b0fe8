#include "imaging/SmoothStretch.h"

#include "imaging/PixelRows.h"
#include "imaging/Vectorise.h"

#include <QTransform>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kFixedScale = 1 << 16;
constexpr int kHalfPoint = 1 << 15;
// How the columns of a run of eight pixels lie: too far apart for the vector
// path, within eight source columns of the first one's, or within sixteen.
constexpr uint8_t kRunPlain = 0, kRunWithinEight = 1, kRunWithinSixteen = 2;
// Qt works a row through in pieces of this many pixels, each starting its
// position afresh from the floating-point matrix.
constexpr int kPieceLength = 2048;
// How many pixels ahead the vector passes ask for the row they change: the
// work per pixel is too much for the processor's own look-ahead to keep
// memory busy.
constexpr int kPrefetchAhead = 1024;

VELMORA_VECTORISE void mixRows(const uint32_t* s1, const uint32_t* s2, uint32_t disty, uint32_t* rb, uint32_t* ag,
                               int count)
{
    const uint32_t idisty = 256 - disty;
    for (int i = 0; i < count; ++i) {
        const uint32_t t = s1[i], b = s2[i];
        rb[i] = (((t & 0xff00ff) * idisty + (b & 0xff00ff) * disty) >> 8) & 0xff00ff;
        ag[i] = ((((t >> 8) & 0xff00ff) * idisty + ((b >> 8) & 0xff00ff) * disty) >> 8) & 0xff00ff;
    }
}

// rb and ag hold the mixed source row with its first and last column
// repeated on either side, so that the right-hand column of a pixel is always
// the one after its left-hand column.
void mixColumns(const uint32_t* rb, const uint32_t* ag, const int32_t* left, const uint32_t* weight, uint32_t* out,
                int from, int to)
{
    for (int x = from; x < to; ++x) {
        const uint32_t d = weight[x], id = 256 - d;
        const int32_t l = left[x];
        const uint32_t mixedRb = (rb[l] * id + rb[l + 1] * d) & 0xff00ff00;
        const uint32_t mixedAg = (ag[l] * id + ag[l + 1] * d) & 0xff00ff00;
        out[x] = (mixedRb >> 8) | mixedAg;
    }
}

// What the effects do with the stretched pixels: a run of eight at a time on
// the vector path (red and blue, alpha and green, each channel in the low
// byte of its 16-bit half), or any stretch of them on the plain path.
struct RowSink {
    uint32_t* out;
    void Plain(const uint32_t* stretched, int from, int to)
    {
        std::memcpy(out + from, stretched + from, size_t(to - from) * sizeof(uint32_t));
    }
#if defined(__GNUC__) && defined(__x86_64__)
    __attribute__((target("avx2"))) void Run(int x, __m256i rb, __m256i ag)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8)));
    }
#endif
};

struct CapSink {
    uint32_t* line;
    void Plain(const uint32_t* stretched, int from, int to)
    {
        CapAlphaByGreyRow(line + from, stretched + from, to - from);
    }
#if defined(__GNUC__) && defined(__x86_64__)
    __attribute__((target("avx2"))) void Run(int x, __m256i rb, __m256i ag)
    {
        // Red, green + blue in the halves, then their sum; m = (sum × 43691)
        // >> 16 and m >> 1 is sum / 3 for every sum up to 765 (and beyond).
        const __m256i green = _mm256_blend_epi16(ag, _mm256_setzero_si256(), 0xAA);
        const __m256i sum = _mm256_madd_epi16(_mm256_add_epi16(rb, green), _mm256_set1_epi16(1));
        const __m256i m = _mm256_mulhi_epu16(sum, _mm256_set1_epi16(int16_t(0xAAAB)));
        // The level in the alpha byte (bit 23 is m's lowest bit, covered by
        // the ones), every other byte all ones: a byte-wise minimum caps the
        // alpha and keeps the colour.
        const __m256i cap = _mm256_or_si256(_mm256_slli_epi32(m, 23), _mm256_set1_epi32(0x00ffffff));
        auto* at = reinterpret_cast<__m256i*>(line + x);
        _mm_prefetch(reinterpret_cast<const char*>(line + x + kPrefetchAhead), _MM_HINT_T0);
        _mm256_storeu_si256(at, _mm256_min_epu8(_mm256_loadu_si256(at), cap));
    }
#endif
};

#if defined(__GNUC__) && defined(__x86_64__)
// x × f / 255 in each 16-bit half as Qt rounds it: (t + (t >> 8) + 128) >> 8
// with t = x × f, the result in the low byte of the half.
__attribute__((target("avx2"))) inline __m256i byteMul16(__m256i x, __m256i f)
{
    const __m256i t = _mm256_mullo_epi16(x, f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)),
                             8);
}

// The 8-bit factor of each pixel in both 16-bit halves.
__attribute__((target("avx2"))) inline __m256i bothHalves(__m256i factor)
{
    return _mm256_or_si256(factor, _mm256_slli_epi32(factor, 16));
}

// Each channel of the pixels × f / 255, Qt's rounding.
__attribute__((target("avx2"))) inline __m256i pixelsTimes(__m256i pixels, __m256i f)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i rb = byteMul16(_mm256_and_si256(pixels, low), f);
    const __m256i ag = byteMul16(_mm256_and_si256(_mm256_srli_epi32(pixels, 8), low), f);
    return _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
}
#endif

struct DrawOverSink {
    uint32_t* line;
    bool opaque = true;
    void Plain(const uint32_t* stretched, int from, int to)
    {
        opaque = PremultiplyAndDrawOverRow(line + from, stretched + from, to - from) && opaque;
    }
#if defined(__GNUC__) && defined(__x86_64__)
    __attribute__((target("avx2"))) void Run(int x, __m256i rb, __m256i ag)
    {
        const __m256i top = _mm256_set1_epi32(int(0xff000000u));
        const __m256i s = _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
        auto* at = reinterpret_cast<__m256i*>(line + x);
        _mm_prefetch(reinterpret_cast<const char*>(line + x + kPrefetchAhead), _MM_HINT_T0);
        __m256i p = _mm256_loadu_si256(at);
        // qPremultiply (colour × alpha / 255, alpha kept); opaque pixels, the
        // usual ones, stay as they are.
        if (!_mm256_testc_si256(p, top)) {
            const __m256i a = _mm256_srli_epi32(p, 24);
            p = _mm256_or_si256(_mm256_andnot_si256(top, pixelsTimes(p, bothHalves(a))), _mm256_slli_epi32(a, 24));
        }
        // Source over: s + p × (255 - alpha of s) / 255. Where s is clear
        // that is p, where s is opaque it is s.
        __m256i out = p;
        if (!_mm256_testz_si256(s, top))
            out = _mm256_add_epi32(
                s, pixelsTimes(p, bothHalves(_mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(s, 24)))));
        opaque &= _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(out, top), top)) == -1;
        _mm256_storeu_si256(at, out);
    }
#endif
};

// The stretched pixels put over premultiplied ones (a picture drawn on a
// page): where eight of them are opaque, they are stored as they are.
struct OverSink {
    uint32_t* line;
    void Plain(const uint32_t* stretched, int from, int to)
    {
        SourceOverRow(line + from, stretched + from, to - from);
    }
#if defined(__GNUC__) && defined(__x86_64__)
    __attribute__((target("avx2"))) void Run(int x, __m256i rb, __m256i ag)
    {
        const __m256i top = _mm256_set1_epi32(int(0xff000000u));
        const __m256i s = _mm256_or_si256(rb, _mm256_slli_epi32(ag, 8));
        auto* at = reinterpret_cast<__m256i*>(line + x);
        if (_mm256_testc_si256(s, top)) {
            _mm256_storeu_si256(at, s);
            return;
        }
        const __m256i d = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_add_epi32(s, pixelsTimes(d, bothHalves(_mm256_sub_epi32(
                                                                    _mm256_set1_epi32(255), _mm256_srli_epi32(s, 24))))));
    }
#endif
};

#if defined(__GNUC__) && defined(__x86_64__)
#define VELMORA_HAS_AVX2_PATH 1
// Eight pixels at a time: an enlarging stretch moves at most one source
// column a pixel, so the columns of eight pixels lie within eight of the
// first one's (within sixteen for a shrink of up to two), and permutations
// of loaded runs find them (no gathers).
// One channel pair of eight pixels: l + floor((r - l) × d / 256), which is
// Qt's (l × (256 - d) + r × d) >> 8, from the run's mixed columns (l), the
// ones after them (r) and the weights 128 d: 2 (r - l) × 128 d >> 16, one
// multiply per channel pair.
__attribute__((target("avx2"))) inline __m256i mixed(__m256i l, __m256i r, __m256i d128)
{
    return _mm256_add_epi16(l, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(r, l), 1), d128));
}

__attribute__((target("avx2"))) inline __m256i mixRun(const uint32_t* row, __m256i at, __m256i d128)
{
    const __m256i l = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), at);
    const __m256i r = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 1)), at);
    return mixed(l, r, d128);
}

// Each pixel's entry of the sixteen from there: from the first run of eight
// or the second.
__attribute__((target("avx2"))) inline __m256i pickOfSixteen(const uint32_t* from, __m256i at, __m256i second)
{
    const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), at);
    const __m256i high = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8)), at);
    return _mm256_blendv_epi8(low, high, second);
}

// mixRun for a run whose columns lie within sixteen of the first one's (a
// shrink).
__attribute__((target("avx2"))) inline __m256i mixWideRun(const uint32_t* row, __m256i at, __m256i d128)
{
    const __m256i second = _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7));
    return mixed(pickOfSixteen(row, at, second), pickOfSixteen(row + 1, at, second), d128);
}

struct Columns {
    const int32_t* left;
    const uint32_t* weight;
    const uint8_t* runFits;
    const int32_t* runAt;
    const uint32_t* runWeight;
};

struct MixedRow {
    const uint32_t* rb;
    const uint32_t* ag;
};

// Runs that do not fit (rare: a stretch of just over one) and the last
// pixels go the plain way after the others; calls inside the loop would cost
// it its constants.
template <class Sink>
__attribute__((target("avx2"))) void stretchRunsAvx2(const MixedRow row, const Columns c, uint32_t* spare, int count,
                                                     Sink& sink)
{
    Sink local = sink;
    const int runs = count / 8;
    bool allFit = true;
    for (int run = 0; run < runs; ++run) {
        const uint8_t span = c.runFits[run];
        if (span == kRunPlain) {
            allFit = false;
            continue;
        }
        const int x = run * 8;
        const int32_t base = c.left[x];
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.runAt + x));
        const __m256i d128 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c.runWeight + x));
        if (span == kRunWithinEight)
            local.Run(x, mixRun(row.rb + base, at, d128), mixRun(row.ag + base, at, d128));
        else
            local.Run(x, mixWideRun(row.rb + base, at, d128), mixWideRun(row.ag + base, at, d128));
    }
    for (int run = 0; !allFit && run < runs; ++run) {
        if (c.runFits[run] == kRunPlain) {
            mixColumns(row.rb, row.ag, c.left, c.weight, spare, run * 8, run * 8 + 8);
            local.Plain(spare, run * 8, run * 8 + 8);
        }
    }
    mixColumns(row.rb, row.ag, c.left, c.weight, spare, runs * 8, count);
    local.Plain(spare, runs * 8, count);
    sink = local;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif


} // namespace

bool SmoothStretch::Handles(QSize picture, int width, int height)
{
    const int pw = picture.width(), ph = picture.height();
    if (pw <= 0 || ph <= 0 || width < pw || height < ph || (width == pw && height == ph))
        return false;
    // Qt leaves its fixed-point path beyond a 256-fold stretch and for
    // positions past 16 bits.
    return width / pw < 256 && height / ph < 256 && width < 32768 && height < 32768;
}

namespace {

// Qt's texture bounds for a source rectangle: whole pixels around it, within
// the picture.
QRect textureBounds(QSize picture, const QRectF& source)
{
    const auto ceilPositive = [](qreal v) {
        const int i = int(v);
        return v - i == 0 ? i : i + 1;
    };
    const QRect aligned(QPoint(int(source.x()), int(source.y())),
                        QPoint(ceilPositive(source.right()) - 1, ceilPositive(source.bottom()) - 1));
    return aligned.intersected(QRect(QPoint(0, 0), picture));
}

// One direction of the rectangles as the painter hands them on: a source
// reaching before the picture or past its extent is cut back to it, and
// the target by the same share.
void cutToExtent(qreal& at, qreal& length, qreal& sourceAt, qreal& sourceLength, int extent)
{
    if (sourceAt < 0) {
        const qreal ratio = sourceAt * length / sourceLength;
        at -= ratio;
        length += ratio;
        sourceLength += sourceAt;
        sourceAt = 0;
    }
    if (sourceLength + sourceAt > extent) {
        const qreal delta = sourceLength - (extent - sourceAt);
        length -= delta * length / sourceLength;
        sourceLength -= delta;
    }
}

std::pair<QRectF, QRectF> cutToPicture(QSize picture, QRectF target, QRectF source)
{
    qreal x = target.x(), y = target.y(), w = target.width(), h = target.height();
    qreal sx = source.x(), sy = source.y(), sw = source.width(), sh = source.height();
    cutToExtent(x, w, sx, sw, picture.width());
    cutToExtent(y, h, sy, sh, picture.height());
    return {QRectF(x, y, w, h), QRectF(sx, sy, sw, sh)};
}

// The inverse of the drawing's matrix, nudged as Qt nudges it so that
// positions round the same way.
QTransform inverseOfDrawing(const QRectF& target, const QRectF& source)
{
    QTransform matrix;
    matrix.translate(target.x(), target.y());
    matrix.scale(target.width() / source.width(), target.height() / source.height());
    matrix.translate(-source.x(), -source.y());
    QTransform delta;
    delta.translate(1.0 / kFixedScale, 1.0 / kFixedScale);
    return (delta * matrix).inverted();
}

} // namespace

bool SmoothStretch::HandlesDraw(const QImage& picture, const QRectF& target, const QRectF& source)
{
    return HandlesDraw(picture.format(), picture.size(), target, source);
}

bool SmoothStretch::HandlesDraw(QImage::Format format, QSize picture, const QRectF& wholeTarget,
                                const QRectF& wholeSource)
{
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        return false;
    if (!(wholeSource.width() > 0) || !(wholeSource.height() > 0))
        return false;
    const auto [target, source] = cutToPicture(picture, wholeTarget, wholeSource);
    // Drawn at its own size Qt copies; shrunk more than twice across it
    // takes another path; far out it leaves fixed point.
    if (!(source.x() >= 0) || !(source.y() >= 0) || !(source.width() > 0) || !(source.height() > 0)
        || !(target.x() >= 0) || !(target.y() >= 0) || !(target.width() >= 1) || !(target.height() >= 1)
        || target.size() == source.size() || textureBounds(picture, source).isEmpty())
        return false;
    if (target.right() >= 32768 || target.bottom() >= 32768 || source.right() >= 32768 || source.bottom() >= 32768
        || target.width() / source.width() >= 256 || target.height() / source.height() >= 256)
        return false;
    const QTransform inverse = inverseOfDrawing(target, source);
    const int fdx = int(inverse.m11() * kFixedScale);
    return fdx > 0 && fdx <= 2 * kFixedScale && inverse.m22() > 0;
}

QRect SmoothStretch::Covering(QSize picture, const QRectF& wholeTarget, const QRectF& wholeSource, QSize device)
{
    const QRectF target = cutToPicture(picture, wholeTarget, wholeSource).first;
    return QRect(QPoint(qRound(target.x()), qRound(target.y())),
                 QPoint(qRound(target.right()) - 1, qRound(target.bottom()) - 1))
        .intersected(QRect(QPoint(0, 0), device));
}

SmoothStretch::SmoothStretch(const QImage& picture, int width, int height, Instructions instructions)
    : SmoothStretch(picture, QRectF(0, 0, width, height), QRectF(picture.rect()), QSize(width, height), instructions)
{
}

SmoothStretch::SmoothStretch(const QImage& picture, const QRectF& wholeTarget, const QRectF& wholeSource,
                             QSize device, Instructions instructions)
    : m_owner(picture)
{
    // Only the pixels within the source's bounds are read: edge pixels repeat
    // at those bounds, not at the picture's.
    const QRect bounds = textureBounds(picture.size(), cutToPicture(picture.size(), wholeTarget, wholeSource).second);
    m_picture = QImage(picture.constScanLine(bounds.y()) + bounds.x() * 4, bounds.width(), bounds.height(),
                       picture.bytesPerLine(), picture.format());
    setUp(picture.size(), wholeTarget, wholeSource, device, instructions);
}

SmoothStretch::SmoothStretch(QSize picture, RowSource rows, const QRectF& wholeTarget, const QRectF& wholeSource,
                             QSize device, Instructions instructions)
    : m_rows(std::move(rows))
{
    setUp(picture, wholeTarget, wholeSource, device, instructions);
    m_clearRow.assign(size_t(m_pictureWidth), 0u);
}

void SmoothStretch::setUp(QSize picture, const QRectF& wholeTarget, const QRectF& wholeSource, QSize device,
                          Instructions instructions)
{
    const auto [target, source] = cutToPicture(picture, wholeTarget, wholeSource);
#ifdef VELMORA_HAS_AVX2_PATH
    m_vector = instructions == Instructions::Fastest && hasAvx2();
#else
    (void)instructions;
#endif
    const QRect bounds = textureBounds(picture, source);
    m_pictureWidth = bounds.width();
    m_pictureHeight = bounds.height();
    m_boundsLeft = bounds.x();
    m_boundsTop = bounds.y();
    m_covered = Covering(picture, wholeTarget, wholeSource, device);
    const int width = std::max(0, m_covered.width());
    m_width = width;

    const QTransform inverse = inverseOfDrawing(target, source);
    m_m22 = inverse.m22();
    m_m12 = inverse.m12();
    m_dy = inverse.dy();

    const int last = m_pictureWidth - 1;
    const int fdx = int(inverse.m11() * kFixedScale);
    const qreal cy = m_covered.y() + qreal(0.5);
    m_left.resize(size_t(width));
    m_weight.resize(size_t(width));
    for (int start = 0; start < width; start += kPieceLength) {
        const qreal cx = m_covered.x() + start + qreal(0.5);
        int fx = int((inverse.m21() * cy + inverse.m11() * cx + inverse.dx()) * kFixedScale) - kHalfPoint;
        fx -= m_boundsLeft * kFixedScale;
        for (int x = start; x < std::min(width, start + kPieceLength); ++x, fx += fdx) {
            const int column = fx >> 16;
            // Index into the mixed row, whose first entry repeats column 0.
            m_left[size_t(x)] = std::clamp(column + 1, 0, last + 1);
            m_weight[size_t(x)] = uint32_t((fx & 0xffff) >> 8);
        }
    }
    m_runFits.resize(size_t(width / 8));
    m_runAt.assign(size_t(width), 0);
    m_runWeight.assign(size_t(width), 0u);
    for (size_t run = 0; run < m_runFits.size(); ++run) {
        int32_t widest = 0;
        bool ordered = true;
        for (size_t i = 0; i < 8; ++i) {
            const size_t x = run * 8 + i;
            const int32_t step = m_left[x] - m_left[run * 8];
            ordered = ordered && step >= 0;
            widest = std::max(widest, step);
            m_runAt[x] = step;
            m_runWeight[x] = (m_weight[x] * 128) | (m_weight[x] * 128 << 16);
        }
        m_runFits[run] = !ordered || widest >= 16 ? kRunPlain : widest < 8 ? kRunWithinEight : kRunWithinSixteen;
    }
    // Room for the repeated columns and for two runs of eight read past the end.
    m_rb.assign(size_t(m_pictureWidth) + 18, 0u);
    m_ag.assign(size_t(m_pictureWidth) + 18, 0u);
    m_row.assign(size_t(width), 0u);
}

const uint32_t* SmoothStretch::sourceRow(int y)
{
    if (!m_rows)
        return reinterpret_cast<const uint32_t*>(m_picture.constScanLine(y));
    const uint32_t* row = m_rows(m_boundsTop + y);
    return row ? row + m_boundsLeft : m_clearRow.data();
}

void SmoothStretch::MixRow(int y)
{
    const qreal cy = y + qreal(0.5), cx = m_covered.x() + qreal(0.5);
    const int fy = int((m_m22 * cy + m_m12 * cx + m_dy) * kFixedScale) - kHalfPoint - m_boundsTop * kFixedScale;
    const int last = m_pictureHeight - 1;
    int y1 = fy >> 16;
    int y2 = y1 + 1;
    if (y1 < 0)
        y1 = y2 = 0;
    else if (y1 >= last)
        y1 = y2 = last;
    const uint32_t weight = uint32_t((fy & 0xffff) >> 8);
    if (y1 == m_mixedTop && y2 == m_mixedBottom && weight == m_mixedWeight)
        return;
    m_mixedTop = y1;
    m_mixedBottom = y2;
    m_mixedWeight = weight;
    const int w = m_pictureWidth;
    const uint32_t* top = sourceRow(y1);
    mixRows(top, sourceRow(y2), weight, m_rb.data() + 1, m_ag.data() + 1, w);
    for (std::vector<uint32_t>* row : {&m_rb, &m_ag}) {
        uint32_t* r = row->data();
        r[0] = r[1];
        std::fill(r + w + 1, r + row->size(), r[w]);
    }
}

template <class Sink> void SmoothStretch::Stretch(int y, Sink& sink)
{
    MixRow(y);
#ifdef VELMORA_HAS_AVX2_PATH
    if (m_vector) {
        const Columns columns{m_left.data(), m_weight.data(), m_runFits.data(), m_runAt.data(), m_runWeight.data()};
        const MixedRow row{m_rb.data(), m_ag.data()};
        stretchRunsAvx2(row, columns, m_row.data(), m_width, sink);
        return;
    }
#endif
    mixColumns(m_rb.data(), m_ag.data(), m_left.data(), m_weight.data(), m_row.data(), 0, m_width);
    sink.Plain(m_row.data(), 0, m_width);
}

void SmoothStretch::Row(int y, uint32_t* out)
{
    RowSink sink{out};
    Stretch(y, sink);
}

void SmoothStretch::CapAlphaByGrey(int y, uint32_t* line)
{
    CapSink sink{line};
    Stretch(y, sink);
}

void SmoothStretch::DrawOver(int y, uint32_t* line)
{
    OverSink sink{line};
    Stretch(y, sink);
}

bool SmoothStretch::PremultiplyAndDrawOver(int y, uint32_t* line)
{
    DrawOverSink sink{line};
    Stretch(y, sink);
    return sink.opaque;
}
