// CCartoonImage: the comic element's record, render, bounds, copies and
// style exchange.
#include "elements/composite/CCartoonImage.h"

#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "document/OutputRenderingScope.h"
#include "document/CFontstyle.h"
#include "document/CanvasServices.h"
#include "imaging/ColorHelpers.h"
#include "document/MainViewServices.h"
#include "document/ShadowUnit.h"
#include "elements/composite/CartoonCommands.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "elements/shapes/ReferenceSize.h"
#include "elements/text/CArtfont.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

// Draws a chain of balloons as one figure with a shared fill, line and shadow, and their texts on
// top, into a cached picture. A render rescales the balloons to the current frame, measures how
// far line and shadow reach beyond it, sizes the picture from that, and then paints figure and
// texts. Balloon geometry stays in local coordinates, and the element's signs come in when
// positions go to the page and when texts are mirrored. Style calls go to the text of a balloon
// under edit, otherwise to the element's own first style.
VELMORA_IMPLEMENT_SERIAL(CCartoonImage, CCartoonImage::kSchema, true)

namespace {

constexpr COLORREF kPlaceholderColour = 0xC0C0C0;

// The placeholder of an empty balloon text.
const std::string& placeholderText()
{
    // Converted once, on first use; paintTexts takes the byte length of this string as its number
    // of style runs.
    static const std::string text = platform::Gbk("双击输入文字");
    return text;
}

QPainterPath windingOutline(QPainterPath path)
{
    // The rule is set before simplified() so that overlapping figures running the same way unite
    // instead of cutting holes. It is set again because simplified() returns a new path.
    path.setFillRule(Qt::WindingFill);
    path = path.simplified();
    path.setFillRule(Qt::WindingFill);
    return path;
}

} // namespace

CCartoonImage::CCartoonImage()
{
    m_kind = kElementBalloon;
    m_shapeId = -1;
    // An index of -1 means no selection, which SelectedBalloonOrNull answers with null.
    m_activeOutline = -1;
    const CEnvParam& env = Env();
    addDefaultStyleRun(env.m_themeColors[0], env.m_themeColors[1]);
}

CCartoonImage::~CCartoonImage() = default;

void CCartoonImage::addDefaultStyleRun(COLORREF fill, COLORREF line)
{
    auto style = std::make_unique<CFontstyle>();
    style->m_lineWidth = 1.0f;
    style->m_fillColor = fill;
    style->m_lineColor = line;
    // Offsets count tenths of a shadow unit, scaled by the frame's height: 20 moves the shadow by
    // 2 when the frame is as high as the unit.
    style->m_shadowOffsetX = 20.0f;
    style->m_shadowOffsetY = 20.0f;
    m_styles.push_back(std::move(style));
}

QSizeF CCartoonImage::BuildForInsertion(int shapeId, QSizeF box)
{
    std::unique_ptr<CFontElement> outline = CreateShapeElement(shapeId, kElementBalloon);
    // Only the width of the box counts, and the element becomes a square of that side. A width of
    // 200 gives a body of 200 by 150 with the tip below it at (50, 200). Written as !(side > 0),
    // the test also refuses a NaN width.
    const float side = float(box.width());
    if (!outline || !(side > 0))
        return {};
    auto b = std::make_unique<CCartoonElement>(std::move(outline), cartoon::LeadKindForShape(shapeId), 0, 0, side,
                                               0.75f * side);
    b->ResetTips(0.25f * side, side);
    m_balloons.push_back(std::move(b));
    m_activeOutline = 0;
    // The crop size records the size at which the geometry was laid out; ScaleBalloons divides the
    // frame by it.
    m_cropWidth = m_cropHeight = side;
    m_reRender = 1;
    return QSizeF(side, side);
}

// ------------------------------------------------------------------ record

void CCartoonImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    CRendImage::WriteRecord(ar);
    ar.WriteObjectArray(m_balloons);
}

void CCartoonImage::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    // Must mirror WriteRecord: the base record first, then the balloons.
    CRendImage::ReadRecord(ar, schema);
    m_balloons = ar.ReadOwnedArray<CCartoonElement>();
}

// ------------------------------------------------------------------ copies and style

std::unique_ptr<CRendImage> CCartoonImage::Clone() const
{
    auto copy = std::make_unique<CCartoonImage>();
    // Drops the style run that the constructor has just added, before CopyTo fills the copy.
    copy->m_styles.clear();
    copy->m_editState = m_editState;
    copy->m_editedBalloon = m_editedBalloon;
    for (const auto& b : m_balloons)
        copy->m_balloons.push_back(CloneBalloon(*b));
    CopyTo(*copy);
    // Set after CopyTo, so the source's selection stands whatever CopyTo does to this field.
    copy->m_activeOutline = m_activeOutline;
    return copy;
}

bool CCartoonImage::IsEditingBalloonText() const
{
    // The range check also protects the callers, which index m_balloons with m_editedBalloon as
    // soon as the answer is true. The edit state alone is not enough: the canvas must report a
    // running text edit too.
    if (m_editState != kEditText || m_editedBalloon < 0 || size_t(m_editedBalloon) >= m_balloons.size())
        return false;
    MainViewServices* view = Env().m_pMainViewServices;
    CanvasServices* canvas = view ? view->Canvas() : nullptr;
    return canvas && canvas->TextEditState() != 0;
}

void CCartoonImage::CopyStyleToCurrent()
{
    if (IsEditingBalloonText()) {
        if (CArtfont* text = m_balloons[size_t(m_editedBalloon)]->m_text.get())
            text->CopyStyleToCurrent();
        return;
    }
    // Guarantees that the first style exists before it is read below. This fallback uses the
    // standard colours, while the constructor uses the theme colours.
    if (m_styles.empty()) {
        const CEnvParam& env = Env();
        addDefaultStyleRun(env.m_standardColors[0], env.m_standardColors[1]);
    }
    Env().m_pCurrentStyle->CopyFrom(*m_styles[0]);
}

void CCartoonImage::ApplyCurrentStyle(int)
{
    if (IsEditingBalloonText()) {
        if (CArtfont* text = m_balloons[size_t(m_editedBalloon)]->m_text.get())
            text->ApplyCurrentStyle(0);
        return;
    }
    applyCurrentStyleAttributes(false);
    Env().m_changeFlags.fill(0);
    // Without this, a shadowed element would go on returning its cached picture in the old style.
    m_reRender = 1;
}

// ------------------------------------------------------------------ geometry

CCartoonElement* CCartoonImage::SelectedBalloonOrNull() const
{
    // An index out of range is a normal case here and gives null, whereas Balloon throws for it.
    if (m_activeOutline < 0 || size_t(m_activeOutline) >= m_balloons.size())
        return nullptr;
    return m_balloons[size_t(m_activeOutline)].get();
}

CCartoonElement& CCartoonImage::Balloon(int i) const
{
    if (i < 0 || size_t(i) >= m_balloons.size())
        throw std::out_of_range("balloon index");
    return *m_balloons[size_t(i)];
}

QPointF CCartoonImage::LocalToPage(QPointF local) const
{
    // With m_frameX = 100 and a sign of -1, local x = 30 lands on page x = 70. PageToLocal turns
    // it back: -1 * (70 - 100) = 30.
    return QPointF(m_frameX + SignX() * local.x(), m_frameY + SignY() * local.y());
}

QPointF CCartoonImage::PageToLocal(QPointF page) const
{
    return QPointF(SignX() * (page.x() - m_frameX), SignY() * (page.y() - m_frameY));
}

void CCartoonImage::ApplyChainRule() const
{
    // Ties each later balloon to the centre of the one before it, overwriting its first tip or
    // creating it if the list is empty. The first balloon keeps its own tip. The method is const,
    // yet it changes the balloons through their pointers.
    for (size_t i = 1; i < m_balloons.size(); ++i) {
        const QPointF c = m_balloons[i - 1]->FrameCentre();
        m_balloons[i]->SetTip(0, float(c.x()), float(c.y()));
    }
}

QPainterPath CCartoonImage::BalloonsOutline(bool merge) const
{
    // The chain must be updated first, or leads would point to where a moved balloon used to be.
    // Building the paths also corrects the stored lead widths, so this const method changes the
    // balloons too.
    ApplyChainRule();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < m_balloons.size(); ++i)
        BuildBalloonPath(path, *m_balloons[i], merge && i == 0 && m_shapeId == kFromOpenLine);
    return windingOutline(path);
}

void CCartoonImage::ScaleBalloons()
{
    const float w = std::fabs(m_frameWidth), h = std::fabs(m_frameHeight);
    // A crop width of 200 and a frame width of 300 give fx = 1.5, so a tip at x = 50 moves to 75.
    // A crop size near zero leaves the geometry unscaled on that axis. Lead widths are not scaled
    // here, only corrected when the path is next built.
    const float fx = m_cropWidth > 0.00001f ? w / m_cropWidth : 1.0f;
    const float fy = m_cropHeight > 0.00001f ? h / m_cropHeight : 1.0f;
    for (auto& b : m_balloons) {
        for (QPointF& t : b->m_tips)
            t = QPointF(t.x() * fx, t.y() * fy);
        b->m_x *= fx;
        b->m_y *= fy;
        b->m_width *= fx;
        b->m_height *= fy;
        // The text is laid out in the balloon's frame, so it takes over the scaled values directly
        // instead of being scaled by itself.
        if (CArtfont* text = b->m_text.get()) {
            text->m_frameX = b->m_x;
            text->m_frameY = b->m_y;
            text->m_frameWidth = b->m_width;
            text->m_frameHeight = b->m_height;
        }
    }
    // The geometry is now expressed at the current size.
    ScaleDesignGeometryToFrame(*this);
}

ElementMargins CCartoonImage::GetBounds(ElementMargins margins) const
{
    // Margins are offsets from the frame's edges: left and top grow toward negative values, right
    // and bottom toward positive ones.
    if (m_styles.empty())
        return margins;
    const CFontstyle& style = *m_styles[0];
    ElementMargins m = margins;
    if (style.m_lineDash != CFontstyle::kNoLine) {
        const float pen = style.m_lineWidth + 1;
        // The pen width plus one serves when the outline is empty, or on an axis whose crop size
        // is 6 or less.
        float left = -pen, top = -pen, right = pen, bottom = pen;
        const QPainterPath path = BalloonsOutline(false);
        if (!path.isEmpty()) {
            const QRectF b = StrokedBounds(path, style.m_lineWidth);
            // Right is what remains beyond the crop width: stroked bounds from -2 with a width of
            // 210 on a crop width of 200 give left = -2 and right = 8.
            if (m_cropWidth > 6) {
                left = float(b.x());
                right = float(b.x() + b.width() - m_cropWidth);
            }
            if (m_cropHeight > 6) {
                top = float(b.y());
                bottom = float(b.y() + b.height() - m_cropHeight);
            }
        }
        m.left = std::min(m.left, left);
        m.top = std::min(m.top, top);
        m.right = std::max(m.right, right);
        m.bottom = std::max(m.bottom, bottom);
    }
    if (style.m_shadowOn) {
        const float unit = ShadowUnitHeight();
        const float h = std::fabs(m_frameHeight);
        // paintFigure works out the same offset multiplied by zoom, so the two formulas must
        // change together or the shadow no longer fits the picture.
        const float dx = unit > 0 ? style.m_shadowOffsetX * h / unit / 10 : 0;
        const float dy = unit > 0 ? style.m_shadowOffsetY * h / unit / 10 : 0;
        if (dx < 0)
            m.left += dx;
        else
            m.right += dx;
        if (dy < 0)
            m.top += dy;
        else
            m.bottom += dy;
    }
    return m;
}

// ------------------------------------------------------------------ render

const QImage* CCartoonImage::Render(int, int, int, int, float zoom, const QImage*, int editing)
{
    const float sx = SignX(), sy = SignY();
    const CFontstyle* style = m_styles.empty() ? nullptr : m_styles[0].get();
    // Only an element with a shadow keeps its picture between renders.
    if (!m_cachedPicture.isNull() && !m_reRender && (!style || style->m_shadowOn))
        return &m_cachedPicture;

    // Scaling has to come before the bounds, which compare the balloons' outline with the crop
    // size.
    ScaleBalloons();
    const ElementMargins m = GetBounds(ElementMargins{});
    // For a mirrored element the margins swap page sides. With m_frameX = 100, a width of -50,
    // left = -3 and right = 4, the picture starts at 103 with a width of -57 and so covers 46 to
    // 103.
    m_renderX = m_frameX + sx * m.left;
    m_renderY = m_frameY + sy * m.top;
    m_renderWidth = m_frameWidth + sx * (m.right - m.left);
    m_renderHeight = m_frameHeight + sy * (m.bottom - m.top);

    m_cachedPicture = QImage();
    // Mirrored and unmirrored elements get pictures of the same size.
    QImage picture =
        NewElementPicture(std::fabs(double(m_renderWidth) * zoom) + 1, std::fabs(double(m_renderHeight) * zoom) + 1);
    if (picture.isNull()) {
        // The cache was emptied above, so the next call tries again even though this flag is
        // cleared.
        m_reRender = 0;
        return nullptr;
    }
    // Shifts the figure so that the left and top margins fall inside the picture: with left = -3
    // and zoom = 2, local x = 0 lands on pixel 6.
    const QPainterPath figure = QTransform(zoom, 0, 0, zoom, -m.left * zoom, -m.top * zoom).map(BalloonsOutline(true));
    if (style)
        paintFigure(picture, figure, zoom, m);
    paintTexts(picture, zoom, m, editing);
    m_cachedPicture = std::move(picture);
    m_cachedZoom = zoom;
    m_reRender = 0;
    return &m_cachedPicture;
}

void CCartoonImage::paintFigure(QImage& picture, const QPainterPath& figure, float zoom, const ElementMargins& m) const
{
    const CFontstyle& style = *m_styles[0];
    const bool hasFill = style.m_fillMode != CFontstyle::kNoFill;
    const bool hasLine = style.m_lineDash != CFontstyle::kNoLine;
    const float lineWidth = zoom * style.m_lineWidth;
    std::optional<QBrush> brush;
    // The brush spans the whole picture including its margins, not just the frame.
    if (hasFill)
        brush = style.CreateBrush(true, zoom, 0, 0, std::fabs(m_renderWidth) * zoom, std::fabs(m_renderHeight) * zoom);
    // The line goes over the fill, so its inner half stays visible. The same routine paints the
    // coverage and the final figure, which keeps the two alike.
    const auto paint = [&](QPainter& g, const QPainterPath& p) {
        g.setRenderHint(QPainter::Antialiasing);
        if (brush)
            g.fillPath(p, *brush);
        if (hasLine)
            g.strokePath(p, style.CreatePen(lineWidth));
    };

    if (style.m_shadowOn) {
        // The element's own coverage at its frame gives the shadow its opacity.
        QImage coverage = NewElementPicture(zoom * std::fabs(m_frameWidth), zoom * std::fabs(m_frameHeight));
        // Undoes the margin shift, so the frame's corner is at (0, 0) of the coverage picture and
        // parts beyond the frame are cut off.
        const QPainterPath atFrame = figure.translated(m.left * zoom, m.top * zoom);
        if (!coverage.isNull() && (hasFill || hasLine))
            effects::PaintOnArgb(&coverage, [&](QPainter& g) { paint(g, atFrame); });
        const float unit = ShadowUnitHeight();
        const float h = std::fabs(m_frameHeight);
        const float dx = unit > 0 ? zoom * style.m_shadowOffsetX * h / unit / 10 : 0;
        const float dy = unit > 0 ? zoom * style.m_shadowOffsetY * h / unit / 10 : 0;
        const QRectF b = figure.boundingRect();
        // The shadow picture is only as large as the figure's bounds, so the path moves to its
        // origin and b.x() and b.y() are added back when the picture is drawn.
        QPainterPath n = figure.translated(-b.x(), -b.y());
        n.setFillRule(Qt::WindingFill);
        QImage shadow = NewElementPicture(b.width(), b.height());
        if (!shadow.isNull()) {
            // Transparency is turned into alpha: 100 gives 155, and values past 255 end at 0.
            const QColor colour = QColor::fromRgba(
                ColorRefToArgb(style.m_shadowColor, uint8_t(std::clamp(255 - style.m_shadowTransparency, 0, 255))));
            effects::PaintOnArgb(&shadow, [&](QPainter& g) {
                g.setRenderHint(QPainter::Antialiasing);
                g.fillPath(n, colour);
            });
            if (!coverage.isNull())
                CopyAlphaFromBitmap(&shadow, &coverage, float(b.x() + m.left * zoom), float(b.y() + m.top * zoom));
            if (hasLine) {
                effects::PaintOnArgb(&shadow, [&](QPainter& g) {
                    // Source mode replaces the pixels under the line instead of blending with
                    // them, so the band gets the shadow colour's own alpha. It has to follow the
                    // alpha copy, which works on the whole shadow picture.
                    g.setCompositionMode(QPainter::CompositionMode_Source);
                    g.setRenderHint(QPainter::Antialiasing);
                    g.strokePath(n, QPen(colour, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                });
            }
            if (style.m_shadowSoftness > 0)
                FeatherBitmapEdges(&shadow, style.m_shadowSoftness);
            effects::PaintOnArgb(&picture, [&](QPainter& g) {
                g.drawImage(QRectF(b.x() + dx, b.y() + dy, b.width(), b.height()), shadow);
            });
        }
    }
    // Painted after the shadow, so the figure covers it where they overlap.
    if (hasFill || hasLine)
        effects::PaintOnArgb(&picture, [&](QPainter& g) { paint(g, figure); });
}

void CCartoonImage::paintTexts(QImage& picture, float zoom, const ElementMargins& m, int editing)
{
    const bool output = OutputRenderingScope::Active();
    effects::PaintOnArgb(&picture, [&](QPainter& g) {
        for (size_t i = 0; i < m_balloons.size(); ++i) {
            CArtfont* text = m_balloons[i]->m_text.get();
            if (!text)
                continue;
            // Only the balloon under edit receives the editing value; the others are drawn with 0.
            const int last = m_editState == kEditText && int(i) == m_editedBalloon ? editing : 0;
            // The hint shows for an empty text that is not being edited, and is left out of output
            // rendering.
            const bool placeholder = text->m_text.empty() && last == 0 && !output;
            std::vector<std::unique_ptr<CFontstyle>> ownStyles;
            if (placeholder) {
                // Parks the text's own styles while the hint is drawn; they are swapped back
                // below, and the hint's styles are freed with this local vector.
                ownStyles.swap(text->m_styles);
                text->m_text = placeholderText();
                const int32_t height = TruncateToDevice(m_balloons[i]->m_height / 4);
                // size() counts bytes, so a two-byte character gets two style runs. The height is
                // a quarter of the balloon's: 150 gives 37.
                for (size_t k = 0; k < placeholderText().size(); ++k) {
                    auto s = std::make_unique<CFontstyle>();
                    s->m_lineDash = CFontstyle::kNoLine;
                    s->m_fillColor = kPlaceholderColour;
                    s->m_font.lfHeight = height;
                    text->m_styles.push_back(std::move(s));
                }
            }
            // Moves the text into the picture's coordinates for the time of the drawing. The shift
            // must be taken back afterwards, or the text would drift with repeated renders.
            text->m_frameX -= m.left;
            text->m_frameY -= m.top;
            // The element's picture is drawn mirrored with its frame; its
            // texts are mirrored here about their own boxes, so that they
            // still read the right way round.
            const float sx = SignX(), sy = SignY();
            g.save();
            if (sx < 0 || sy < 0) {
                // The centre is taken from the shifted frame, so this has to follow the move
                // above.
                const QPointF c = QRectF(text->m_frameX, text->m_frameY, text->m_frameWidth, text->m_frameHeight).center() * zoom;
                g.translate(c);
                g.scale(sx, sy);
                g.translate(-c);
            }
            text->Draw(g, zoom, nullptr, 1, last);
            g.restore();
            text->m_frameX += m.left;
            text->m_frameY += m.top;
            if (placeholder) {
                // Removes the hint again so that it never becomes the balloon's real text, and
                // marks the text for a new render since its last drawing showed the hint.
                text->m_text.clear();
                text->m_styles.swap(ownStyles);
                text->m_reRender = 1;
            }
        }
    });
}
