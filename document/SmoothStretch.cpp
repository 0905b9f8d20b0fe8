#include "document/SmoothStretch.h"

#include "document/Vectorise.h"

#include <QTransform>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

namespace {

constexpr int kFixedScale = 1 << 16;
constexpr int kHalfPoint = 1 << 15;
// Qt works a row through in pieces of this many pixels, each starting its
// position afresh from the floating-point matrix.
constexpr int kPieceLength = 2048;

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

#if defined(__GNUC__) && defined(__x86_64__)
#define VELMORA_HAS_AVX2_PATH 1
// Eight pixels at a time: a stretch never moves more than one source column
// per pixel, so the columns of eight pixels lie within eight of the first
// one's and a permutation of two loaded runs finds them (no gathers).
// One channel pair of eight pixels: the run's columns picked out of two
// loaded runs and mixed with weights id (left) and dd (right).
__attribute__((target("avx2"))) inline __m256i mixRun(const uint32_t* run, __m256i at, __m256i id, __m256i dd)
{
    const __m256i l = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(run)), at);
    const __m256i r = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(run + 1)), at);
    // Each 16-bit lane stays below 65536: no carry between channels.
    return _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(l, id), _mm256_mullo_epi16(r, dd)),
                            _mm256_set1_epi32(int(0xff00ff00u)));
}

__attribute__((target("avx2"))) void mixColumnsAvx2(const uint32_t* rb, const uint32_t* ag, const int32_t* left,
                                                    const uint32_t* weight, const uint8_t* runFits, uint32_t* out,
                                                    int count)
{
    const __m256i full = _mm256_set1_epi16(256);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        if (!runFits[x / 8]) {
            mixColumns(rb, ag, left, weight, out, x, x + 8);
            continue;
        }
        const int32_t base = left[x];
        const __m256i at =
            _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + x)), _mm256_set1_epi32(base));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + x));
        const __m256i dd = _mm256_or_si256(d, _mm256_slli_epi32(d, 16));
        const __m256i id = _mm256_sub_epi16(full, dd);
        const __m256i pixels =
            _mm256_or_si256(_mm256_srli_epi32(mixRun(rb + base, at, id, dd), 8), mixRun(ag + base, at, id, dd));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
    }
    mixColumns(rb, ag, left, weight, out, x, count);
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

SmoothStretch::SmoothStretch(const QImage& picture, int width, int height) : m_picture(picture), m_width(width)
{
    // The inverse of the drawing's matrix, nudged as Qt nudges it so that
    // positions round the same way.
    QTransform matrix;
    matrix.scale(qreal(width) / qreal(picture.width()), qreal(height) / qreal(picture.height()));
    QTransform delta;
    delta.translate(1.0 / kFixedScale, 1.0 / kFixedScale);
    const QTransform inverse = (delta * matrix).inverted();
    m_m22 = inverse.m22();
    m_m12 = inverse.m12();
    m_dy = inverse.dy();

    const int last = picture.width() - 1;
    const int fdx = int(inverse.m11() * kFixedScale);
    const qreal cy = 0.5;
    m_left.resize(size_t(width));
    m_weight.resize(size_t(width));
    for (int start = 0; start < width; start += kPieceLength) {
        const qreal cx = start + qreal(0.5);
        int fx = int((inverse.m21() * cy + inverse.m11() * cx + inverse.dx()) * kFixedScale) - kHalfPoint;
        for (int x = start; x < std::min(width, start + kPieceLength); ++x, fx += fdx) {
            const int column = fx >> 16;
            // Index into the mixed row, whose first entry repeats column 0.
            m_left[size_t(x)] = std::clamp(column + 1, 0, last + 1);
            m_weight[size_t(x)] = uint32_t((fx & 0xffff) >> 8);
        }
    }
    m_runFits.resize(size_t(width / 8));
    for (size_t run = 0; run < m_runFits.size(); ++run) {
        bool fits = true;
        for (size_t i = 1; i < 8; ++i) {
            const int32_t step = m_left[run * 8 + i] - m_left[run * 8];
            fits = fits && step >= 0 && step < 8;
        }
        m_runFits[run] = fits ? 1 : 0;
    }
    // Room for the repeated columns and for a run of eight read past the end.
    m_rb.assign(size_t(picture.width()) + 10, 0u);
    m_ag.assign(size_t(picture.width()) + 10, 0u);
}

void SmoothStretch::Row(int y, uint32_t* out)
{
    const qreal cy = y + qreal(0.5), cx = 0.5;
    const int fy = int((m_m22 * cy + m_m12 * cx + m_dy) * kFixedScale) - kHalfPoint;
    const int last = m_picture.height() - 1;
    int y1 = fy >> 16;
    int y2 = y1 + 1;
    if (y1 < 0)
        y1 = y2 = 0;
    else if (y1 >= last)
        y1 = y2 = last;
    const int w = m_picture.width();
    mixRows(reinterpret_cast<const uint32_t*>(m_picture.constScanLine(y1)),
            reinterpret_cast<const uint32_t*>(m_picture.constScanLine(y2)), uint32_t((fy & 0xffff) >> 8),
            m_rb.data() + 1, m_ag.data() + 1, w);
    for (std::vector<uint32_t>* row : {&m_rb, &m_ag}) {
        uint32_t* r = row->data();
        r[0] = r[1];
        std::fill(r + w + 1, r + row->size(), r[w]);
    }
#ifdef VELMORA_HAS_AVX2_PATH
    if (hasAvx2()) {
        mixColumnsAvx2(m_rb.data(), m_ag.data(), m_left.data(), m_weight.data(), m_runFits.data(), out, m_width);
        return;
    }
#endif
    mixColumns(m_rb.data(), m_ag.data(), m_left.data(), m_weight.data(), out, 0, m_width);
}
