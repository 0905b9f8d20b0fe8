/*
 * Changes pictures in place: fading, contrast, greyscale, masking, drawing over, feathering and
 * turning. Before touching pixels each effect calls PrepareArgb, which brings the picture to
 * ARGB32 with straight alpha, so the loops can treat a scan line as QRgb values; a missing or
 * empty picture makes the effect return early. The fades and the contrast only build
 * ChannelTables, which applyTables then runs over the picture. Feathering works on a separate
 * alpha plane inside Feather and stores it back at the end.
 */
#include "document/BitmapEffects.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr QRgb kTransparentWhite = 0x00FFFFFFu;

// Rounds half up and clamps to 0..255, so 127.5 gives 128.
inline int clampByte(double v)
{
    if (!(v > 0.0)) // also NaN
        return 0;
    if (v >= 255.0)
        return 255;
    return static_cast<int>(v + 0.5);
}

// A colour-matrix effect that scales alpha and maps each colour channel
// through one table. The table form keeps the effect one pass over memory.
struct ChannelTables {
    std::array<uint8_t, 256> alpha;
    std::array<uint8_t, 256> colour;
};

// Applies the tables the way the picture is redrawn over a cleared
// (transparent white) copy of itself: a pixel that ends fully transparent
// leaves the transparent white underneath.
void applyTables(QImage& image, const ChannelTables& t)
{
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const uint32_t a = t.alpha[p >> 24];
            if (a == 0) {
                line[x] = kTransparentWhite;
                continue;
            }
            line[x] = (a << 24) | (uint32_t(t.colour[(p >> 16) & 0xFF]) << 16)
                | (uint32_t(t.colour[(p >> 8) & 0xFF]) << 8) | t.colour[p & 0xFF];
        }
    }
}

// Builds the tables for both fades. Percent 30 takes alpha 200 to 140; a negative percent raises
// alpha up to the clamp at 255. The offset is a fraction of the full range, so 0.2 takes colour
// 100 to 151.
ChannelTables fadeTables(float offset, int percent)
{
    ChannelTables t;
    const double alphaScale = (100.0 - percent) / 100.0;
    for (int v = 0; v < 256; ++v) {
        t.alpha[v] = uint8_t(clampByte(v * alphaScale));
        t.colour[v] = uint8_t(clampByte((v / 255.0 + double(offset)) * 255.0));
    }
    return t;
}

// Casting a float outside int's range is undefined, so large values stop at one billion either
// way, which also leaves room to negate the result or add a picture size. NaN fails both
// comparisons and gives minus one billion.
int safeTruncate(float v)
{
    if (!(std::fabs(v) < 1e9f))
        return v > 0 ? 1000000000 : -1000000000;
    return static_cast<int>(v);
}

} // namespace

namespace effects {

// Returns false when there is nothing to work on, or when the conversion itself yields a null
// image. The format must be the straight ARGB32: the effects change alpha and colour
// independently, which premultiplied pixels would not allow.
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
    // Going through the premultiplied canvas loses the colour of fully transparent pixels, so the
    // picture as it was is kept to restore them from.
    const QImage before = *bitmap;
    QImage canvas = bitmap->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The inner scope ends the painter before the canvas is converted back.
        QPainter painter(&canvas);
        paint(painter);
    }
    *bitmap = canvas.convertToFormat(QImage::Format_ARGB32);
    const int w = bitmap->width();
    for (int y = 0; y < bitmap->height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
        const auto* old = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // A pixel that was transparent before gets its old hidden colour back; one that the
            // painting made transparent becomes transparent white, as applyTables leaves it.
            if ((out[x] >> 24) == 0)
                out[x] = (old[x] >> 24) == 0 ? old[x] : kTransparentWhite;
        }
    }
}

} // namespace effects

void FadeBitmap(QImage* bitmap, int percent)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    applyTables(*bitmap, fadeTables(0.0f, percent));
}

void FadeAndShiftBitmap(QImage* bitmap, float offset, int percent)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    applyTables(*bitmap, fadeTables(offset, percent));
}

void AdjustBitmapContrast(QImage* bitmap, int value)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    // The slope turns around the middle of the range: value 0 gives 1 and changes no colour, -255
    // gives 0 and makes all colours 128. Value 40 gives 3 with a shift of -1, so 100 becomes 45
    // and 150 becomes 195.
    const double c = value < 0 ? (value + 255) / 255.0 : (value + 20) / 20.0;
    const double shift = (1.0 - c) / 2.0;
    ChannelTables t;
    for (int v = 0; v < 256; ++v) {
        // Alpha maps to itself, yet applyTables still turns fully transparent pixels into
        // transparent white.
        t.alpha[v] = uint8_t(v);
        t.colour[v] = uint8_t(clampByte((c * (v / 255.0) + shift) * 255.0));
    }
    applyTables(*bitmap, t);
}

void GrayscaleBitmap(QImage* bitmap)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    // Weights in 16.16 fixed point; they sum to exactly 1.0.
    std::array<uint32_t, 256> wr, wg, wb;
    for (int v = 0; v < 256; ++v) {
        wr[v] = uint32_t(std::lround(0.299 * v * 65536.0));
        wg[v] = uint32_t(std::lround(0.587 * v * 65536.0));
        wb[v] = uint32_t(std::lround(0.114 * v * 65536.0));
    }
    const int w = bitmap->width();
    for (int y = 0; y < bitmap->height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            // Adding 32768, half of 65536, rounds to nearest: pure red 255 weighs 76.245 and gives
            // 76. The sum stays near 255 * 65536, well within 32 bits.
            uint32_t g = (wr[(p >> 16) & 0xFF] + wg[(p >> 8) & 0xFF] + wb[p & 0xFF] + 32768) >> 16;
            g = std::min<uint32_t>(g, 255);
            line[x] = (p & 0xFF000000u) | (g << 16) | (g << 8) | g;
        }
    }
}

void MaskBitmapByLuminance(QImage* bitmap, const QImage* mask)
{
    // The mask is tested first, so a missing mask leaves the picture's format alone too.
    if (!mask || mask->isNull() || !effects::PrepareArgb(bitmap))
        return;
    const int w = bitmap->width();
    const int h = bitmap->height();
    // Transparent parts of the mask show the black underneath and so hide.
    QImage grey(w, h, QImage::Format_ARGB32_Premultiplied);
    grey.fill(0xFF000000u);
    {
        QPainter painter(&grey);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The mask is stretched to the picture's size, whatever its own proportions.
        painter.drawImage(QRectF(0, 0, w, h), *mask);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Over the opaque black the premultiplied channels equal the plain ones, so they can
            // be averaged directly. A mask pixel of 90, 120, 150 gives level 120: alpha 200 drops
            // to 120, while alpha 100 stays, because the mask can only hide.
            const uint32_t level = (((m[x] >> 16) & 0xFF) + ((m[x] >> 8) & 0xFF) + (m[x] & 0xFF)) / 3;
            if (level < (line[x] >> 24))
                line[x] = (line[x] & 0x00FFFFFFu) | (level << 24);
        }
    }
}

void DrawBitmapOnto(QImage* bitmap, const QImage* picture)
{
    if (!picture || picture->isNull() || !effects::PrepareArgb(bitmap))
        return;
    // The size is read after PrepareArgb has vouched for the picture; the second PrepareArgb
    // inside PaintOnArgb then finds nothing to convert.
    const QRectF target(0, 0, bitmap->width(), bitmap->height());
    effects::PaintOnArgb(bitmap, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *picture);
    });
}

// Lowers each pixel's alpha to that of the source pixel at (x + dx, y + dy), with the offsets
// truncated to whole pixels. Pixels with no source counterpart keep their alpha.
void CopyAlphaFromBitmap(QImage* bitmap, const QImage* source, float dx, float dy)
{
    if (!source || source->isNull() || !effects::PrepareArgb(bitmap))
        return;
    QImage src = source->format() == QImage::Format_ARGB32 ? *source
                                                           : source->convertToFormat(QImage::Format_ARGB32);
    const int ox = safeTruncate(dx);
    const int oy = safeTruncate(dy);
    const int w = bitmap->width();
    const int h = bitmap->height();
    // Columns and rows whose moved position lies inside the source.
    const int x0 = std::max(0, -ox);
    // With a picture 100 wide, a source 60 wide and an offset of -10, columns 10 to 69 read source
    // columns 0 to 59. When the two don't overlap, the end lies at or before the start and the
    // loop does nothing.
    const int x1 = int(std::min<int64_t>(w, int64_t(src.width()) - ox));
    const int y0 = std::max(0, -oy);
    const int y1 = int(std::min<int64_t>(h, int64_t(src.height()) - oy));
    for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y + oy));
        for (int x = x0; x < x1; ++x) {
            const uint32_t a = s[x + ox] >> 24;
            if (a < (line[x] >> 24))
                line[x] = (line[x] & 0x00FFFFFFu) | (a << 24);
        }
    }
}

namespace {

// Softens the edge of the opaque area by lowering alpha along a ramp inwards from each edge pixel.
// The constructor copies the alpha out, run() lowers it and store() writes it back. It needs a
// picture that isn't empty and a radius above 1, which FeatherBitmapEdges checks.
class Feather {
public:
    Feather(QImage& image, int64_t r)
        : m_w(image.width())
        , m_h(image.height())
        , m_r(int(std::min<int64_t>(r, std::max(m_w, m_h))))
        , m_alpha(size_t(m_w) * size_t(m_h))
    {
        for (int y = 0; y < m_h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < m_w; ++x)
                m_alpha[index(x, y)] = uint8_t(line[x] >> 24);
        }
        // Extents never pass the picture's size, so only that much of the
        // ramp is ever read.
        m_ramp.resize(size_t(m_r));
        for (int64_t i = 0; i < m_r; ++i) {
            // At least 1: with a radius above 255 the first step would be 0,
            // nothing would count as clear and large pictures would not feather.
            m_ramp[size_t(i)] = uint8_t(std::max<int64_t>(1, ((i + 1) * 255) / r));
        }
        // Neighbours below this alpha count as clear. Radius 10 gives a first step of 25 and a
        // threshold of 25; radius 2 gives 127, capped to 50. It never exceeds the first step, so
        // lowering a pixel can't turn it into a clear one and the edge doesn't creep inwards
        // during the scan.
        m_threshold = std::min<int>(m_ramp[0], 50);
    }

    void run()
    {
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                // Fainter pixels start no ramp of their own. A pixel at or above the first step is
                // never lowered beneath it, so the order of the scan doesn't change which pixels
                // are visited.
                if (m_alpha[index(x, y)] < m_ramp[0])
                    continue;
                visit(x, y);
            }
        }
    }

    void store(QImage& image) const
    {
        for (int y = 0; y < m_h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < m_w; ++x)
                line[x] = (line[x] & 0x00FFFFFFu) | (uint32_t(m_alpha[index(x, y)]) << 24);
        }
    }

private:
    size_t index(int x, int y) const { return size_t(y) * size_t(m_w) + size_t(x); }
    bool clear(int x, int y) const
    {
        // The threshold is at least 1, so everything outside the picture counts as clear and the
        // picture's borders are feathered too.
        if (x < 0 || y < 0 || x >= m_w || y >= m_h)
            return 0 < m_threshold;
        return m_alpha[index(x, y)] < m_threshold;
    }
    void lower(int x, int y, int step)
    {
        uint8_t& a = m_alpha[index(x, y)];
        // Taking the smaller value lets overlapping ramps meet in any order with the same result.
        a = std::min(a, m_ramp[size_t(step)]);
    }
    // Quarter disc from (x, y) in the direction (sx, sy).
    void disc(int x, int y, int sx, int sy, int extent)
    {
        for (int dx = 0; dx < extent; ++dx) {
            for (int dy = 0; dy < extent; ++dy) {
                // The truncated distance is the step on the ramp: dx 3 and dy 4 give step 5, which
                // is alpha 153 at radius 10. The distance grows with dy, so the first one past the
                // extent ends the column.
                const int d = int(std::sqrt(double(dx * dx + dy * dy)));
                if (d > extent - 1)
                    break;
                lower(x + sx * dx, y + sy * dy, d);
            }
        }
    }
    void run(int x, int y, int sx, int sy, int extent)
    {
        for (int k = 0; k < extent; ++k)
            lower(x + sx * k, y + sy * k, k);
    }

    // Picks one ramp for an edge pixel from its eight neighbours. Outer corners with three clear
    // neighbours come first, then straight edges, then pixels with only a diagonal neighbour
    // clear; changing the order changes which shape wins. The top left pixel of an opaque picture
    // gets a disc down and right, one in the middle of the top edge a straight run down. The
    // extents keep each ramp inside the picture, and a pixel with no clear neighbour does nothing.
    void visit(int x, int y)
    {
        const bool ul = clear(x - 1, y - 1), u = clear(x, y - 1), ur = clear(x + 1, y - 1);
        const bool l = clear(x - 1, y), r = clear(x + 1, y);
        const bool ll = clear(x - 1, y + 1), lo = clear(x, y + 1), lr = clear(x + 1, y + 1);
        const int R = m_r;
        if (ul && u && l)
            disc(x, y, 1, 1, std::min({R, m_w - x, m_h - y}));
        else if (ur && u && r)
            disc(x, y, -1, 1, std::min({R, x, m_h - y}));
        else if (lr && r && lo)
            disc(x, y, -1, -1, std::min({R, x, y}));
        else if ((!ll || !lo) && l)
            run(x, y, 1, 0, std::min(R, m_w - x));
        else if (ll && lo && l)
            disc(x, y, 1, -1, std::min({R, m_w - x, y}));
        else if (u)
            run(x, y, 0, 1, std::min(R, m_h - y));
        else if (r)
            run(x, y, -1, 0, std::min(R, x));
        else if (lo)
            run(x, y, 0, -1, std::min(R, y));
        else if (ul)
            disc(x, y, 1, 1, std::min({R, m_w - x, m_h - y}));
        else if (ur)
            disc(x, y, -1, 1, std::min({R, x, m_h - y}));
        else if (lr)
            disc(x, y, -1, -1, std::min({R, x, y}));
        else if (ll)
            disc(x, y, 1, -1, std::min({R, m_w - x, y}));
    }

    int m_w;
    int m_h;
    int m_r;
    int m_threshold = 0;
    std::vector<uint8_t> m_ramp;
    std::vector<uint8_t> m_alpha;
};

} // namespace

void FeatherBitmapEdges(QImage* bitmap, int percent)
{
    if (!effects::PrepareArgb(bitmap))
        return;
    // 5 percent of a 400 by 300 picture gives radius 15, taken from the shorter side. The product
    // is formed in 64 bits so that a large percent doesn't overflow.
    const int64_t r = int64_t(percent) * std::min(bitmap->width(), bitmap->height()) / 100;
    // A radius of 1 would give a ramp of the single value 255, which lowers nothing.
    if (r <= 1)
        return;
    Feather feather(*bitmap, r);
    feather.run();
    feather.store(*bitmap);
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
    if (type < 0 || !effects::PrepareArgb(bitmap))
        return;
    // The low two bits are clockwise quarter turns, and types from 4 up add a left-right mirror
    // after them. Index 5 gives type 6: a half turn, then the mirror, which together flip the
    // picture top to bottom. Types with an odd number of turns swap width and height.
    const int turns = type & 3;
    if (turns != 0)
        *bitmap = bitmap->transformed(QTransform().rotate(90.0 * turns));
    if (type >= 4)
        *bitmap = bitmap->mirrored(true, false);
    // The transforms choose their own result format, so the picture is brought back to ARGB32 if
    // needed.
    if (bitmap->format() != QImage::Format_ARGB32)
        *bitmap = bitmap->convertToFormat(QImage::Format_ARGB32);
}
