/*
 * Draws an empty slot as a placeholder picture and keeps that picture in the slot for later draws.
 * DrawModelArea fits the design page into the target, works out the slot's centre, signs and half
 * size, and calls BuildCachedPicture when the slot has no picture yet. The picture is put together
 * unrotated and unmirrored at zoom 1, large enough for line and shadow; rotation, mirroring and
 * zoom come in when it is drawn. m_cacheScale and the render rectangle tie the stored picture to
 * the slot, so they are set along with it.
 */
#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "document/RectFitting.h"
#include "document/ShadowUnit.h"
#include "geometry/CFontElement.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/PathBuilder.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Placeholders larger than this (pixels a side) come from damaged slots.
constexpr float kMaxCacheSide = 8192.0f;
constexpr int kCheckerSize = 150;
constexpr int kCheckerSquare = 75;

// The checkerboard of white and grey squares that stands for the photo to come.
const QImage& Checkerboard()
{
    static const QImage picture = [] {
        QImage image(kCheckerSize, kCheckerSize, QImage::Format_ARGB32);
        for (int y = 0; y < kCheckerSize; ++y) {
            for (int x = 0; x < kCheckerSize; ++x) {
                // Squares whose column and row add up to an odd number are grey: (80, 10) is in
                // column 1, row 0 and grey, while (80, 80) gives 2 and is white.
                const bool grey = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 != 0;
                image.setPixel(x, y, grey ? 0xFFD4D4D4 : 0xFFFFFFFF);
            }
        }
        return image;
    }();
    return picture;
}

// A transparent picture, or none when the size is empty or comes from a
// damaged slot or style (beyond the largest placeholder, or not a number).
QImage NewPicture(double width, double height)
{
    // The comparison is negated so that NaN, which fails every ordered comparison, is refused too.
    if (!(width <= kMaxCacheSide && height <= kMaxCacheSide))
        return QImage();
    // Fractions are cut off, so 120.9 gives 120 pixels, and a side below one pixel gives 0 and no
    // picture.
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (w <= 0 || h <= 0)
        return QImage();
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(0x00FFFFFF);
    return picture;
}

QColor ShadowColor(const CFontstyle& style)
{
    // Transparency is turned into alpha, so 55 gives 200; the clamp keeps stored values outside 0
    // to 255 from giving an invalid alpha.
    return CFontstyle::ColorFromRef(style.m_shadowColor, std::clamp(255 - style.m_shadowTransparency, 0, 255));
}

// The slot's placeholder: grey or the checkerboard, under its frame and mask.
QImage slotPlaceholder(CModelArea& slot, float w2, float h2)
{
    QImage placeholder = NewPicture(w2, h2);
    if (placeholder.isNull())
        return placeholder;
    {
        // The inner block ends this painter before ApplyFrameMaskAndFade works on the same image.
        QPainter p(&placeholder);
        if (slot.m_placeholderStyle != 0) {
            p.fillRect(QRectF(0, 0, w2, h2), QColor::fromRgba(CRendImage::kPlaceholderGrey));
        } else {
            // 150 * 0.127 is 19.05, so the whole two-by-two pattern repeats every 19 pixels.
            const int tile = static_cast<int>(kCheckerSize * 0.127);
            QBrush checker(Checkerboard().scaled(tile, tile, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            p.fillRect(QRectF(0, 0, w2, h2), checker);
        }
    }
    ApplyFrameMaskAndFade(&placeholder, slot.m_frame, slot.m_mask, 0);
    return placeholder;
}

// The slot's outline in the box (the box itself without one).
QPainterPath slotOutline(const CModelArea& slot, const QRectF& box)
{
    PathBuilder builder;
    if (slot.m_outline.empty()) {
        builder.AddPolygon({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()});
    } else {
        for (const auto& outline : slot.m_outline) {
            if (outline)
                outline->AddToPath(builder, box);
        }
    }
    builder.CloseFigure();
    QPainterPath path = builder.Path();
    // With winding fill, overlapping outlines that run the same way stay filled; the odd-even
    // default would leave holes where they overlap.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// The shadow of the outline with the placeholder's alpha, and where it goes.
QImage slotShadow(const CFontstyle& style, const QPainterPath& path, const QImage& placeholder, float hh,
                  float lineWidth, bool hasLine, QRectF& place)
{
    const float unit = ShadowUnitHeight();
    // The offset follows the size of the slot: with a unit of 100, an offset of 20 and a half
    // height of 300 give 20 * 300 / 100 / 10 = 6 pixels. A unit of 0 means no offset instead of a
    // division by zero.
    const float dx = unit > 0 ? style.m_shadowOffsetX * hh / unit / 10 : 0.0f;
    const float dy = unit > 0 ? style.m_shadowOffsetY * hh / unit / 10 : 0.0f;
    const QRectF b = hasLine ? CRendImage::StrokedBounds(path, lineWidth) : path.boundingRect();
    QImage shadow = NewPicture(b.width(), b.height());
    if (shadow.isNull())
        return shadow;
    // The bounds may start left of or above the box, so the path is moved until their corner lies
    // on the picture's origin.
    const QPainterPath moved = path.translated(-b.x(), -b.y());
    const QColor colour = ShadowColor(style);
    effects::PaintOnArgb(&shadow, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(moved, colour);
    });
    CopyAlphaFromBitmap(&shadow, &placeholder, static_cast<float>(b.x()), static_cast<float>(b.y()));
    if (hasLine) {
        effects::PaintOnArgb(&shadow, [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            // The line is drawn after the placeholder's alpha was copied, so that alpha does not
            // cut it. Source mode replaces the pixels beneath, so a half-transparent colour does
            // not add up where line and fill overlap.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.strokePath(moved, QPen(colour, lineWidth));
        });
    }
    if (style.m_shadowSoftness > 0)
        FeatherBitmapEdges(&shadow, style.m_shadowSoftness);
    // The offset goes into the position alone; the shadow picture itself is made without it.
    place = QRectF(b.x() + dx, b.y() + dy, b.width(), b.height());
    return shadow;
}

// The page background under the slot, turned back by the slot's rotation
// so that it lines up once the slot is drawn turned; r is where the
// cached picture lies.
void overlaySlotBackground(QPainter& p, const CModelArea& slot, const QImage& background, QPointF centre, float sx,
                           float sy, float hw, float hh, const QRectF& r)
{
    // The slot is later mirrored and then rotated. One mirrored axis reverses the sense of a
    // rotation, hence the product of the signs; with both mirrored the sense is the same again.
    const double angle = -(sx * sy * slot.m_rotation) * kDegToRad;
    const float bw = background.width();
    const float bh = background.height();
    // Three corners of the background, top left, top right and bottom left, relative to the slot
    // centre, are enough to fix the transform below.
    const QPointF p1 = RotatePointAboutTruncated(0, 0, -sx * centre.x(), -sy * centre.y(), angle);
    const QPointF p2 = RotatePointAboutTruncated(0, 0, sx * (bw - centre.x()), -sy * centre.y(), angle);
    const QPointF p3 = RotatePointAboutTruncated(0, 0, -sx * centre.x(), sy * (bh - centre.y()), angle);
    // The corner differences divided by the background's size are the steps for one background
    // pixel. hw and hh move from the slot centre to the corner of the box, and r moves from there
    // to the picture's origin.
    const QTransform onto((p2.x() - p1.x()) / bw, (p2.y() - p1.y()) / bw, (p3.x() - p1.x()) / bh,
                          (p3.y() - p1.y()) / bh, p1.x() + hw - r.x(), p1.y() + hh - r.y());
    p.setTransform(onto);
    p.drawImage(QPointF(0, 0), background);
    p.resetTransform();
}

void BuildCachedPicture(CModelArea& slot, float hw, float hh, QPointF centre, float sx, float sy,
                        const QImage* background)
{
    const float w2 = 2 * hw;
    const float h2 = 2 * hh;
    const QImage placeholder = slotPlaceholder(slot, w2, h2);
    // Leaving early keeps m_cachedPicture null, which is how DrawModelArea sees that nothing was
    // built.
    if (placeholder.isNull())
        return;
    const QRectF box(0, 0, w2, h2);
    const QPainterPath path = slotOutline(slot, box);

    const CFontstyle* style = slot.m_styles.empty() ? nullptr : slot.m_styles[0].get();
    // Line, clip and dash as the photo that will fill the slot draws them.
    const bool hasLine = style && style->HasBorderLine();
    const float lineWidth = hasLine ? style->m_lineWidth : 0.0f;

    QImage shadow;
    QRectF shadowPlace;
    if (style && style->m_shadowOn)
        shadow = slotShadow(*style, path, placeholder, hh, lineWidth, hasLine, shadowPlace);

    const QRectF g = hasLine ? CRendImage::StrokedBounds(path, lineWidth) : box;
    // r is in box coordinates and can start below zero: a shadow reaching 6 pixels to the left
    // gives an x of -6, so everything is painted 6 pixels further right and m_renderX keeps the -6
    // for placing the picture.
    QRectF r = g.united(box);
    if (!shadow.isNull())
        r = r.united(shadowPlace);
    QImage cached = NewPicture(r.width(), r.height());
    if (cached.isNull())
        return;

    const QPainterPath clip = path.translated(-r.x(), -r.y());
    effects::PaintOnArgb(&cached, [&](QPainter& p) {
        if (!shadow.isNull())
            p.drawImage(
                QRectF(shadowPlace.x() - r.x(), shadowPlace.y() - r.y(), shadowPlace.width(), shadowPlace.height()),
                shadow);
        // The clip holds for the placeholder alone. The shadow is painted before it and the line
        // after the restore, since both reach beyond the outline.
        p.save();
        CRendImage::ClipWithCombineMode(p, clip, slot.m_clipCombineMode, QRectF(cached.rect()));
        p.drawImage(QRectF(-r.x(), -r.y(), w2, h2), placeholder);
        p.restore();
        if (hasLine) {
            const std::optional<QBrush> brush =
                style->CreateBrush(true, 1.0f, static_cast<float>(g.x()), static_cast<float>(g.y()),
                                   static_cast<float>(g.width()), static_cast<float>(g.height()));
            if (brush) {
                p.setRenderHint(QPainter::Antialiasing);
                p.strokePath(clip, style->CreatePen(lineWidth, &*brush));
            }
        }
        if (slot.m_backgroundOverlay && background && !background->isNull())
            overlaySlotBackground(p, slot, *background, centre, sx, sy, hw, hh, r);
    });

    slot.m_cachedPicture = cached;
    slot.m_renderX = static_cast<float>(r.x());
    slot.m_renderY = static_cast<float>(r.y());
    slot.m_renderWidth = static_cast<float>(r.width());
    slot.m_renderHeight = static_cast<float>(r.height());
}

} // namespace

void DrawModelArea(CModelArea& slot, QPainter& graphics, float zoom, const QImage* background, int oneShot, int left,
                   int top, int right, int bottom, bool singlePageAlbum)
{
    float targetWidth = static_cast<float>(right - left);
    // A slot for one page of a spread is fitted into half the width, so 800 becomes 400; one-shot
    // drawing and single-page albums use the full width.
    if (slot.m_layoutCode == 3 && !oneShot && !singlePageAlbum)
        targetWidth /= 2;
    const QRectF f = FitRectFKeepAspect(static_cast<float>(left), static_cast<float>(top), targetWidth,
                                        static_cast<float>(bottom - top), slot.m_designWidth, slot.m_designHeight);
    if (slot.m_designHeight == 0.0f || zoom <= 0.0f)
        return;
    const float k = f.height() / slot.m_designHeight;
    const QPointF c(f.x() + k * (slot.m_x + slot.m_width / 2), f.y() + k * (slot.m_y + slot.m_height / 2));
    // Takes the sign of the size, so a width of -200 gives -1. A size near zero counts as
    // positive, which avoids dividing by zero.
    const float sx = std::abs(slot.m_width) < 1e-7f ? 1.0f : std::abs(slot.m_width) / slot.m_width;
    const float sy = std::abs(slot.m_height) < 1e-7f ? 1.0f : std::abs(slot.m_height) / slot.m_height;
    // Half the slot's size at zoom 1, made positive by the sign: with k 2, width -100 and zoom 2
    // it is 2 * -100 * -1 / 2 / 2 = 50.
    const float hw = k * slot.m_width * sx / 2 / zoom;
    const float hh = k * slot.m_height * sy / 2 / zoom;

    if (slot.m_cachedPicture.isNull()) {
        if (!(2 * hw <= kMaxCacheSide && 2 * hh <= kMaxCacheSide))
            return;
        // Remembers the height of the fitted page at zoom 1, against which later draws measure
        // their own.
        slot.m_cacheScale = f.height() / zoom;
        BuildCachedPicture(slot, hw, hh, c, sx, sy, background);
        if (slot.m_cachedPicture.isNull())
            return;
    }

    // A kept picture is stretched, not rebuilt: made at a page height of 500 and drawn at 1000, it
    // is scaled by 2.
    const float s = slot.m_cacheScale != 0.0f ? f.height() / slot.m_cacheScale : 1.0f;
    // With a negative width the first term is the slot's right edge, and the sign turns offset and
    // width to the left from there.
    const QRectF target(c.x() - k * slot.m_width / 2 + sx * slot.m_renderX * s,
                        c.y() - k * slot.m_height / 2 + sy * slot.m_renderY * s, s * sx * slot.m_renderWidth,
                        s * sy * slot.m_renderHeight);
    graphics.save();
    graphics.translate(c);
    graphics.rotate(slot.m_rotation);
    graphics.translate(-c);
    // A negative target size mirrors the picture about the slot centre.
    graphics.translate(target.x(), target.y());
    // Divides by the real pixel size, because NewPicture cut off the fraction that m_renderWidth
    // and m_renderHeight still hold.
    graphics.scale(target.width() / slot.m_cachedPicture.width(), target.height() / slot.m_cachedPicture.height());
    graphics.setRenderHint(QPainter::SmoothPixmapTransform);
    graphics.drawImage(QPointF(0, 0), slot.m_cachedPicture);
    graphics.restore();

    if (oneShot)
        slot.m_cachedPicture = QImage();
}
