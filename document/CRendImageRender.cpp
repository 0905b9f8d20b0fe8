// CRendImage: rendering a photo element into its cached picture.
#include "document/CRendImage.h"

#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CurrentWorkingStorage.h"
#include "imaging/DecodedPictureCache.h"
#include "imaging/JpegReader.h"
#include "document/ImageLoader.h"
#include "document/PhotoFailureNotice.h"
#include "imaging/PictureBufferPool.h"
#include "document/RectFitting.h"
#include "document/ShadowUnit.h"
#include "imaging/SmoothStretch.h"
#include "imaging/StretchedDrawing.h"
#include "geometry/GeometryHelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <QIODevice>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Turns an element's photo into a cached picture and draws that picture. Render refits the frame
// if asked, returns the cached picture when it may, and otherwise calls renderPicture, which tries
// to stretch a JPEG row by row, then to stretch a decoded photo straight into the picture, and
// last builds it with frame, mask, shadow, line and overlay. The steps share and rewrite the crop,
// photo and pixel sizes, so their order counts: scale first, then pixel size, then the crop's
// limits. The crop's centre is stored afterwards as an anchor in photo pixels, from which a later
// render can recentre.
constexpr float kMinCropSize = 1.1920929e-7f;

// Clear: transparent white when plain, zero when premultiplied.
// Sizes come from stored floats: a damaged or absurd record must not make a
// huge or impossible bitmap.
bool usablePictureSize(double width, double height)
{
    // Both the sides and the area are limited, as two permitted sides can still multiply to too
    // many pixels. The product is taken in double, so it cannot overflow an int.
    return std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1
        && width <= CRendImage::kMaxPictureSide && height <= CRendImage::kMaxPictureSide
        && width * height <= CRendImage::kMaxPicturePixels;
}

QImage newClearPicture(double width, double height, QImage::Format format)
{
    // An unusable size gives a null image, which the rendering steps test for before they store a
    // picture.
    if (!usablePictureSize(width, height))
        return {};
    QImage image = PictureBufferPool::Instance().NewImage(int(width), int(height), format);
    // A premultiplied pixel cannot carry a colour at alpha zero, so clear is plain 0 there, while
    // the other format can keep white beneath.
    if (!image.isNull())
        image.fill(format == QImage::Format_ARGB32 ? 0x00FFFFFFu : 0u);
    return image;
}

// A new element picture with the part of the photo stretched over it, as
// PaintNewElementPicture with a smooth drawImage would make it.
QImage newStretchedPhoto(double width, double height, const QImage& source, const QRectF& target,
                         const QRectF& part)
{
    QImage picture = newClearPicture(width, height, QImage::Format_ARGB32_Premultiplied);
    StretchPartOnto(&picture, source, target, part);
    effects::PremultipliedToArgb(&picture);
    return picture;
}

} // namespace

QImage CRendImage::NewElementPicture(double width, double height)
{
    return newClearPicture(width, height, QImage::Format_ARGB32);
}

// Paints on a premultiplied buffer and converts the result to plain ARGB. An unusable size yields
// a null picture, so callers have to check it.
QImage CRendImage::PaintNewElementPicture(double width, double height, const std::function<void(QPainter&)>& paint)
{
    QImage picture = newClearPicture(width, height, QImage::Format_ARGB32_Premultiplied);
    effects::PaintPremultipliedToArgb(&picture, paint);
    return picture;
}

void CRendImage::ClipWithCombineMode(QPainter& painter, const QPainterPath& path, int combineMode, const QRectF& area)
{
    // The clip starts unlimited, so each combine mode reduces to the inside
    // of the path, its outside, everything or nothing.
    switch (combineMode) {
    case 0: // replace
    case 1: // intersect
        painter.setClipPath(path);
        break;
    case 3: // xor
    case 4: { // exclude
        // The area is grown by one unit on each side before the path is cut out: 100 by 50 becomes
        // 102 by 52, starting at (-1, -1).
        QPainterPath outside;
        outside.addRect(area.adjusted(-1, -1, 1, 1));
        painter.setClipPath(outside.subtracted(path));
        break;
    }
    case 5: // complement: the path minus everything
        painter.setClipRect(QRectF());
        break;
    default: // union: everything
        painter.setClipping(false);
        break;
    }
}

// Turns a point in pixels of the photo as stored into page units of the photo as displayed. With
// code 1, a photo of 200 by 100 units and 400 by 200 pixels, both scales are 0.5 and (50, 80)
// becomes (160, 25). The pixel sizes are those after turning and must not be zero.
QPointF CRendImage::AnchorToDisplayed(float a, float b) const
{
    const float kx = m_photoWidth / m_pixelWidth, ky = m_photoHeight / m_pixelHeight;
    const float W = m_photoWidth, H = m_photoHeight;
    switch (OrientationCode()) {
    case 1:
    case 15: return {W - b * kx, a * ky};
    case 2:
    case 12: return {W - a * kx, H - b * ky};
    case 3:
    case 13: return {b * kx, H - a * ky};
    case 4:
    case 10: return {W - a * kx, b * ky};
    case 5:
    case 11: return {b * kx, a * ky};
    case 6:
    case 8: return {a * kx, H - b * ky};
    case 7:
    case 9: return {W - b * kx, H - a * ky};
    default: return {a * kx, b * ky};
    }
}

// The inverse of AnchorToDisplayed, case by case: with the same sizes and code 1, (160, 25) gives
// (50, 80) again. A change to one switch needs its counterpart in the other, or the crop would
// jump when it is recentred.
QPointF CRendImage::DisplayedToAnchor(float x, float y) const
{
    const float kx = m_photoWidth / m_pixelWidth, ky = m_photoHeight / m_pixelHeight;
    const float W = m_photoWidth, H = m_photoHeight;
    switch (OrientationCode()) {
    case 1:
    case 15: return {y / ky, (W - x) / kx};
    case 2:
    case 12: return {(W - x) / kx, (H - y) / ky};
    case 3:
    case 13: return {(H - y) / ky, x / kx};
    case 4:
    case 10: return {(W - x) / kx, y / ky};
    case 5:
    case 11: return {y / ky, x / kx};
    case 6:
    case 8: return {x / kx, (H - y) / ky};
    case 7:
    case 9: return {(H - y) / ky, (W - x) / kx};
    default: return {x / kx, y / ky};
    }
}

bool CRendImage::loadSource(QImage& source, QByteArray* format, int reduction, QSize* fullSize) const
{
    const DecodedPictureCache::Picture decoded =
        DecodedPictureCache::Instance().Load(m_name, m_storageKind, CurrentWorkingStorage(), reduction);
    // Set before the null test, so the caller gets the format field even when no image came back.
    if (format)
        *format = decoded.format;
    source = decoded.image;
    // This is the size before any reduction. The caller needs it for the stored pixel size, while
    // the image itself may be smaller.
    const QSize size = decoded.fullSize;
    if (source.isNull())
        return false;
    const int code = OrientationCode();
    // Code 0 means no turning, so the codes from 1 up are shifted down by one for
    // RotateFlipBitmap.
    if (code != 0)
        RotateFlipBitmap(code - 1, &source);
    // Odd codes turn the picture by a quarter.
    if (fullSize)
        *fullSize = (code & 1) ? size.transposed() : size;
    return true;
}

int CRendImage::sourceReduction(float zoom) const
{
    // Source pixels per picture pixel; the decoder may halve up to three
    // times while the picture still gets at least one source pixel each.
    const double perPixel = std::min(double(m_pixelWidth) / (double(m_photoWidth) * zoom),
                                     double(m_pixelHeight) / (double(m_photoHeight) * zoom));
    // The result is 1, 2, 4 or 8. A photo 4000 pixels wide, shown 400 units wide at zoom 2, has 5
    // source pixels per picture pixel, so k stops at 4 if the height allows as much. A ratio that
    // is not finite leaves k at 1.
    int k = 1;
    while (k < 8 && std::isfinite(perPixel) && 2.0 * k <= perPixel)
        k *= 2;
    return k;
}

bool CRendImage::rendersPicture() const
{
    // The crop tests are written as a negated "greater than", so a NaN size is refused too. m_busy
    // turns away a call that arrives while Render is still at work. The nonzero crop is also what
    // lets normaliseCropScale divide by it.
    return !(m_busy || !(m_cropWidth > kMinCropSize) || !(m_cropHeight > kMinCropSize)
             || (m_photoWidth == 0 && m_photoHeight == 0) || (m_pixelWidth == 0 && m_pixelHeight == 0));
}

// Draws what is cached and never renders; Render has to have run before for a picture to appear.
void CRendImage::DrawRendered(QPainter& painter, float zoom) const
{
    if (!rendersPicture() || m_cachedPicture.isNull()) {
        if (IsPhotoMissing())
            drawMissingPhoto(painter, zoom, 0);
        return;
    }
    drawPicture(painter, m_cachedPicture, zoom, 0);
}

const QImage* CRendImage::Render(int left, int top, int right, int bottom, float zoom, const QImage* background, int)
{
    if (!rendersPicture())
        return nullptr;
    // Each return below has to clear this again, or the element would refuse to render from then
    // on.
    m_busy = 1;
    const float sx = m_frameWidth > 0 ? 1.0f : -1.0f;
    const float sy = m_frameHeight > 0 ? 1.0f : -1.0f;

    if (m_refitPending) {
        const QRectF f = FitRectFKeepAspect(float(left), float(top), float(right - left), float(bottom - top),
                                            m_cropWidth, m_cropHeight);
        // If a crop 200 wide is fitted to 100, k is 0.5 and a frame width of -200 becomes -100:
        // the size scales while the mirroring sign is kept.
        const float k = float(f.width()) / m_cropWidth;
        m_frameX = k * m_frameX * sx + float(f.x());
        m_frameY = k * m_frameY * sy + float(f.y());
        m_frameWidth = sx * std::fabs(m_frameWidth) * k;
        m_frameHeight = sy * std::fabs(m_frameHeight) * k;
        const float w = std::fabs(m_frameWidth), h = std::fabs(m_frameHeight);
        // Crop, fit and photo rectangles all become the frame's size at offset zero, so the photo
        // is shown whole. The flag is then cleared, as a second pass would scale the frame again.
        m_cropX = m_fitX = 0;
        m_cropY = m_fitY = 0;
        m_cropWidth = m_fitWidth = m_photoWidth = w;
        m_cropHeight = m_fitHeight = m_photoHeight = h;
        m_refitPending = 0;
    }

    // A photo that could not be loaded is not tried again on every repaint;
    // an explicit re-render tries again.
    const bool failedBefore = !m_failedSource.empty() && m_failedSource == m_name;
    // The zoom is not compared with m_cachedZoom, so a new zoom alone returns the picture as it
    // is; m_reRender has to be set to get another size.
    if ((!m_cachedPicture.isNull() || failedBefore) && !m_reRender) {
        storeAnchor();
        m_busy = 0;
        return m_cachedPicture.isNull() ? nullptr : &m_cachedPicture;
    }

    renderPicture(zoom, background, sx, sy);
    m_reRender = 0;
    // Follows the rendering because renderPicture may still move or shrink the crop whose centre
    // is stored.
    storeAnchor();
    m_busy = 0;
    return m_cachedPicture.isNull() ? nullptr : &m_cachedPicture;
}

void CRendImage::storeAnchor()
{
    // DisplayedToAnchor divides by scales made from these four values, so a zero in one of them
    // leaves the old anchor standing.
    if (m_photoWidth == 0 || m_photoHeight == 0 || m_pixelWidth == 0 || m_pixelHeight == 0)
        return;
    const QPointF a = DisplayedToAnchor(m_cropX + m_cropWidth / 2, m_cropY + m_cropHeight / 2);
    m_anchorX = float(a.x());
    m_anchorY = float(a.y());
}

void CRendImage::renderPicture(float zoom, const QImage* background, float sx, float sy)
{
    // Has to come first: the reduction, the target and the source part below are worked out from
    // the rescaled crop and photo sizes.
    normaliseCropScale();
    // True means the matter is settled, even if no picture could be made. After false the photo is
    // decoded as a whole, and pixel size and crop are set again from it.
    if (renderStreamedPhoto(zoom, background, sx, sy))
        return;

    QImage source;
    QSize full;
    if (!loadSource(source, nullptr, sourceReduction(zoom), &full)) {
        // The element and its picture reference stay as they are, so the
        // next save keeps the photo; it is shown as missing until it loads.
        m_cachedPicture = QImage();
        m_failedSource = m_name;
        NotifyPhotoLoadFailure();
        return;
    }
    m_failedSource.clear();

    // The pixel size goes first, since it can change the photo's size in page units, against which
    // the crop is then held.
    takePixelSize(full);
    keepCropInPhoto();

    // The shown part of the photo at this zoom.
    // Source pixels per page unit (of the decoded, possibly reduced, photo).
    const float px = source.width() / m_photoWidth, py = source.height() / m_photoHeight;
    // The target is in picture pixels, the part in source pixels. For a source 2000 wide on a
    // photo of 400 units px is 5, so a crop at 40 and 200 wide takes 1000 pixels from 200 on; at
    // zoom 2 they fill 400. Using the decoded width keeps this right for a reduced photo.
    const QRectF target(0, 0, zoom * m_cropWidth, zoom * m_cropHeight);
    const QRectF part(m_cropX * px, m_cropY * py, m_cropWidth * px, m_cropHeight * py);
    const double pictureWidth = double(zoom) * m_cropWidth, pictureHeight = double(zoom) * m_cropHeight;
    // The lambda drops the source, yet the code below can still use it after a false: with a
    // lambda that returns true, renderPlainPhoto gives false only before calling it.
    if (source.format() == QImage::Format_RGB32 && isPlainPhoto(background) &&
        SmoothStretch::HandlesDraw(source, target, part) &&
        renderPlainPhoto(zoom, sx, sy, [&](QImage* picture, QSize photoSize) {
            StretchPartOnto(picture, photoSize, source, target, part);
            source = QImage();
            return true;
        }))
        return;
    QImage photo = SmoothStretch::HandlesDraw(source, target, part)
                       ? newStretchedPhoto(pictureWidth, pictureHeight, source, target, part)
                       : PaintNewElementPicture(pictureWidth, pictureHeight, [&](QPainter& p) {
                             p.setRenderHint(QPainter::SmoothPixmapTransform);
                             p.drawImage(target, source, part);
                         });
    if (photo.isNull())
        return;
    // Lets go of the decoded photo before the shadow and the final picture ask for their buffers.
    source = QImage();

    // Comes before the shadow, because makeShadow copies its alpha from this photo.
    ApplyFrameMaskAndFade(&photo, m_frame, m_mask, m_transparency);

    // Where the cached picture lies: the frame widened by line and shadow.
    const ElementMargins m = GetBounds(ElementMargins{});
    // With margins -5 left and 8 right, a frame 100 wide gives a picture 113 wide that starts 5
    // before it. Mirrored, -100 becomes -113 and the start moves 5 the other way.
    m_renderX = m_frameX + sx * m.left;
    m_renderY = m_frameY + sy * m.top;
    m_renderWidth = m_frameWidth + sx * m.right - sx * m.left;
    m_renderHeight = m_frameHeight + sy * m.bottom - sy * m.top;
    // The sign cancels out here: in both of those cases ox is 5, the photo's distance from the
    // picture's edge.
    const float ox = sx * (m_frameX - m_renderX);
    const float oy = sy * (m_frameY - m_renderY);

    const QRectF K(zoom * ox, zoom * oy, zoom * m_cropWidth, zoom * m_cropHeight);
    const QPainterPath clip = OutlinePath(float(K.x()), float(K.y()), float(K.width()), float(K.height()));

    const CFontstyle* style = m_styles.empty() ? nullptr : m_styles[0].get();
    const bool hasLine = style && style->HasBorderLine();
    QImage shadow;
    QRectF shadowRect;
    if (style && style->m_shadowOn)
        shadow = makeShadow(photo, clip, K, *style, hasLine, zoom, shadowRect);

    // The added 1 makes room for a fraction, since sizes are cut to whole pixels: 100.6 becomes
    // 101.6 and then 101.
    QImage picture = PaintNewElementPicture(std::fabs(double(zoom) * m_renderWidth) + 1,
                                            std::fabs(double(zoom) * m_renderHeight) + 1, [&](QPainter& p) {
        if (!shadow.isNull())
            p.drawImage(shadowRect, shadow);
        ClipWithCombineMode(p, clip, m_clipCombineMode, QRectF(0, 0, p.device()->width(), p.device()->height()));
        p.drawImage(K.topLeft(), photo);
        // Lifted before the line is drawn: a stroke is centred on its path, so the clip would cut
        // off its outer half.
        p.setClipping(false);

        if (hasLine) {
            const QRectF area(0, 0, zoom * m_renderWidth, zoom * m_renderHeight);
            // The style's fill paints a photo's border line.
            const std::optional<QBrush> brush = style->CreateBrush(true, zoom, 0, 0, float(area.width()),
                                                                   float(area.height()));
            if (brush) {
                p.setRenderHint(QPainter::Antialiasing);
                p.strokePath(clip, style->CreatePen(zoom * style->m_lineWidth, &*brush));
            }
        }

        if (m_kind == kElementPhoto && m_backgroundOverlay && background && !background->isNull())
            overlayBackground(p, *background, zoom, sx, sy, QPointF(ox, oy));
    });
    if (picture.isNull())
        return;
    m_cachedPicture = std::move(picture);
    m_cachedZoom = zoom;
}

bool CRendImage::isPlainPhoto(const QImage* background) const
{
    // An opaque photo shown whole in its frame, with nothing laid over it or
    // cut from it: its picture is the stretched part with a clear edge.
    const ElementMargins m = GetBounds(ElementMargins{});
    const CFontstyle* style = m_styles.empty() ? nullptr : m_styles[0].get();
    const bool overlaid = m_kind == kElementPhoto && m_backgroundOverlay && background && !background->isNull();
    // Each test stands for a step of renderPicture that the direct way leaves out. A new effect
    // added there needs its test here as well, or plain photos would be drawn without it. Only
    // combine modes 0 and 1 keep the inside of the path.
    return m.left == 0 && m.top == 0 && m.right == 0 && m.bottom == 0 &&
           !(style && (style->m_shadowOn || style->HasBorderLine())) && !overlaid && m_frame.m_name.empty() &&
           m_mask.m_name.empty() && m_transparency <= 0 && m_outline.empty() &&
           (m_clipCombineMode == 0 || m_clipCombineMode == 1);
}

// True tells the caller that nothing is left to do, with or without a new picture. False sends it
// on to the longer way, with the cached picture and the render rectangle untouched.
bool CRendImage::renderPlainPhoto(float zoom, float sx, float sy, const std::function<bool(QImage*, QSize)>& stretch)
{
    // The part is stretched straight into the picture, without a picture of
    // the photo alone that is then copied in: the same pixels, one buffer fewer.
    const double pictureWidth = double(zoom) * m_cropWidth, pictureHeight = double(zoom) * m_cropHeight;
    // No picture of the photo could be made: as then, nothing is done.
    if (!usablePictureSize(pictureWidth, pictureHeight))
        return true;
    // Plain: no margins.
    const ElementMargins m{};
    const float renderWidth = m_frameWidth + sx * m.right - sx * m.left;
    const float renderHeight = m_frameHeight + sy * m.bottom - sy * m.top;
    const double width = std::fabs(double(zoom) * renderWidth) + 1, height = std::fabs(double(zoom) * renderHeight) + 1;
    const QSize photoSize{int(pictureWidth), int(pictureHeight)};
    // The stretch writes photoSize pixels straight into the picture, so a photo that is larger on
    // either side cannot go this way.
    if (!usablePictureSize(width, height) || photoSize.width() > int(width) || photoSize.height() > int(height))
        return false;
    // Kept in a lambda so that the render rectangle changes only once the outcome is known; a
    // stretch that fails must leave it alone.
    const auto placeRender = [&] {
        m_renderX = m_frameX + sx * m.left;
        m_renderY = m_frameY + sy * m.top;
        m_renderWidth = renderWidth;
        m_renderHeight = renderHeight;
    };
    QImage picture = newClearPicture(width, height, QImage::Format_ARGB32_Premultiplied);
    // The rectangle is set even without a buffer, as renderPicture also sets it before it finds
    // its own picture null.
    if (picture.isNull()) {
        placeRender();
        return true;
    }
    // A stretch may fail after some rows are written. The half-filled picture is local and is
    // dropped here, and the cached one remains.
    if (!stretch(&picture, photoSize))
        return false;
    placeRender();
    effects::PremultipliedToArgb(&picture);
    m_cachedPicture = std::move(picture);
    m_cachedZoom = zoom;
    return true;
}

bool CRendImage::renderStreamedPhoto(float zoom, const QImage* background, float sx, float sy)
{
    // Output only: a photo decoded for the screen is kept for the repaints
    // to come. The photo is stretched as its rows decode: no picture of the
    // whole photo is made.
    if (!DecodedPictureCache::NotKeptHere::Active() || OrientationCode() != 0 || !isPlainPhoto(background))
        return false;
    const int reduction = sourceReduction(zoom);
    const std::unique_ptr<QIODevice> device =
        DecodedPictureCache::Instance().OpenNotHeld(m_name, m_storageKind, CurrentWorkingStorage(), reduction);
    if (!device)
        return false;
    // The reader works on the opened device, which must outlive it; declared first, the device is
    // destroyed last.
    JpegRowReader reader(*device, reduction);
    if (!reader.IsOpen())
        return false;
    m_failedSource.clear();
    takePixelSize(reader.FullSize());
    keepCropInPhoto();
    const QSize size = reader.Size();
    // Scaled by the reader's reduced size, whose rows are the ones stretched, while takePixelSize
    // above got the full size.
    const float px = size.width() / m_photoWidth, py = size.height() / m_photoHeight;
    const QRectF target(0, 0, zoom * m_cropWidth, zoom * m_cropHeight);
    const QRectF part(m_cropX * px, m_cropY * py, m_cropWidth * px, m_cropHeight * py);
    if (!SmoothStretch::HandlesDraw(QImage::Format_RGB32, size, target, part))
        return false;
    // A file that turns out damaged is read again the usual way, by Qt's
    // reader.
    return renderPlainPhoto(zoom, sx, sy, [&](QImage* picture, QSize photoSize) {
        StretchRowsOnto(picture, photoSize, size, [&](int y) { return reader.Row(y); }, target, part);
        // Whether the picture stands is known only after the rows have been taken. On false
        // renderPlainPhoto drops it, and the photo is loaded as a whole.
        return reader.Finish();
    });
}

// A frame of width -300 with a crop of 150 gives kx 2: a crop at 20 moves to 40 and becomes 300
// wide, and a photo of 400 units becomes 800. The same part stays in view, and one zoom then
// serves frame and crop alike.
void CRendImage::normaliseCropScale()
{
    // Normalise the scale: afterwards the crop has the frame's size.
    const float kx = std::fabs(m_frameWidth) / m_cropWidth;
    const float ky = std::fabs(m_frameHeight) / m_cropHeight;
    m_cropX *= kx;
    m_cropWidth *= kx;
    m_fitX *= kx;
    m_fitWidth *= kx;
    m_photoWidth *= kx;
    m_cropY *= ky;
    m_cropHeight *= ky;
    m_fitY *= ky;
    m_fitHeight *= ky;
    m_photoHeight *= ky;
    m_legacyScale = 1.0f;
}

void CRendImage::takePixelSize(QSize full)
{
    // Compared as whole pixels; stored sizes are floats of any value.
    if (double(full.width()) != std::trunc(double(m_pixelWidth))
        || double(full.height()) != std::trunc(double(m_pixelHeight))) {
        // Keeps the page units per pixel: 300 units for 1000 pixels become 600 when the photo
        // turns out to have 2000. It must run before m_pixelWidth is replaced. A stored zero gives
        // no ratio, so the photo's size stays.
        if (m_pixelWidth != 0)
            m_photoWidth = full.width() * m_photoWidth / m_pixelWidth;
        if (m_pixelHeight != 0)
            m_photoHeight = full.height() * m_photoHeight / m_pixelHeight;
        m_pixelWidth = float(full.width());
        m_pixelHeight = float(full.height());
    }
}

void CRendImage::keepCropInPhoto()
{
    // The request is used once. The crop is centred on the stored anchor, and the limits below
    // then push it back inside if it sticks out.
    if (m_recentreRequest == 1) {
        const QPointF p = AnchorToDisplayed(m_anchorX, m_anchorY);
        m_recentreRequest = -1;
        m_cropX = float(p.x()) - m_cropWidth / 2;
        m_cropY = float(p.y()) - m_cropHeight / 2;
    }

    // Keep the crop inside the photo, across and then down; a crop larger
    // than the photo shrinks to it, keeping its shape.
    const auto keepInside = [](float& position, float& size, float& otherSize, float photo) {
        if (position < 0)
            position = 0;
        // With a photo of 100, a crop of 150 by 90 becomes 100 by 60. As the size no longer
        // exceeds the photo, the last step cannot make the position negative.
        if (photo < size) {
            otherSize *= photo / size;
            size = photo;
        }
        if (position + size > photo)
            position = photo - size;
    };
    keepInside(m_cropX, m_cropWidth, m_cropHeight, m_photoWidth);
    // May shrink the width a second time. That cannot undo the first call, since a narrower crop
    // at the same position still lies within the photo.
    keepInside(m_cropY, m_cropHeight, m_cropWidth, m_photoHeight);
    m_fitX = m_cropX;
    m_fitY = m_cropY;
    m_fitWidth = m_cropWidth;
    m_fitHeight = m_cropHeight;
}

void CRendImage::overlayBackground(QPainter& p, const QImage& background, float zoom, float sx, float sy,
                                   QPointF offset) const
{
    const float cx = zoom * (m_frameX + m_frameWidth / 2);
    const float cy = zoom * (m_frameY + m_frameHeight / 2);
    // A frame mirrored on one axis turns the other way, hence the product of the signs; mirrored
    // on both, the angle keeps its sign.
    const double angle = -(sx * sy * m_rotation) * kDegToRad;
    const float bw = float(background.width()), bh = float(background.height());
    // Three corners of the background, top left, top right and bottom left, are placed relative to
    // the element's centre and turned against its rotation. They are enough to fix the matrix
    // below.
    const QPointF p0 = RotatePointAboutTruncated(0, 0, -sx * cx, -sy * cy, angle);
    const QPointF p1 = RotatePointAboutTruncated(0, 0, sx * (bw - cx), -sy * cy, angle);
    const QPointF p2 = RotatePointAboutTruncated(0, 0, -sx * cx, sy * (bh - cy), angle);
    const float ox = float(offset.x()), oy = float(offset.y());
    QTransform world;
    world.translate(zoom * m_frameWidth * sx / 2 + zoom * ox, zoom * m_frameHeight * sy / 2 + zoom * oy);
    // Sends the background's origin to p0, (bw, 0) to p1 and (0, bh) to p2. The world matrix then
    // moves the centre to the middle of the photo within the picture.
    const QTransform onto((p1.x() - p0.x()) / bw, (p1.y() - p0.y()) / bw, (p2.x() - p0.x()) / bh,
                          (p2.y() - p0.y()) / bh, p0.x(), p0.y());
    // Replaces the painter's transform and does not restore it, so the overlay has to stay the
    // last thing painted into the picture.
    p.setTransform(onto * world);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPointF(0, 0), background);
}

QImage CRendImage::makeShadow(const QImage& photo, const QPainterPath& clip, const QRectF& K, const CFontstyle& style,
                              bool hasLine, float zoom, QRectF& where) const
{
    // Both offsets scale with the frame's height, so the shadow's direction does not depend on the
    // width. If the unit were 100, an offset of 30 on a height of 200 at zoom 1 would give 6
    // pixels.
    const float unit = ShadowUnitHeight();
    const float dx = style.m_shadowOffsetX * zoom * std::fabs(m_frameHeight) / unit / 10;
    const float dy = style.m_shadowOffsetY * zoom * std::fabs(m_frameHeight) / unit / 10;

    QRectF B = clip.boundingRect();
    const float lineWidth = zoom * style.m_lineWidth;
    if (hasLine) {
        QPainterPathStroker stroker;
        stroker.setWidth(lineWidth + 1);
        stroker.setCapStyle(Qt::FlatCap);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setMiterLimit(10);
        // The bounds take in the stroked line, one pixel wider than drawn, so that the shadow's
        // picture has room for it.
        B = B.united(stroker.createStroke(clip).boundingRect());
    }
    // Moved so that the bounds start at the origin of the shadow's own picture. Winding fill keeps
    // overlapping parts that run the same way solid, where odd-even would leave holes.
    QPainterPath shadowPath = clip.translated(-B.x(), -B.y());
    shadowPath.setFillRule(Qt::WindingFill);
    // A transparency of 55 gives alpha 200; a stored 300 would give -45 and is clamped to 0.
    const QColor colour = QColor::fromRgba(ColorRefToArgb(style.m_shadowColor,
                                                          uint8_t(std::clamp(255 - style.m_shadowTransparency, 0, 255))));
    QImage shadow = PaintNewElementPicture(B.width(), B.height(), [&](QPainter& p) {
        const QRect all(0, 0, p.device()->width(), p.device()->height());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        ClipWithCombineMode(p, shadowPath, m_clipCombineMode, QRectF(all));
        p.fillRect(all, colour);
    });
    if (shadow.isNull())
        return {};
    // The shadow takes the shape of the masked photo.
    CopyAlphaFromBitmap(&shadow, &photo, float(B.x() - K.x()), float(B.y() - K.y()));
    // Stroked after the alpha copy, which would otherwise cut the line where it lies outside the
    // photo. Source mode replaces pixels, so a half-transparent colour does not darken where line
    // and fill overlap.
    if (hasLine) {
        effects::PaintOnArgb(&shadow, [&](QPainter& p) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setRenderHint(QPainter::Antialiasing);
            QPen pen(colour, lineWidth);
            pen.setJoinStyle(Qt::MiterJoin);
            pen.setCapStyle(Qt::FlatCap);
            p.strokePath(shadowPath, pen);
        });
    }
    // Comes last, so that the line and the filled shape are softened together as one edge.
    if (style.m_shadowSoftness > 0)
        FeatherBitmapEdges(&shadow, style.m_shadowSoftness);
    where = QRectF(B.x() + dx, B.y() + dy, B.width(), B.height());
    // The bitmap itself holds no offset; only the rectangle handed back in where is shifted.
    return shadow;
}
