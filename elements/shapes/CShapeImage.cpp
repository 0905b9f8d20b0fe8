/*
 * Draws a vector shape into a cached picture and stores the one field it adds to its base record.
 * Render scales the design geometry to the frame, places the render rectangle around it, builds
 * the path and lets paintShape paint shadow, fill and line in that order. CShapeBlock uses the
 * same placeRenderRect and paintShape with its own path. Style run 0 supplies the paint, and
 * m_reRender forces a new picture after a change.
 */
#include "elements/shapes/CShapeImage.h"
#include "elements/shapes/ReferenceSize.h"

#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "imaging/ColorHelpers.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "document/ShadowUnit.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "platform/Archive.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CShapeImage, CShapeImage::kSchema, true)

namespace {

// Records below this version hold no m_filled value; reading one there would consume data that
// belongs to whatever follows.
constexpr int kFilledSinceVersion = 14;

QRectF strokeBounds(const QPainterPath& path, float width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    // The path's own bounds are joined in, so the result never gets smaller than the unstroked
    // shape.
    return stroker.createStroke(path).boundingRect().united(path.boundingRect());
}

// A shape whose outline was drawn by hand keeps it when reshaped.
bool drawnByHand(int shapeId)
{
    return shapeId == -1 || shapeId == shape_ids::kStraightLine || shapeId == shape_ids::kArchCurve;
}

} // namespace

CShapeImage::CShapeImage()
{
    m_kind = kElementShape;
    addDefaultStyleRun(5.0f);
}

CShapeImage::CShapeImage(int shapeId)
{
    m_kind = kElementShape;
    m_shapeId = shapeId;
    // The two open shapes start unfilled, which also keeps Render from closing their figure or
    // giving them a shadow.
    m_filled = shapeId == shape_ids::kStraightLine || shapeId == shape_ids::kArchCurve ? 0 : 1;
    if (shapeId > shape_ids::kArchCurve)
        SetArtShape(shapeId);
    addDefaultStyleRun(5.0f);
}

CShapeImage::~CShapeImage() = default;

// Appends a run and doesn't replace one, so a caller that wants it as run 0 has to start from an
// empty list.
void CShapeImage::addDefaultStyleRun(float lineWidth)
{
    const CEnvParam& env = Env();
    auto style = std::make_unique<CFontstyle>();
    style->m_lineWidth = lineWidth;
    style->m_fillColor = env.m_standardColors[7];
    style->m_shadowOffsetX = 20.0f;
    style->m_shadowOffsetY = 20.0f;
    style->m_lineColor = env.m_standardColors[5];
    m_styles.push_back(std::move(style));
}

// ------------------------------------------------------------------ record

void CShapeImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    CRendImage::WriteRecord(ar);
    try {
        ar.WriteI32(m_filled);
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "图形格式错误!");
    }
}

void CShapeImage::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    CRendImage::ReadRecord(ar, schema);
    // An older record leaves m_filled as it was, which is 1 in a default-built shape.
    if (m_recordVersion < kFilledSinceVersion)
        return;
    try {
        m_filled = ar.ReadI32();
    } catch (const platform::ArchiveError& e) {
        ar.Context().MarkFailed(e, "图形格式错误!");
    }
}

// ------------------------------------------------------------------ copies and style

std::unique_ptr<CRendImage> CShapeImage::Clone() const
{
    auto copy = std::make_unique<CShapeImage>();
    copy->m_filled = m_filled;
    copy->m_selectedNode = m_selectedNode;
    // Removes the constructor's default run before CopyTo fills in the copy.
    copy->m_styles.clear();
    CopyTo(*copy);
    return copy;
}

void CShapeImage::CopyStyleToCurrent()
{
    // Run 0 is dereferenced next, so the list must not be empty by then.
    EnsureStyleRun();
    Env().m_pCurrentStyle->CopyFrom(*m_styles[0]);
}

void CShapeImage::ApplyCurrentStyle(int reshape)
{
    applyCurrentStyleAttributes(false);
    Env().m_changeFlags.fill(0);
    if (reshape && !drawnByHand(m_shapeId))
        SetArtShape(m_shapeId);
    m_reRender = 1;
}

int CShapeImage::HighlightedHandle() const
{
    return m_shapeId == shape_ids::kArchCurve ? m_selectedNode : -1;
}

// ------------------------------------------------------------------ render

QPainterPath CShapeImage::ShapePath(const QRectF& target, bool close) const
{
    // The rectangle is a closed figure whatever the close argument says.
    if (m_outline.empty()) {
        QPainterPath rect;
        rect.addRect(target);
        return rect;
    }
    PathBuilder builder;
    for (const auto& o : m_outline)
        o->AddToPath(builder, target);
    if (close)
        builder.CloseFigure();
    return builder.Path();
}

void CShapeImage::placeRenderRect(float sx, float sy, float& ox, float& oy)
{
    // The margins are applied outward along the frame's direction. If left is -5 and right 5, a
    // frame at 100 of width 200 renders at 95 with width 210. Its mirror, at 300 with width -200,
    // renders at 305 with width -210. Both give ox = 5, so the path is placed alike in either
    // picture.
    const ElementMargins m = GetBounds(ElementMargins{});
    m_renderX = m_frameX + sx * m.left;
    m_renderY = m_frameY + sy * m.top;
    m_renderWidth = m_frameWidth + sx * (m.right - m.left);
    m_renderHeight = m_frameHeight + sy * (m.bottom - m.top);
    ox = sx * (m_frameX - m_renderX);
    oy = sy * (m_frameY - m_renderY);
}

const QImage* CShapeImage::Render(int, int, int, int, float zoom, const QImage*, int)
{
    // Without this an arch curve that has no outline yet would be drawn as the rectangle ShapePath
    // falls back to.
    if (m_outline.empty() && m_shapeId == shape_ids::kArchCurve)
        return nullptr;
    const float sx = m_frameWidth > 0 ? 1.0f : -1.0f;
    const float sy = m_frameHeight > 0 ? 1.0f : -1.0f;
    const CFontstyle* style = m_styles.empty() ? nullptr : m_styles[0].get();
    // Only a shape with a shadow keeps its picture between renders.
    if (!m_cachedPicture.isNull() && !m_reRender && (!style || style->m_shadowOn))
        return &m_cachedPicture;

    const float w = std::fabs(m_frameWidth), h = std::fabs(m_frameHeight);
    // Uses the old crop size to work out its factors and then overwrites it, so a second call at
    // the same frame size changes nothing.
    ScaleDesignGeometryToFrame(*this);

    float ox = 0, oy = 0;
    placeRenderRect(sx, sy, ox, oy);
    // Picture coordinates: an ox of 5 and a width of 200 at zoom 2 give a target at 10 with width
    // 400.
    const QRectF target(ox * zoom, oy * zoom, w * zoom, h * zoom);
    QPainterPath p = ShapePath(target, m_filled == 1);
    p.setFillRule(Qt::OddEvenFill);
    paintShape(
        zoom, p, m_filled == 1, m_filled == 1, [&](const QRectF& r) { return ShapePath(r, true); }, ox, oy);

    ApplyFrameMaskAndFade(&m_cachedPicture, m_frame, m_mask, m_transparency);
    m_reRender = 0;
    return m_cachedPicture.isNull() ? nullptr : &m_cachedPicture;
}

void CShapeImage::paintShape(float zoom, const QPainterPath& p, bool filled, bool castsShadow,
                             const std::function<QPainterPath(const QRectF&)>& shapeAt, float ox, float oy)
{
    // Cleared first, so a picture that can't be created leaves the cache null and Render returns
    // nullptr.
    m_cachedPicture = QImage();
    // Mirrored and unmirrored shapes get pictures of the same size.
    QImage picture =
        NewElementPicture(std::fabs(double(m_renderWidth) * zoom) + 1, std::fabs(double(m_renderHeight) * zoom) + 1);
    if (picture.isNull())
        return;
    const CFontstyle* style = m_styles.empty() ? nullptr : m_styles[0].get();
    const float w = std::fabs(m_frameWidth), h = std::fabs(m_frameHeight);
    const bool hasFill = style && style->m_fillMode != -1;
    const bool hasLine = style && style->m_lineDash != CFontstyle::kNoLine;
    const float lineWidth = style ? style->m_lineWidth * zoom : 0;
    std::optional<QBrush> brush;
    // The brush is sized to the whole render rectangle, margins included, and serves both the
    // coverage and the final fill.
    if (hasFill)
        brush = style->CreateBrush(true, zoom, 0, 0, m_renderWidth * zoom, m_renderHeight * zoom);

    if (style && style->m_shadowOn && castsShadow) {
        // The shape's coverage at its own size gives the shadow its shape.
        QImage coverage = NewElementPicture(w * zoom, h * zoom);
        if (!coverage.isNull() && (hasFill || hasLine)) {
            effects::PaintOnArgb(&coverage, [&](QPainter& g) {
                g.setRenderHint(QPainter::Antialiasing);
                const QPainterPath s = shapeAt(QRectF(0, 0, w * zoom, h * zoom));
                if (brush)
                    g.fillPath(s, *brush);
                if (hasLine)
                    g.strokePath(s, style->CreatePen(lineWidth));
            });
        }
        // The offset grows with the shape's height: an offset of 20 at zoom 1, with h 100 and unit
        // 50, gives 20 * 100 / 500 = 4 pixels.
        const float unit = ShadowUnitHeight();
        const float dx = style->m_shadowOffsetX * zoom * h / (unit * 10);
        const float dy = style->m_shadowOffsetY * zoom * h / (unit * 10);
        // Computed with one extra pixel of line width, which leaves room for the antialiased edge
        // of the stroke.
        const QRectF b = hasLine ? strokeBounds(p, lineWidth + 1) : p.boundingRect();
        // Moves the top-left of those bounds to (0, 0), the origin of the shadow picture.
        QPainterPath q = p.translated(-b.x(), -b.y());
        q.setFillRule(Qt::WindingFill);
        QImage shadow = NewElementPicture(b.width(), b.height());
        if (!shadow.isNull()) {
            const QColor colour = QColor::fromRgba(
                ColorRefToArgb(style->m_shadowColor, uint8_t(std::clamp(255 - style->m_shadowTransparency, 0, 255))));
            effects::PaintOnArgb(&shadow, [&](QPainter& g) {
                g.setRenderHint(QPainter::Antialiasing);
                g.fillPath(q, colour);
            });
            // The offsets are the shadow picture's corner measured from the shape's corner. With
            // the shape at 5 and the bounds starting at 2.5, x is -2.5.
            CopyAlphaFromBitmap(&shadow, &coverage, float(b.x() - ox * zoom), float(b.y() - oy * zoom));
            if (hasLine) {
                effects::PaintOnArgb(&shadow, [&](QPainter& g) {
                    // Source mode replaces pixels instead of blending, so a half-transparent
                    // shadow doesn't turn darker where the line overlaps the fill.
                    g.setCompositionMode(QPainter::CompositionMode_Source);
                    g.setRenderHint(QPainter::Antialiasing);
                    g.strokePath(q, QPen(colour, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                });
            }
            if (style->m_shadowSoftness > 0)
                FeatherBitmapEdges(&shadow, style->m_shadowSoftness);
            // Drawn before the shape itself, so the shape covers its shadow.
            effects::PaintOnArgb(&picture, [&](QPainter& g) {
                g.drawImage(QRectF(b.x() + dx, b.y() + dy, b.width(), b.height()), shadow);
            });
        }
    }

    if (style && (hasFill || hasLine)) {
        effects::PaintOnArgb(&picture, [&](QPainter& g) {
            g.setRenderHint(QPainter::Antialiasing);
            if (filled) {
                if (brush)
                    g.fillPath(p, *brush);
                if (hasLine)
                    g.strokePath(p, style->CreatePen(lineWidth));
            } else if (brush || hasLine) {
                // An open line is painted with the fill when it has one.
                QPen pen = brush ? QPen(*brush, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin)
                                 : style->CreatePen(lineWidth);
                // A pen made from the brush is solid until this sets the dash. With a fill but no
                // line, the path is still stroked, in a solid line of the style's width.
                if (hasLine)
                    CFontstyle::ApplyLineDash(pen, style->m_lineDash);
                g.strokePath(p, pen);
            }
        });
    }
    m_cachedPicture = std::move(picture);
}
