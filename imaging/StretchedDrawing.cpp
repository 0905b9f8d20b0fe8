#include "imaging/StretchedDrawing.h"

#include "imaging/PixelRows.h"
#include "imaging/RunOnThreads.h"
#include "imaging/SmoothStretch.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rows per job on the helper threads, and the drawings worth the threads'
// hand-over (a screen element's picture is not).
constexpr int kBandRows = 128;
constexpr qint64 kThreadedPixels = qint64(1) << 19;

// The drawing's rows written into (or, with over, laid over) the device's
// rows, whose memory is taken once by the caller: each scanLine() call would
// count a detach, a write the bands would race on.
void stretchInBands(const QImage& picture, const QRectF& target, const QRectF& part, QSize device, uchar* bits,
                    qsizetype stride, bool over)
{
    const QRect covered = SmoothStretch::Covering(picture.size(), target, part, device);
    if (covered.isEmpty())
        return;
    const int bands = (covered.height() + kBandRows - 1) / kBandRows;
    const auto band = [&](size_t index) {
        SmoothStretch stretch(picture, target, part, device);
        std::vector<uint32_t> row(over ? size_t(covered.width()) : 0);
        const int first = covered.top() + int(index) * kBandRows;
        for (int y = first; y < std::min(first + kBandRows, covered.bottom() + 1); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(bits + y * stride) + covered.left();
            if (!over) {
                stretch.Row(y, line);
                continue;
            }
            stretch.Row(y, row.data());
            SourceOverRow(line, row.data(), covered.width());
        }
    };
    if (qint64(covered.width()) * covered.height() < kThreadedPixels || !RunOnThreads(size_t(bands), band)) {
        for (size_t index = 0; index < size_t(bands); ++index)
            band(index);
    }
}

// Whether the painter's clip, if any, is a rectangle that keeps every one of
// those device pixels. The painter hands its clip back only approximately
// (through the inverse transform, edges off by up to half a pixel), so two
// pixels are kept to spare, whatever way its edges round.
bool clipKeeps(const QPainter& painter, const QRect& pixels)
{
    if (!painter.hasClipping())
        return true;
    const QPolygonF outline = painter.deviceTransform().map(painter.clipPath()).toFillPolygon();
    const QRectF box = outline.boundingRect();
    const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 1e-6; };
    const auto onEdges = [&](const QPointF& p) {
        return (near(p.x(), box.left()) || near(p.x(), box.right()))
            && (near(p.y(), box.top()) || near(p.y(), box.bottom()));
    };
    if (outline.size() < 4 || outline.size() > 5 || !std::all_of(outline.begin(), outline.end(), onEdges))
        return false;
    return box.adjusted(2, 2, -2, -2).contains(QRectF(pixels));
}

} // namespace

void StretchPartOnto(QImage* cleared, const QImage& picture, const QRectF& target, const QRectF& part)
{
    if (!cleared || cleared->isNull() || cleared->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    stretchInBands(picture, target, part, cleared->size(), cleared->bits(), cleared->bytesPerLine(), false);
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
    if (!SmoothStretch::HandlesDraw(read, picture.size(), target, source)
        || !clipKeeps(painter, SmoothStretch::Covering(picture.size(), target, source, image->size())))
        return false;
    const QImage premultiplied = read == format ? picture : picture.convertToFormat(read);
    if (premultiplied.isNull())
        return false;
    // The painter draws into this same memory: no detach.
    auto* bits = const_cast<uchar*>(image->constBits());
    stretchInBands(premultiplied, target, source, image->size(), bits, image->bytesPerLine(), true);
    return true;
}
