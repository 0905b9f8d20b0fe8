/*
 * Draws the book around a page: a small outline of a spread, and the larger preview frame with its
 * allowance bands, spine or middle line. Both hatch the half of the first and the last spread that
 * can't be edited under the album's binding. The preview scales the page geometry by one factor,
 * and for bindings other than 1 it lays a soft shadow over the middle, which is cached as a stream
 * in the storage when there is one.
 */
#include "document/AlbumDrawing.h"

#include "document/CAlbumData.h"
#include "document/CAlbumParam.h"
#include "document/CEnvParam.h"
#include "imaging/HatchPatterns.h"
#include "document/RectFitting.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char kMiddleShadowStream[] = "~midshadowimage.~png";
// Alpha 0: what lies beneath shows between the hatch lines.
const QColor kTransparentWhite = QColor::fromRgba(0x00FFFFFF);

QPen OnePixelPen(QRgb argb)
{
    QPen pen(QColor::fromRgba(argb));
    pen.setWidth(1);
    return pen;
}

QImage LoadMiddleShadow(platform::NamedStorage* storage)
{
    if (!storage)
        return QImage::fromData(MiddleShadowPng(), "PNG");
    // Only the window's canvas draws the book frame: the user-interface
    // thread alone reaches the environment's name list.
    if (Env().CheckAndAddStreamName(kMiddleShadowStream)) {
        if (auto stream = storage->OpenStream(kMiddleShadowStream)) {
            QImage picture;
            if (picture.load(stream.get(), "PNG"))
                return picture;
        }
    }
    // Reached when the name check fails or the stream can't be opened or read. The picture is made
    // anew and returned even if no stream can be created for it.
    const QByteArray png = MiddleShadowPng();
    if (auto stream = storage->CreateStream(kMiddleShadowStream))
        stream->write(png);
    return QImage::fromData(png, "PNG");
}

} // namespace

QByteArray MiddleShadowPng()
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 64;
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    for (int x = 0; x < kWidth; ++x) {
        // t falls from nearly 1 at the middle to nearly 0 at the edges, and squaring it softens
        // the fall. Column 19 has t 0.975 and alpha 105, column 0 has t 0.025 and alpha 0.
        const double t = 1.0 - std::abs(x + 0.5 - kWidth / 2.0) / (kWidth / 2.0);
        const int alpha = static_cast<int>(std::lround(110.0 * t * t));
        for (int y = 0; y < kHeight; ++y)
            picture.setPixel(x, y, qRgba(0, 0, 0, alpha));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

void DrawSpreadOutline(QPainter& graphics, const CAlbumData& album, int side, float x, float y, float width,
                       float height, bool flyPageEdit)
{
    // A spread is two pages wide, so its outline keeps the proportion of twice the page width to
    // the height.
    const float k = album.m_singlePage ? 1.0f : 2.0f;
    const QRectF f = FitRectFKeepAspect(x + 1, y + 1, width - 2, height - 2, k * album.m_pageWidth, album.m_pageHeight);
    graphics.save();
    graphics.setPen(OnePixelPen(0xFF646464));
    graphics.setBrush(Qt::NoBrush);
    graphics.drawRect(QRectF(f.x(), f.y(), f.width(), f.height()));
    if (!album.m_singlePage) {
        if (album.m_binding != 1 && !flyPageEdit) {
            const QBrush hatch = CreateHatchBrush(static_cast<int>(HatchStyle::ForwardDiagonal),
                                                  QColor::fromRgba(0xFF646464), kTransparentWhite);
            // The first spread loses its left half and the last its right half; other spreads get
            // no hatching.
            if (side == 1)
                graphics.fillRect(QRectF(f.x(), f.y(), f.width() * 0.5f, f.height()), hatch);
            else if (side == CAlbumParam::kLastSpreadSlot)
                graphics.fillRect(QRectF(f.x() + f.width() * 0.5f, f.y(), f.width() * 0.5f, f.height()), hatch);
        }
        const float mid = f.x() + f.width() * 0.5f;
        graphics.drawLine(QPointF(mid, f.y()), QPointF(mid, f.y() + f.height()));
    }
    graphics.restore();
}

void DrawBookPreview(QPainter& graphics, int zoomIndex, const CAlbumParam& geometry, int x, int y,
                     const CAlbumData& album, platform::NamedStorage* storage)
{
    const CEnvParam& env = Env();
    // The width divides below, so a geometry without one draws nothing.
    if (geometry.m_spreadWidth <= 0.0f)
        return;
    const int W = geometry.m_spreadRect.right - geometry.m_spreadRect.left;
    const float z = env.m_zoomFactors[std::clamp(zoomIndex, 0, CEnvParam::kZoomFactorCount - 1)];
    // Pixels per unit of the page geometry. With W 1000, a zoom of 0.5 and a spread width of 400
    // it is 1.25, so pw is 500 and an allowance of 4 becomes 5 pixels.
    const float c = W * z / geometry.m_spreadWidth;
    const int pw = static_cast<int>(c * geometry.m_spreadWidth);
    const int ph = static_cast<int>(c * geometry.m_spreadHeight);
    const int a = static_cast<int>(c * geometry.m_allowance);
    const bool flyPagesLocked = album.m_binding != 1 && !env.m_allowFlyPageEdit;
    const int slot = geometry.m_slotNumber;

    graphics.save();
    const QBrush bands = CreateHatchBrush(static_cast<int>(HatchStyle::ForwardDiagonal), QColor::fromRgba(0xFF969696),
                                          kTransparentWhite);
    graphics.fillRect(QRect(x, y, pw, a), bands);
    graphics.fillRect(QRect(x, y + ph - a, pw, a), bands);
    // The side bands leave out the corners, which the top and bottom bands have already covered.
    graphics.fillRect(QRect(x, y + a, a, ph - 2 * a), bands);
    graphics.fillRect(QRect(x + pw - a, y + a, a, ph - 2 * a), bands);
    graphics.setPen(OnePixelPen(0xFF969696));
    graphics.setBrush(Qt::NoBrush);
    graphics.drawRect(QRect(x + a, y + a, pw - 2 * a, ph - 2 * a));
    // A one-pixel outline reaches one pixel past the given size, so 1 is taken off to stay within
    // pw by ph.
    graphics.drawRect(QRect(x, y, pw - 1, ph - 1));

    if (album.m_singlePage) {
        graphics.restore();
        return;
    }
    const QBrush locked = CreateHatchBrush(static_cast<int>(HatchStyle::BackwardDiagonal), QColor::fromRgba(0xFFC0C0C0),
                                           kTransparentWhite);
    const int F = static_cast<int>(c * geometry.m_spreadWidth * 0.5f);
    if (slot == 0) {
        // The spine lies centred on the spread: with the factor 1.25, a width of 400 and a spine
        // of 20, its edges fall at 237 and 262.
        const int sl = static_cast<int>(c * (geometry.m_spreadWidth - geometry.m_spineWidth) * 0.5f);
        const int sr = static_cast<int>(c * (geometry.m_spreadWidth + geometry.m_spineWidth) * 0.5f);
        const int L = static_cast<int>(c * geometry.m_reservedArea.left);
        const int T = static_cast<int>(c * geometry.m_reservedArea.top);
        graphics.fillRect(QRect(x + L, y + T, sl - L, ph - T - a), locked);
        graphics.drawLine(x + sl, y + a, x + sl, y + ph - a);
        graphics.drawLine(x + sr, y + a, x + sr, y + ph - a);
    } else if (slot == 1 && flyPagesLocked) {
        // The extra pixel keeps the hatching off the frame line drawn above.
        graphics.fillRect(QRect(x + a + 1, y + a + 1, F - a - 1, ph - 2 * a - 1), locked);
    } else if (slot == CAlbumParam::kLastSpreadSlot && flyPagesLocked) {
        graphics.fillRect(QRect(x + F + 1, y + a + 1, pw - F - a - 1, ph - 2 * a - 1), locked);
    }

    if (slot != 0) {
        if (album.m_binding == 1) {
            graphics.drawLine(x + F, y + a, x + F, y + ph - a);
        } else {
            const QImage shadow = LoadMiddleShadow(storage);
            if (!shadow.isNull()) {
                const int lw = shadow.width();
                // Centred on the middle line at the picture's own width, so the zoom stretches
                // only its height: a 40-pixel picture starts 20 pixels left of F.
                graphics.drawImage(QRect(x + F - lw / 2, y, lw, ph + 2 * a), shadow);
            }
        }
    }
    graphics.restore();
}
