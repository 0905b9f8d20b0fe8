// Brushes and pens of a style on Qt.
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "imaging/ColorHelpers.h"
#include "imaging/HatchPatterns.h"
#include "imaging/PathGradient.h"
#include "document/RectFitting.h"
#include "geometry/GeometryHelpers.h"
#include "imaging/SmoothStretch.h"
#include "imaging/StretchedDrawing.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr int kMaxStops = 50;
// Path gradients are smooth, so their picture needs no more detail than
// this per side; a larger area scales it up through the brush transform.
constexpr int kMaxGradientPicture = 1024;
// Texture tiles are made no larger than this per side.
constexpr int kMaxTile = 8192;

std::mutex g_loaderMutex;
CFontstyle::TextureLoader g_textureLoader;

QGradientStops twoColorBlend(const QColor& from, const QColor& to, double middleFactor)
{
    return {{0.0, from}, {0.5, LerpColor(from, to, middleFactor)}, {1.0, to}};
}

// Bell-shaped blend: the share of the end colour rises from 0 at the ends to
// 1 at the focus along a normal distribution's curve on each side.
double bellShare(double u)
{
    constexpr double k = 4.0; // steepness: the curve spans about two sigmas each way
    const double lo = std::erf(-k / 2.0);
    const double hi = std::erf(k / 2.0);
    return (std::erf(k * (u - 0.5)) - lo) / (hi - lo);
}

QGradientStops bellBlend(const QColor& from, const QColor& to, double focus = 0.5, double scale = 1.0)
{
    constexpr int kSteps = 16;
    QGradientStops stops;
    for (int i = 0; i <= kSteps; ++i) {
        const double p = focus * i / kSteps;
        stops.append({p, LerpColor(from, to, scale * bellShare(double(i) / kSteps))});
    }
    for (int i = kSteps - 1; i >= 0; --i) {
        const double p = 1.0 - (1.0 - focus) * i / kSteps;
        stops.append({p, LerpColor(from, to, scale * bellShare(double(i) / kSteps))});
    }
    return stops;
}

// Piecewise-linear share through (0, 0), (0.5, 0.3), (1, 1).
double cornerBlend(double p)
{
    return p <= 0.5 ? p / 0.5 * 0.3 : 0.3 + (p - 0.5) / 0.5 * 0.7;
}

QGradientStops presetOf(int index)
{
    QGradientStops stops;
    if (index < 0 || index >= CEnvParam::kGradientPresetCount)
        return stops;
    const GradientPreset& preset = Env().m_gradientPresets[size_t(index)];
    const size_t n = std::min({preset.colors.size(), preset.positions.size(), size_t(kMaxStops)});
    for (size_t i = 0; i < n; ++i)
        stops.append({double(preset.positions[i]), QColor::fromRgba(preset.colors[i])});
    return stops;
}

// The tile of a texture brush: its size and the part of the picture
// stretched over it, and the picture as Qt's smooth drawing reads it (Qt
// premultiplies plain pixels as it reads them, so a premultiplied copy
// stretched by the program gives its pixels).
struct TextureTile {
    QSize size;
    QRectF source;
    QImage premultiplied;
};

std::optional<TextureTile> textureTile(const QImage& picture, int mode, float scale, float w, float h)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return std::nullopt;
    double pw = picture.width();
    double ph = picture.height();
    QRectF source(0, 0, pw, ph);
    double tw = 0.0;
    double th = 0.0;
    if (mode == 2) {
        // The largest centred part of the picture with the area's proportions.
        tw = w;
        th = h;
        source = FitRectFKeepAspect(0.0f, 0.0f, float(pw), float(ph), w, h);
    } else {
        if (scale < 1.0f) {
            pw *= scale;
            ph *= scale;
        }
        double s = 1.0;
        if (w < pw)
            s = w / pw;
        if (h < ph && h / ph < s)
            s = h / ph;
        tw = s * pw;
        th = s * ph;
    }
    if (!(tw >= 1.0) || !(th >= 1.0))
        return std::nullopt;
    TextureTile tile;
    tile.size = QSize(int(std::min<double>(tw, kMaxTile)), int(std::min<double>(th, kMaxTile)));
    tile.source = source;
    tile.premultiplied = picture.format() == QImage::Format_ARGB32
                             ? picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             : picture;
    return tile;
}

std::optional<QBrush> textureBrush(const QImage& picture, int mode, float scale, float w, float h)
{
    const std::optional<TextureTile> made = textureTile(picture, mode, scale, w, h);
    if (!made)
        return std::nullopt;
    const QSize size = made->size;
    QImage tile(size, QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return std::nullopt;
    const QRectF target(0, 0, size.width(), size.height());
    // Stretched by the program (in bands on free cores); a tile the stretch
    // covers needs no clearing first.
    if (SmoothStretch::HandlesDraw(made->premultiplied, target, made->source)) {
        if (SmoothStretch::Covering(made->premultiplied.size(), target, made->source, size) != tile.rect())
            tile.fill(0);
        StretchPartOnto(&tile, made->premultiplied, target, made->source);
        return QBrush(tile);
    }
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture, made->source);
    }
    return QBrush(tile);
}

// The brush that tiles a rasterised path gradient over the rectangle. A path
// gradient paints nothing outside its area; the picture carries a clear
// margin of a quarter of the area on every side so that what is drawn just
// outside the area (the outer half of a line) stays clear instead of showing
// the next tile.
QBrush pathGradientBrush(const PathGradient& gradient, const QRectF& rect)
{
    const QRectF covered = rect.adjusted(-rect.width() / 4, -rect.height() / 4, rect.width() / 4, rect.height() / 4);
    const double scaleX = std::min(1.0, kMaxGradientPicture / std::max(1.0, rect.width()));
    const double scaleY = std::min(1.0, kMaxGradientPicture / std::max(1.0, rect.height()));
    const QSize size(std::max(1, int(std::ceil(covered.width() * scaleX))),
                     std::max(1, int(std::ceil(covered.height() * scaleY))));
    QBrush brush(gradient.Render(covered, size));
    QTransform t;
    t.translate(covered.x(), covered.y());
    t.scale(covered.width() / size.width(), covered.height() / size.height());
    brush.setTransform(t);
    return brush;
}

} // namespace

CFontstyle::TextureLoader CFontstyle::SetTextureLoader(TextureLoader loader)
{
    std::lock_guard lock(g_loaderMutex);
    std::swap(g_textureLoader, loader);
    return loader;
}

int CFontstyle::AlphaFromTransparency(int percent)
{
    return std::clamp((100 - percent) * 255 / 100, 0, 255);
}

QColor CFontstyle::ColorFromRef(COLORREF c, int alpha)
{
    return QColor::fromRgba(ColorRefToArgb(c, uint8_t(std::clamp(alpha, 0, 255))));
}

QColor CFontstyle::ShadeColor(COLORREF c, int shade, int alpha)
{
    double hue = 0.0, saturation = 0.0, l = 0.0;
    RgbToHsl(c, hue, saturation, l);
    const double k = shade;
    const double shaded = k <= 50.0 ? k / 50.0 * l : (k - 50.0) * (1.0 - l) / 50.0 + l;
    return ColorFromRef(HslToRgb(hue, saturation, shaded), alpha);
}

QGradientStops CFontstyle::PresetStops(const QGradientStops& preset, int variant)
{
    // No more than kMaxStops stops are built, mirrored forms included.
    const qsizetype n = std::min<qsizetype>(preset.size(), variant >= 3 ? kMaxStops / 2 : kMaxStops);
    QGradientStops out;
    switch (variant) {
    case 1:
        return preset.mid(0, n);
    case 2:
        for (qsizetype j = 0; j < n; ++j)
            out.append({1.0 - preset[n - 1 - j].first, preset[n - 1 - j].second});
        return out;
    case 3:
        for (qsizetype i = 0; i < n; ++i)
            out.append({preset[i].first * 0.5, preset[i].second});
        for (qsizetype i = n - 1; i >= 0; --i)
            out.append({(1.0 - preset[i].first) * 0.5 + 0.5, preset[i].second});
        return out;
    case 4:
        for (qsizetype i = n - 1; i >= 0; --i)
            out.append({(1.0 - preset[i].first) * 0.5, preset[i].second});
        for (qsizetype i = 0; i < n; ++i)
            out.append({preset[i].first * 0.5 + 0.5, preset[i].second});
        return out;
    default:
        return out;
    }
}

namespace {

// The area a gradient runs over, and its corners in the order TL, BL, BR, TR.
struct GradientArea {
    // Sums in single precision, as the stored frames are.
    GradientArea(float x, float y, float w, float h)
        : rect(x, y, w, h), corners{QPointF(x, y), QPointF(x, y + h), QPointF(x + w, y + h), QPointF(x + w, y)}
    {
    }
    QRectF rect;
    std::array<QPointF, 4> corners;
};

// A linear gradient along the shading style's direction (styles 1 to 4).
std::optional<QBrush> linearGradient(int shadingStyle, const GradientArea& a, const QGradientStops& stops)
{
    const auto& [tl, bl, br, tr] = a.corners;
    QPointF from, to;
    switch (shadingStyle) {
    case CFontstyle::kTopToBottom:
        from = tl;
        to = bl;
        break;
    case CFontstyle::kLeftToRight:
        from = tl;
        to = tr;
        break;
    case CFontstyle::kDiagonalDown:
        from = tl;
        to = br;
        break;
    case CFontstyle::kDiagonalUp:
        from = tr;
        to = bl;
        break;
    default:
        return std::nullopt;
    }
    if (stops.isEmpty())
        return std::nullopt;
    QLinearGradient gradient(from, to);
    gradient.setSpread(QGradient::RepeatSpread);
    gradient.setStops(stops);
    return QBrush(gradient);
}

// The corner a corner gradient starts from: TL, TR, BL, BR for variants 1
// to 4, as an index into the area's corners; -1 for another variant.
int cornerIndex(int variant)
{
    switch (variant) {
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

bool isLinear(int shadingStyle)
{
    return shadingStyle >= CFontstyle::kTopToBottom && shadingStyle <= CFontstyle::kDiagonalUp;
}

// The centre and corner styles shade from a point over the area: its centre
// (variants 1 and 2) or the corner the variant names. None for another style
// or variant.
std::optional<PathGradient> fromAPoint(int shadingStyle, int variant, const GradientArea& a)
{
    PathGradient g;
    g.corners = a.corners;
    if (shadingStyle == CFontstyle::kFromCentre) {
        if (variant != 1 && variant != 2)
            return std::nullopt;
        g.centre = a.rect.center();
        return g;
    }
    const int corner = shadingStyle == CFontstyle::kFromCorner ? cornerIndex(variant) : -1;
    if (corner < 0)
        return std::nullopt;
    g.centre = a.corners[size_t(corner)];
    return g;
}

std::optional<QBrush> presetGradient(const QGradientStops& preset, int variant, int shadingStyle,
                                     const GradientArea& a)
{
    if (preset.isEmpty())
        return std::nullopt;
    if (isLinear(shadingStyle))
        return linearGradient(shadingStyle, a, CFontstyle::PresetStops(preset, variant));
    std::optional<PathGradient> g = fromAPoint(shadingStyle, variant, a);
    if (!g)
        return std::nullopt;
    // A corner runs the preset from the boundary to the corner.
    g->presetStops = CFontstyle::PresetStops(preset, shadingStyle == CFontstyle::kFromCentre ? variant : 2);
    return pathGradientBrush(*g, a.rect);
}

std::optional<QBrush> twoColourGradient(const QColor& c1, const QColor& c2, int variant, int shadingStyle,
                                        const GradientArea& a)
{
    if (isLinear(shadingStyle)) {
        switch (variant) {
        case 1:
            return linearGradient(shadingStyle, a, twoColorBlend(c1, c2, 0.3));
        case 2:
            return linearGradient(shadingStyle, a, twoColorBlend(c2, c1, 0.7));
        case 3:
            return linearGradient(shadingStyle, a, bellBlend(c1, c2));
        case 4:
            return linearGradient(shadingStyle, a, bellBlend(c2, c1));
        default:
            return std::nullopt;
        }
    }
    std::optional<PathGradient> g = fromAPoint(shadingStyle, variant, a);
    if (!g)
        return std::nullopt;
    if (shadingStyle == CFontstyle::kFromCentre) {
        g->centreColor = variant == 1 ? c1 : c2;
        g->cornerColors.fill(variant == 1 ? c2 : c1);
    } else {
        g->centreColor = c1;
        g->cornerColors.fill(c2);
        g->cornerColors[size_t(cornerIndex(variant))] = c1;
        g->blend = cornerBlend;
    }
    return pathGradientBrush(*g, a.rect);
}

} // namespace

std::optional<QBrush> CFontstyle::CreateBrush(bool applyTransparency, float textureScale, float x, float y, float w,
                                              float h) const
{
    if (m_fillMode != kTextureFill)
        return CreateBrush(applyTransparency, textureScale, x, y, w, h, nullptr);
    TextureLoader loader;
    {
        std::lock_guard lock(g_loaderMutex);
        loader = g_textureLoader;
    }
    if (!loader)
        return std::nullopt;
    const QImage picture = loader(m_texture);
    return CreateBrush(applyTransparency, textureScale, x, y, w, h, &picture);
}

std::optional<QBrush> CFontstyle::CreateBrush(bool applyTransparency, float textureScale, float x, float y, float w,
                                              float h, const QImage* texture) const
{
    QRectF area(x, y, w, h);
    NormalizeRectF(area);
    x = float(area.x());
    y = float(area.y());
    w = float(area.width());
    h = float(area.height());
    const int alpha1 = applyTransparency ? AlphaFromTransparency(m_transparency) : 255;
    const int alpha2 = applyTransparency ? AlphaFromTransparency(m_endTransparency) : 255;

    switch (m_fillMode) {
    case kSolidFill:
        return QBrush(ColorFromRef(m_fillColor, alpha1));
    case kHatchFill:
        return CreateHatchBrush(m_hatchStyle, ColorFromRef(m_hatchColor, 255), ColorFromRef(m_hatchBackColor, 255));
    case kTextureFill:
        if (!texture)
            return std::nullopt;
        return textureBrush(*texture, m_texture.m_mode, textureScale, w, h);
    case kGradientFill:
        break;
    default:
        return std::nullopt;
    }

    if (w <= 0.0f || h <= 0.0f)
        return std::nullopt; // no area for a gradient to run over
    const GradientArea g(x, y, w, h);
    if (m_gradientColorKind == kPresetColors)
        return presetGradient(presetOf(m_preset), m_variant, m_shadingStyle, g);
    const QColor c1 = ColorFromRef(m_fillColor, alpha1);
    // Kinds other than one colour take the second fill colour.
    const QColor c2 = m_gradientColorKind == kOneColor ? ShadeColor(m_fillColor, m_shade, alpha2)
                                                       : ColorFromRef(m_fillColor2, alpha2);
    return twoColourGradient(c1, c2, m_variant, m_shadingStyle, g);
}

bool CFontstyle::FillRect(QPainter& painter, const QRectF& rect, bool applyTransparency, float textureScale) const
{
    if (m_fillMode != kTextureFill)
        return FillRect(painter, rect, applyTransparency, textureScale, nullptr);
    TextureLoader loader;
    {
        std::lock_guard lock(g_loaderMutex);
        loader = g_textureLoader;
    }
    if (!loader)
        return false;
    const QImage picture = loader(m_texture);
    return FillRect(painter, rect, applyTransparency, textureScale, &picture);
}

bool CFontstyle::FillRect(QPainter& painter, const QRectF& rect, bool applyTransparency, float textureScale,
                          const QImage* texture) const
{
    const QRectF area = rect.normalized();
    if (m_fillMode == kTextureFill && m_texture.m_mode == 2 && texture) {
        // The picture stretched over the whole area: its rows go straight
        // into the painter's picture, without a brush tile of the area's size.
        const std::optional<TextureTile> tile =
            textureTile(*texture, 2, textureScale, float(area.width()), float(area.height()));
        if (!tile)
            return false;
        if (FillRectWithStretchedTile(painter, rect, tile->premultiplied, tile->source, tile->size))
            return true;
    }
    const std::optional<QBrush> brush = CreateBrush(applyTransparency, textureScale, float(rect.x()), float(rect.y()),
                                                    float(rect.width()), float(rect.height()), texture);
    if (!brush)
        return false;
    painter.fillRect(rect, *brush);
    return true;
}

void CFontstyle::ApplyLineDash(QPen& pen, int lineDash)
{
    // Dash and gap lengths in line widths.
    switch (lineDash) {
    case kDashLine:
        pen.setDashPattern({3, 1});
        break;
    case kDotLine:
        pen.setDashPattern({1, 1});
        break;
    case kDashDotLine:
        pen.setDashPattern({3, 1, 1, 1});
        break;
    case kDashDotDotLine:
        pen.setDashPattern({3, 1, 1, 1, 1, 1});
        break;
    case kNoLine:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
}

QPen CFontstyle::CreatePen(float width, const QBrush* brush, Qt::PenJoinStyle join) const
{
    if (m_lineDash == kNoLine)
        return QPen(Qt::NoPen);
    QPen pen(brush ? *brush : QBrush(ColorFromRef(m_lineColor, 255)), width, Qt::SolidLine, Qt::FlatCap, join);
    ApplyLineDash(pen, m_lineDash);
    return pen;
}
