#include "imaging/StretchedDrawing.h"

#include "imaging/PixelRows.h"
#include "imaging/RunOnThreads.h"
#include "imaging/SmoothStretch.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <optional>
#include <utility>
#include <cmath>
#include <vector>

namespace {

// Rows per job on the helper threads, and the drawings worth the threads'
// hand-over (a screen element's picture is not).
constexpr int kBandRows = 128;
constexpr qint64 kThreadedPixels = qint64(1) << 19;
// Rows per band of a tiled fill, and the most bands held at once: the fill
// keeps no more than that many rows of the area in memory.
constexpr int kFillBandRows = 32;
constexpr int kMaxFillBands = 16;

// The drawing's rows written into (or, with over, laid over) the device's
// rows, whose memory is taken once by the caller: each scanLine() call would
// count a detach, a write the bands would race on.
void stretchInBands(const QImage& picture, const QRectF& target, const QRectF& part, QSize device, uchar* bits,
                    qsizetype stride, bool over, std::optional<std::pair<int, int>> rows = std::nullopt)
{
    QRect covered = SmoothStretch::Covering(picture.size(), target, part, device);
    if (rows) {
        covered.setTop(std::max(covered.top(), rows->first));
        covered.setBottom(std::min(covered.bottom(), rows->second - 1));
    }
    if (covered.isEmpty())
        return;
    const int bands = (covered.height() + kBandRows - 1) / kBandRows;
    const auto band = [&](size_t index) {
        SmoothStretch stretch(picture, target, part, device);
        const int first = covered.top() + int(index) * kBandRows;
        for (int y = first; y < std::min(first + kBandRows, covered.bottom() + 1); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(bits + y * stride) + covered.left();
            if (over)
                stretch.DrawOver(y, line);
            else
                stretch.Row(y, line);
        }
    };
    if (qint64(covered.width()) * covered.height() < kThreadedPixels || !RunOnThreads(size_t(bands), band)) {
        for (size_t index = 0; index < size_t(bands); ++index)
            band(index);
    }
}

thread_local std::optional<std::pair<int, int>> t_bandRows;

// The rows [first, last) of those device pixels that the painter's clip, if
// any, keeps, where it is a rectangle that keeps every one of their columns;
// nothing where it cuts into them otherwise. The painter hands its clip back
// only approximately (through the inverse transform; Qt rounds the edges of
// a rectangle it was given off the pixel grid by up to half a pixel), so
// two pixels are kept to spare at edges off the grid, whatever way they
// round. An edge on the grid is where the clip is: it may cut rows off (a
// page composed band by band), as Qt would.
std::optional<std::pair<int, int>> clipKeeps(const QPainter& painter, const QRect& pixels)
{
    const std::pair<int, int> all{pixels.top(), pixels.bottom() + 1};
    if (!painter.hasClipping())
        return all;
    const QPolygonF outline = painter.deviceTransform().map(painter.clipPath()).toFillPolygon();
    const QRectF box = outline.boundingRect();
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 1e-6; };
    const auto onEdges = [&](const QPointF& p) {
        return (near(p.x(), box.left()) || near(p.x(), box.right()))
            && (near(p.y(), box.top()) || near(p.y(), box.bottom()));
    };
    if (outline.size() < 4 || outline.size() > 5 || !std::all_of(outline.begin(), outline.end(), onEdges))
        return std::nullopt;
    if (!(box.left() + 2 <= pixels.left() && pixels.right() + 1 <= box.right() - 2))
        return std::nullopt;
    std::pair<int, int> rows = all;
    if (t_bandRows)
        return std::pair<int, int>{std::max(all.first, t_bandRows->first), std::min(all.second, t_bandRows->second)};
    const qreal top = std::round(box.top()), bottom = std::round(box.bottom());
    if (near(box.top(), top))
        rows.first = std::max(rows.first, int(top));
    else if (!(box.top() + 2 <= pixels.top()))
        return std::nullopt;
    if (near(box.bottom(), bottom))
        rows.second = std::min(rows.second, int(bottom));
    else if (!(pixels.bottom() + 1 <= box.bottom() - 2))
        return std::nullopt;
    return rows;
}

// The rows [first, last) of the plain picture's drawing laid over the
// device's, each source row premultiplied as it is read (as converting the
// whole picture would premultiply it).
void overRowsPremultiplied(const QImage& picture, const QRectF& target, const QRectF& part, QSize device,
                           uchar* bits, qsizetype stride, std::pair<int, int> rows)
{
    constexpr int kKept = 4; // two rows are read at once
    std::vector<uint32_t> kept(size_t(kKept) * size_t(picture.width()));
    int keptRow[kKept] = {-1, -1, -1, -1};
    const auto row = [&](int y) -> const uint32_t* {
        if (y < 0 || y >= picture.height())
            return nullptr;
        uint32_t* slot = kept.data() + size_t(y % kKept) * size_t(picture.width());
        if (keptRow[y % kKept] != y) {
            PremultiplyRow(reinterpret_cast<const uint32_t*>(picture.constScanLine(y)), slot, picture.width());
            keptRow[y % kKept] = y;
        }
        return slot;
    };
    SmoothStretch stretch(picture.size(), row, target, part, device);
    const QRect covered = stretch.Covered();
    for (int y = std::max(covered.top(), rows.first); y < std::min(covered.bottom() + 1, rows.second); ++y)
        stretch.DrawOver(y, reinterpret_cast<uint32_t*>(bits + y * stride) + covered.left());
}

} // namespace

DrawnRows::DrawnRows(int first, int last) : m_outer(t_bandRows)
{
    t_bandRows = std::pair<int, int>{first, last};
}

DrawnRows::~DrawnRows()
{
    t_bandRows = m_outer;
}

void StretchPartOnto(QImage* cleared, const QImage& picture, const QRectF& target, const QRectF& part)
{
    if (!cleared || cleared->isNull() || cleared->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    stretchInBands(picture, target, part, cleared->size(), cleared->bits(), cleared->bytesPerLine(), false);
}

void StretchPartOnto(QImage* cleared, QSize device, const QImage& picture, const QRectF& target, const QRectF& part)
{
    if (!cleared || cleared->isNull() || cleared->format() != QImage::Format_ARGB32_Premultiplied ||
        device.width() > cleared->width() || device.height() > cleared->height())
        return;
    stretchInBands(picture, target, part, device, cleared->bits(), cleared->bytesPerLine(), false);
}

void StretchRowsOnto(QImage* cleared, QSize device, QSize picture, const std::function<const uint32_t*(int)>& rows,
                     const QRectF& target, const QRectF& part)
{
    if (!cleared || cleared->isNull() || cleared->format() != QImage::Format_ARGB32_Premultiplied ||
        device.width() > cleared->width() || device.height() > cleared->height())
        return;
    SmoothStretch stretch(picture, rows, target, part, device);
    const QRect covered = stretch.Covered();
    uchar* bits = cleared->bits();
    for (int y = covered.top(); y <= covered.bottom(); ++y)
        stretch.Row(y, reinterpret_cast<uint32_t*>(bits + y * cleared->bytesPerLine()) + covered.left());
}

bool DrawStretched(QPainter& painter, const QImage& picture)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || !painter.paintEngine()
        || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0
        || painter.testRenderHint(QPainter::Antialiasing) || !painter.testRenderHint(QPainter::SmoothPixmapTransform))
        return false;
    const QTransform m = painter.deviceTransform();
    if (m.type() != QTransform::TxScale || !(m.m11() > 0) || !(m.m22() > 0))
        return false;
    const QImage::Format format = picture.format();
    if (picture.devicePixelRatio() != 1.0)
        return false;
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_RGB32)
        return false;
    // Qt's fetch premultiplies plain pixels as it reads them.
    const QImage::Format read = format == QImage::Format_ARGB32 ? QImage::Format_ARGB32_Premultiplied : format;
    const QRectF source(picture.rect());
    const QRectF target = m.mapRect(source);
    if (!SmoothStretch::HandlesDraw(read, picture.size(), target, source))
        return false;
    const std::optional<std::pair<int, int>> rows =
        clipKeeps(painter, SmoothStretch::Covering(picture.size(), target, source, image->size()));
    if (!rows)
        return false;
    // The painter draws into this same memory: no detach.
    auto* bits = const_cast<uchar*>(image->constBits());
    const QRect covered = SmoothStretch::Covering(picture.size(), target, source, image->size());
    if (read != format && (rows->first > covered.top() || rows->second <= covered.bottom())) {
        // A band of a bigger drawing premultiplies only the rows it reads.
        overRowsPremultiplied(picture, target, source, image->size(), bits, image->bytesPerLine(), *rows);
        return true;
    }
    const QImage premultiplied = read == format ? picture : picture.convertToFormat(read);
    if (premultiplied.isNull())
        return false;
    stretchInBands(premultiplied, target, source, image->size(), bits, image->bytesPerLine(), true, rows);
    return true;
}

namespace {

int wrapped(int v, int period)
{
    const int r = v % period;
    return r < 0 ? r + period : r;
}

// The device pixels a fill of rect covers, as the raster engine rounds an
// unantialiased rectangle moved by whole pixels.
QRect filledPixels(const QRectF& rect)
{
    int x1 = qRound(rect.left()), x2 = qRound(rect.right());
    int y1 = qRound(rect.top()), y2 = qRound(rect.bottom());
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

bool onGrid(qreal v)
{
    return v == std::floor(v);
}

// The painter's clip as device pixels where it is a rectangle on the pixel
// grid (no rounding to guess); nothing where it is another shape.
std::optional<QRect> gridClip(const QPainter& painter)
{
    const QPolygonF outline = painter.deviceTransform().map(painter.clipPath()).toFillPolygon();
    const QRectF box = outline.boundingRect();
    const auto onEdges = [&](const QPointF& p) {
        return (p.x() == box.left() || p.x() == box.right()) && (p.y() == box.top() || p.y() == box.bottom());
    };
    if (outline.size() < 4 || outline.size() > 5 || !std::all_of(outline.begin(), outline.end(), onEdges)
        || !onGrid(box.left()) || !onGrid(box.top()) || !onGrid(box.right()) || !onGrid(box.bottom()))
        return std::nullopt;
    return box.toRect();
}

// Where the fill's rows come from: the tile the brush would hold, placed
// at the painter's origin, and the filled pixels.
struct TiledFill {
    const QImage& picture;
    QRectF target;
    QRectF part;
    QSize tileSize;
    QRect covered; // within the tile
    QPoint origin;
    QRect fill;

    // Tile columns of the fill's first pixel.
    int firstColumn() const { return fill.left() - origin.x(); }
    // Whether the fill's columns lie within one repeat of the tile and hold
    // every stretched one.
    bool inOneRepeat() const
    {
        const int tx0 = firstColumn();
        return tx0 >= 0 && tx0 + fill.width() <= tileSize.width() && tx0 <= covered.left()
               && covered.right() < tx0 + fill.width();
    }
    // The tile row of device row y, or -1 where the tile is clear there.
    int tileRow(int y) const
    {
        const int ty = wrapped(y - origin.y(), tileSize.height());
        return ty < covered.top() || ty > covered.bottom() ? -1 : ty;
    }
};

// Makes the fill's rows [first, first + rows) and hands each to lay(device
// row, first pixel, the row's pixels, count) in runs; runs of the tile's
// clear pixels are left out (clear over anything leaves it as it is), or
// given as zeros with withClear.
template <class Lay> class TiledRows {
public:
    explicit TiledRows(const TiledFill& f) : m_f(f) {}

    void Make(int first, int rows, bool withClear, const Lay& lay)
    {
        const int width = m_f.fill.width();
        for (int y = first; y < first + rows; ++y) {
            const int ty = m_f.tileRow(y);
            if (ty < 0) {
                if (withClear) {
                    m_clear.resize(size_t(width), 0u);
                    lay(y, m_f.fill.left(), m_clear.data(), width);
                }
                continue;
            }
            if (!m_stretch)
                m_stretch.emplace(m_f.picture, m_f.target, m_f.part, m_f.tileSize);
            if (m_f.inOneRepeat()) {
                const int left = m_f.covered.left() - m_f.firstColumn();
                if (withClear) {
                    m_row.assign(size_t(width), 0u);
                    m_stretch->Row(ty, m_row.data() + left);
                    lay(y, m_f.fill.left(), m_row.data(), width);
                } else {
                    m_row.resize(size_t(m_f.covered.width()));
                    m_stretch->Row(ty, m_row.data());
                    lay(y, m_f.fill.left() + left, m_row.data(), m_f.covered.width());
                }
                continue;
            }
            // A whole tile row (clear outside the stretched columns), laid
            // repeat by repeat.
            if (m_tileRow.empty())
                m_tileRow.assign(size_t(m_f.tileSize.width()), 0u);
            m_stretch->Row(ty, m_tileRow.data() + m_f.covered.left());
            for (int x = 0; x < width;) {
                const int tx = wrapped(m_f.firstColumn() + x, m_f.tileSize.width());
                const int run = std::min(width - x, m_f.tileSize.width() - tx);
                lay(y, m_f.fill.left() + x, m_tileRow.data() + tx, run);
                x += run;
            }
        }
    }

private:
    const TiledFill& m_f;
    std::optional<SmoothStretch> m_stretch;
    std::vector<uint32_t> m_row, m_clear, m_tileRow;
};

// Laid straight into the device's memory, bands of rows on free cores.
void layTiledRows(const TiledFill& f, uchar* bits, qsizetype stride)
{
    const int bands = (f.fill.height() + kBandRows - 1) / kBandRows;
    const auto band = [&](size_t index) {
        const auto lay = [&](int y, int x, const uint32_t* pixels, int count) {
            SourceOverRow(reinterpret_cast<uint32_t*>(bits + y * stride) + x, pixels, count);
        };
        TiledRows<decltype(lay)> rows(f);
        const int first = f.fill.top() + int(index) * kBandRows;
        rows.Make(first, std::min(kBandRows, f.fill.bottom() + 1 - first), false, lay);
    };
    if (qint64(f.fill.width()) * f.fill.height() < kThreadedPixels || !RunOnThreads(size_t(bands), band)) {
        for (size_t index = 0; index < size_t(bands); ++index)
            band(index);
    }
}

// Laid by the painter, which clips them as it clips the fill: a few bands
// of rows at a time, made on free cores.
void drawTiledRows(QPainter& painter, const TiledFill& f)
{
    const int width = f.fill.width();
    const int bandCount = (f.fill.height() + kFillBandRows - 1) / kFillBandRows;
    const int held = std::min({bandCount, kMaxFillBands, int(std::max<size_t>(1, UsableCores()))});
    std::vector<QImage> bands(static_cast<size_t>(held));
    for (QImage& band : bands)
        band = QImage(width, kFillBandRows, QImage::Format_ARGB32_Premultiplied);
    int roundFirst = 0;
    const auto makeBand = [&](size_t index) {
        QImage& band = bands[index];
        // Written through one pointer: scanLine() would count a detach each time.
        uchar* bits = band.bits();
        const int first = f.fill.top() + (roundFirst + int(index)) * kFillBandRows;
        const auto lay = [&](int y, int x, const uint32_t* pixels, int count) {
            std::copy(pixels, pixels + count,
                      reinterpret_cast<uint32_t*>(bits + qsizetype(y - first) * band.bytesPerLine())
                          + (x - f.fill.left()));
        };
        TiledRows<decltype(lay)> rows(f);
        rows.Make(first, std::min(kFillBandRows, f.fill.bottom() + 1 - first), true, lay);
    };
    painter.save();
    painter.resetTransform();
    for (; roundFirst < bandCount; roundFirst += held) {
        const int jobs = std::min(held, bandCount - roundFirst);
        if (qint64(width) * kFillBandRows * jobs < kThreadedPixels || !RunOnThreads(size_t(jobs), makeBand)) {
            for (int index = 0; index < jobs; ++index)
                makeBand(size_t(index));
        }
        for (int index = 0; index < jobs; ++index) {
            const int first = f.fill.top() + (roundFirst + index) * kFillBandRows;
            const int rows = std::min(kFillBandRows, f.fill.bottom() + 1 - first);
            painter.drawImage(QPoint(f.fill.left(), first), bands[size_t(index)], QRect(0, 0, width, rows));
        }
    }
    painter.restore();
}

} // namespace

bool FillRectWithStretchedTile(QPainter& painter, const QRectF& rect, const QImage& picture, const QRectF& part,
                               QSize tileSize)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image || !painter.paintEngine()
        || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    auto* image = static_cast<QImage*>(device);
    if ((image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0
        || painter.brushOrigin() != QPoint(0, 0) || image->devicePixelRatio() != 1.0)
        return false;
    if ((picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32)
        || tileSize.isEmpty())
        return false;
    const QTransform m = painter.deviceTransform();
    if (m.type() > QTransform::TxTranslate || !onGrid(m.dx()) || !onGrid(m.dy()))
        return false;
    const QRectF target(0, 0, tileSize.width(), tileSize.height());
    if (!SmoothStretch::HandlesDraw(picture, target, part))
        return false;
    const QRectF onDevice = rect.translated(m.dx(), m.dy());
    if (painter.testRenderHint(QPainter::Antialiasing)
        && !(onGrid(onDevice.left()) && onGrid(onDevice.right()) && onGrid(onDevice.top())
             && onGrid(onDevice.bottom())))
        return false;
    const QRect covered = SmoothStretch::Covering(picture.size(), target, part, tileSize);
    TiledFill f{picture, target, part, tileSize, covered, QPoint(int(m.dx()), int(m.dy())),
                filledPixels(onDevice) & image->rect()};
    const std::optional<QRect> clip = painter.hasClipping() ? gridClip(painter) : std::optional<QRect>(image->rect());
    if (clip)
        f.fill &= *clip;
    if (f.fill.isEmpty() || covered.isEmpty())
        return true;
    if (!clip) {
        drawTiledRows(painter, f);
        return true;
    }
    // The painter draws into this same memory: no detach.
    layTiledRows(f, const_cast<uchar*>(image->constBits()), image->bytesPerLine());
    return true;
}
