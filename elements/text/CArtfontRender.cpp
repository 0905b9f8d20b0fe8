// CArtfont drawing: the layout pass with the text matrix, the frame, one
// line glyph by glyph, and the cached picture.
#include "elements/text/CArtfont.h"

#include "imaging/BitmapEffects.h"
#include "document/CEnvParam.h"
#include "document/ShadowUnit.h"
#include "geometry/CFontElement.h"
#include "geometry/PathBuilder.h"
#include "elements/text/GlyphProvider.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Upright glyphs stand on a baseline this share of the sub-line height below its top: with a
// height of 100 and penY at 200 the origin lies at 285.
constexpr float kBaseline = 0.85f;
constexpr int kSpacingUnit = 500;
// Turned characters divide by a quarter of that, so the same spacing of 50 gives 40.
constexpr int kTurnedSpacingUnit = 125;
constexpr int kCellSteps = 15;
constexpr QRgb kSelectionHighlight = 0xFFADD6FF;

// Zero counts as positive, so a frame without extent is not taken for a mirrored one.
float signOf(float v)
{
    return v < 0 ? -1.0f : 1.0f;
}

// Mirrored frames carry a negative width or height. Here x 100 with width -40 becomes x 60 with
// width 40, which is what the bounds arithmetic needs.
QRectF positive(float x, float y, float w, float h)
{
    return QRectF(w < 0 ? x + w : x, h < 0 ? y + h : y, std::fabs(w), std::fabs(h));
}

} // namespace

// One pass over the element: wrap, frame, glyphs, then the text matrix. With a null painter it
// only measures. The result is the union of frame and glyph bounds, while the matrix and possibly
// the frame fields change as side effects.
QRectF CArtfont::DrawText(QRectF out, QPainter* graphics, int editing)
{
    const CurveMemoScope memo(m_curveMemo);
    UpdateLayout(editing);
    out = DrawFrame(out, graphics);

    const TextLayout layout = LayOutText();
    if (graphics) {
        // The glyphs are painted with the matrix of the previous pass, since the new one is stored
        // only further down. A paint therefore needs a measuring pass with the same frame before
        // it.
        for (const LaidOutLine& line : layout.lines)
            DrawTextLine(line, *graphics, editing);
    }

    const LayoutExtents& extents = layout.extents;
    const QRectF C = extents.cells;
    // Without any glyph this rectangle must stay null. Widening it by the half unit would make it
    // a real 1 by 1 box at the origin, and the union below would stretch the bounds to there.
    QRectF G = extents.glyphs;
    if (!m_fixedDesignSize && m_wrap && extents.anyGlyph)
        G.adjust(-0.5, -0.5, 0.5, 0.5);
    out = out.isNull() ? G : (G.isNull() ? out : out.united(G));
    // From here G is the area the matrix works on: the frame together with the character cells,
    // which unlike the outlines include spacing and the full sub-line height.
    const QRectF E = positive(m_frameX, m_frameY, m_frameWidth, m_frameHeight);
    G = E.united(C);
    if (G.isEmpty())
        G = C;

    double sx = 1, sy = 1, dx = 0, dy = 0;
    const double ew = std::fabs(m_frameWidth), eh = std::fabs(m_frameHeight);
    // Fitting goes the other way round from the branch below: the frame grows to the text. The
    // matrix maps E onto G, so E from 10 to 110 and G from 0 to 200 give sx 2 and dx 0 - 10 * 2 =
    // -20, taking 10 to 0 and 110 to 200.
    if (m_fitBoxToText) {
        if (ew > 0 && eh > 0) {
            sx = G.width() / ew;
            sy = G.height() / eh;
            dx = G.x() - E.x() * sx;
            dy = G.y() - E.y() * sy;
        }
        // Centre and signs belong to the old frame, so they are read before the assignments below
        // overwrite it.
        const float cx = m_frameX + m_frameWidth / 2, cy = m_frameY + m_frameHeight / 2;
        const float signW = signOf(m_frameWidth), signH = signOf(m_frameHeight);
        const QRectF turned =
            RotateRectAboutPoint(float(G.x()), float(G.y()), float(G.width()), float(G.height()), cx, cy);
        // The box keeps its mirroring: a mirrored axis starts at the far edge.
        m_frameWidth = signW * float(turned.width());
        m_frameHeight = signH * float(turned.height());
        m_frameX = float(signW < 0 ? turned.right() : turned.x());
        m_frameY = float(signH < 0 ? turned.bottom() : turned.y());
        // The request is used up, otherwise each later pass would fit the frame again.
        m_fitBoxToText = 0;
    } else if ((m_fixedDesignSize || !m_wrap) && G.width() > 0 && G.height() > 0) {
        // Here the text is squeezed or stretched into the unchanged frame: G 200 wide in a frame
        // 100 wide gives sx 0.5, and dx brings the left edges together.
        sx = ew / G.width();
        sy = eh / G.height();
        dx = E.x() - G.x() * sx;
        dy = E.y() - G.y() * sy;
    }
    m_matrix = std::make_unique<QTransform>(sx, 0, 0, sy, dx, dy);

    // Covers the glyphs whose selection value is 0 or more, so the whole text when nothing is
    // selected. GetSelectionStyle later hands it out as the fill rectangle.
    QRectF extent = extents.selection;
    MapRectFromElement(extent);
    m_laidOutExtent = extent;
    return out;
}

// Builds the frame shape twice: F from the signed frame for painting, so that mirroring shows, and
// K from the normalised one for the returned bounds.
QRectF CArtfont::DrawFrame(QRectF out, QPainter* graphics)
{
    const QRectF R(m_frameX, m_frameY, m_frameWidth, m_frameHeight);
    const QRectF N = positive(m_frameX, m_frameY, m_frameWidth, m_frameHeight);
    // Without a painter the scale is 1, so a measuring pass gives its bounds in unscaled frame
    // units.
    const float s = graphics ? m_renderScale : 1.0f;

    QPainterPath F, K;
    if (m_outlineMode == 2 && m_outline.size() >= 2) {
        auto band = [&](const QRectF& box) {
            PathBuilder first, second;
            m_outline[0]->AddToPath(first, box);
            m_outline[1]->AddToPath(second, box);
            QPainterPath path = first.Path();
            // The second outline is walked backwards, so the path runs along one edge and returns
            // along the other. Joined in the same direction, the two connecting lines would cross
            // the band.
            path.connectPath(second.Path().toReversed());
            path.closeSubpath();
            return path;
        };
        F = band(R);
        K = band(N);
    } else {
        if (m_fixedDesignSize || m_outline.empty()) {
            F.addRect(R);
        } else {
            PathBuilder first;
            m_outline[0]->AddToPath(first, R);
            F = first.Path();
        }
        K.addRect(N);
    }
    // Parts of the outline that overlap in the same direction stay filled; the odd-even rule would
    // punch holes there.
    F.setFillRule(Qt::WindingFill);
    out = K.boundingRect();

    if (graphics) {
        graphics->setRenderHint(QPainter::Antialiasing);
        graphics->setRenderHint(QPainter::SmoothPixmapTransform);
        // The matrix works in unscaled units and so has to come before the scaling to pixels.
        if (m_fixedDesignSize && m_matrix)
            F = m_matrix->map(F);
        F = QTransform::fromScale(s, s).map(F);
    }

    const CFontstyle& style = m_defaultStyle;
    if (style.m_shadowOn) {
        const float unit = ShadowUnitHeight();
        const float h = std::fabs(m_frameHeight);
        // Shadow offsets follow the frame height, so the shadow grows with the element: offset 20,
        // height 100, unit 50 and scale 1 give 20 * 100 / 50 / 10 = 4.
        const float dx = style.m_shadowOffsetX * h / unit / 10 * s;
        const float dy = style.m_shadowOffsetY * h / unit / 10 * s;
        if (graphics) {
            const int alpha = std::clamp(255 - style.m_shadowTransparency, 0, 255);
            // Painted first, so that line and fill cover the shadow. A transparency of 128 leaves
            // an alpha of 127.
            graphics->fillPath(F.translated(dx, dy), CFontstyle::ColorFromRef(style.m_shadowColor, alpha));
        }
        const float sign = signOf(m_frameHeight);
        const double ddx = dx * sign, ddy = dy * sign;
        // The bounds change only where the shadow sticks out past them. A frame from 0 to 100 with
        // ddx -4 gets x -4 and width 104, which keeps its right edge at 100.
        if (ddx < out.x() - N.x()) {
            out.setX(N.x() + ddx);
            out.setWidth(N.width() - ddx);
        }
        if (ddx > out.right() - N.right())
            out.setWidth(N.width() + ddx);
        if (ddy < out.y() - N.y()) {
            out.setY(N.y() + ddy);
            out.setHeight(N.height() - ddy);
        }
        if (ddy > out.bottom() - N.bottom())
            out.setHeight(N.height() + ddy);
    }
    if (style.m_lineDash != CFontstyle::kNoLine) {
        const float width = style.m_lineWidth * s;
        if (graphics)
            graphics->strokePath(F, style.CreatePen(width));
        // A pen is centred on its path, so only half its width lies outside: a width of 3 adds 1.5
        // on each side.
        const double half = width / 2;
        out = out.united(K.boundingRect().adjusted(-half, -half, half, half));
    }
    // Filling after stroking covers the inner half of the line. The brush spans the render size in
    // pixels, which RenderBitmap sets before it paints.
    if (graphics && style.m_fillMode != CFontstyle::kNoFill) {
        if (auto brush = style.CreateBrush(true, s, 0, 0, std::fabs(m_renderWidth) * s, std::fabs(m_renderHeight) * s))
            graphics->fillPath(F, *brush);
    }
    return out;
}

// Stacks the lines downwards. Each one starts where the height of the previous one ends, so they
// have to be laid out in order, and all of them add to the same extents.
CArtfont::TextLayout CArtfont::LayOutText()
{
    TextLayout layout;
    float y0 = blockOffsetY();
    const size_t lineCount = Lines().size();
    for (size_t i = 0; i < lineCount; ++i) {
        layout.lines.push_back(LayOutTextLine(layout.extents, int(i), 0, y0));
        y0 += layout.lines.back().height;
    }
    return layout;
}

// Walks the bytes of one line, placing each character at the pen. Besides the returned boxes it
// writes outline, origin and scale into the character styles, and the boxes point to those styles,
// which must therefore outlive the layout. An index out of range gives an empty line.
CArtfont::LaidOutLine CArtfont::LayOutTextLine(LayoutExtents& extents, int n, float x0, float y0)
{
    LaidOutLine line;
    const std::vector<std::string> lines = Lines();
    if (n < 0 || size_t(n) >= lines.size())
        return line;
    const std::string& text = lines[size_t(n)];
    std::vector<tagSUBLINEINFO> subLines;
    // At least one sub-line has to come back, even for an empty text, as back() is read below.
    WrapLine(n, &subLines, text, 0, nullptr, 0, 0);
    const int h = GetLineHeight(n);
    const int L = h * m_lineSpacing / kSpacingUnit;

    // Measured on the last sub-line, because only that one is aligned; the full ones before it
    // start at the left.
    const float o = alignmentOffset(lineAlignment(n, true), subLines.back().width);
    float penX = subLines.size() == 1 ? o : x0;
    float penY = y0;
    size_t sub = 0;
    float A = 0;

    for (size_t i = 0; i < text.size(); ++i) {
        const size_t first = i;
        const auto lead = static_cast<unsigned char>(text[i]);
        // A byte from 0x80 up opens a two-byte character. Its trail byte is consumed here, or
        // stays 0 if the text ends early.
        const bool dbcs = lead >= 0x80;
        unsigned char trail = 0;
        if (dbcs && i + 1 < text.size())
            trail = static_cast<unsigned char>(text[++i]);
        // Sub-lines break where the measurement broke them, so that drawing,
        // caret and hit tests agree.
        while (sub + 1 < subLines.size() && int(first) >= subLines[sub].end) {
            ++sub;
            penY += float(h + L);
            // A counts the finished sub-lines separately, since penY also contains y0 and the
            // vertical advance of the glyphs and cannot give the line height.
            A += float(h + L);
            penX = sub + 1 == subLines.size() ? o : 0;
        }
        // For a two-byte character i is now at the trail byte, so selection and style are looked
        // up there, whereas the break test above uses the first byte.
        const int q = IsInSelection(n, int(i));
        CFontstyle& style = GetCharStyle(n, int(i));
        const bool userFont = style.FaceName() == UserFontFace();
        const CharFont f = MeasureChar(style, lead, trail, true);
        // Such a character gets no box and does not move the pen.
        if (!f.drawable)
            continue;
        const float reference = float(f.text.tmDescent + int32_t(f.letterJ.gmBlackBoxY));
        // Without fresh data the outline and metrics already held by the style are drawn.
        if (f.data) {
            style.m_glyphOutline = f.data->outline;
            style.m_glyphMetrics = f.glyph;
        }
        const CFontstyle::GlyphMetrics& metrics = style.m_glyphMetrics;
        const bool turnedChar = turned(dbcs);
        // A turned character lies along the line, so its black box height takes the place of the
        // advance width.
        const float t = turnedChar ? float(metrics.gmBlackBoxY) : float(metrics.gmCellIncX);
        const float g = turnedChar ? float(style.m_charSpacing * h / kTurnedSpacingUnit)
                                   : float(style.m_charSpacing * h / kSpacingUnit);
        const float subHeight = subLines[sub].height;

        if (turnedChar) {
            style.m_glyphOriginX = penX + t + g;
            style.m_glyphOriginY = penY + subHeight;
            style.m_glyphScaleX = 1;
            style.m_glyphScaleY = -1;
            style.m_verticalGlyph = 1;
        } else {
            style.m_glyphOriginX = penX;
            style.m_glyphOriginY = penY + kBaseline * subHeight;
            style.m_glyphScaleX = 1;
            style.m_glyphScaleY = 1;
            style.m_verticalGlyph = 0;
        }
        // Outline and cell are placed from the pen position before the advance.
        const float x1 = penX, y1 = penY;
        penX += t + g;
        if (!turnedChar)
            penY += float(metrics.gmCellIncY);

        GlyphBox box;
        box.style = &style;
        box.selection = q;
        box.startsLine = !dbcs && first == 0;
        box.glyph.setFillRule(Qt::WindingFill);
        AddGlyphOutline(style.m_sameHeight && !userFont, style.m_glyphOutline, metrics, box.glyph, reference, dbcs,
                        subHeight, x1, y1);
        // A character with an empty outline, such as a space, adds nothing to the glyph extents
        // but still gets a cell, so it can be highlighted.
        if (!box.glyph.isEmpty()) {
            const QRectF G1 = box.glyph.boundingRect();
            extents.anyGlyph = true;
            extents.glyphs |= G1;
            if (q >= 0)
                extents.selection |= G1;
        }

        box.cell = characterCell(t, g, x1, y1, y1 + subHeight);
        extents.cells |= box.cell.boundingRect();
        line.glyphs.push_back(std::move(box));
    }
    // The last line carries no gap below it. With two sub-lines, h 100 and L 10, A is 110: an
    // earlier line is 220 high, the last one 210 if its final sub-line is 100 high.
    if (!text.empty() && size_t(n) + 1 == lines.size())
        line.height = A + subLines.back().height;
    else
        line.height = A + float(h + L);
    return line;
}

// Outlines the cell as a polygon whose points each pass through MapPointOnPath. The long edges are
// cut into steps because two corner points alone could not follow a curve.
QPolygonF CArtfont::characterCell(float t, float g, float x1, float y1, float y2)
{
    QPolygonF cell;
    const int ti = int(t);
    auto at = [&](float x, float y) { cell << MapPointOnPath(t, x, y, x1, y1); };
    at(x1, y2);
    at(x1, y1);
    for (int k = 1; k <= kCellSteps; ++k)
        at(x1 + float(k * ti / kCellSteps), y1);
    at(x1 + t + g, y1);
    at(x1 + t + g, y2);
    at(x1 + t, y2);
    for (int k = kCellSteps - 1; k >= 0; --k)
        at(x1 + float(k * ti / kCellSteps), y2);
    return cell;
}

// Paints each glyph from back to front: highlight, shadow, fill, line. The outlines are in layout
// units and are mapped to pixels here.
void CArtfont::DrawTextLine(const LaidOutLine& line, QPainter& graphics, int editing)
{
    const float s = m_renderScale;
    const float unit = ShadowUnitHeight();
    QTransform toPicture = m_matrix ? *m_matrix : QTransform();
    // Multiplied on the right, so the scale acts after the text matrix.
    toPicture *= QTransform::fromScale(s, s);

    for (const GlyphBox& box : line.glyphs) {
        CFontstyle& style = *box.style;
        const QPainterPath shown = toPicture.map(box.glyph);
        // The value 0 means that there is no selection at all, so only 1 is highlighted.
        if (box.selection == 1 && editing) {
            QPainterPath cellPath;
            cellPath.addPolygon(box.cell);
            cellPath.closeSubpath();
            graphics.fillPath(toPicture.map(cellPath), QColor::fromRgba(kSelectionHighlight));
        }
        if (style.m_shadowOn && unit > 0) {
            const float hh = std::fabs(m_frameHeight);
            const float dx = style.m_shadowOffsetX * hh / unit / 10 * s;
            const float dy = style.m_shadowOffsetY * hh / unit / 10 * s;
            const int alpha = std::clamp(255 - style.m_shadowTransparency, 0, 255);
            graphics.fillPath(shown.translated(dx, dy), CFontstyle::ColorFromRef(style.m_shadowColor, alpha));
        }
        if (style.m_fillMode != CFontstyle::kNoFill) {
            QRectF fill(style.m_fillRect.x, style.m_fillRect.y, style.m_fillRect.width, style.m_fillRect.height);
            MapRectToElement(fill);
            QRectF P = toPicture.mapRect(fill);
            // The extra pixel on each side keeps thin glyphs from having an empty box, which would
            // intersect nothing.
            const QRectF Q = shown.boundingRect().adjusted(-1, -1, 1, 1);
            if (!P.intersects(Q)) {
                // The fill area set by the format commands does not reach this
                // glyph: it moves to the glyph.
                QRectF back = box.glyph.boundingRect();
                MapRectFromElement(back);
                style.m_fillRect.x = float(back.x());
                if (box.startsLine)
                    style.m_fillRect.y = float(back.y());
                // The style keeps the new place for later paints; P is moved as well so that this
                // paint already uses it.
                P.moveLeft(Q.x());
                if (box.startsLine)
                    P.moveTop(Q.y());
            }
            // While the glyph lies inside P the brush spans the whole fill area, so glyphs sharing
            // that area each show their part of one continuous fill.
            const QRectF area = P.united(Q);
            if (auto brush = style.CreateBrush(true, s, float(area.x()), float(area.y()), float(area.width()),
                                               float(area.height())))
                graphics.fillPath(shown, *brush);
        }
        if (style.m_lineDash != CFontstyle::kNoLine) {
            const float width = style.m_lineWidth * s;
            // Saved so that the clip set for one glyph does not cut the next.
            graphics.save();
            if (width > 2) {
                // A thick line is drawn outside the glyph only.
                QPainterPath outside;
                outside.addRect(graphics.window().adjusted(-1, -1, 1, 1));
                graphics.setClipPath(outside.subtracted(shown));
            }
            graphics.strokePath(shown, style.CreatePen(width));
            graphics.restore();
        }
    }
}

// Rebuilds the cached picture in three passes: measure in element coordinates, measure again
// relative to the picture, then paint. The frame fields are borrowed for the last two and put back
// at the end.
void CArtfont::RenderBitmap(int editing)
{
    m_cachedPicture = QImage();
    // Read before the first pass, because fitting the box to the text may replace the frame there.
    const float signW = signOf(m_frameWidth), signH = signOf(m_frameHeight);
    const float cx = m_frameX + m_frameWidth / 2, cy = m_frameY + m_frameHeight / 2;

    const QRectF g = DrawText(QRectF(), nullptr, editing);
    m_renderX = float(g.x());
    m_renderY = float(g.y());
    m_renderWidth = float(g.width());
    m_renderHeight = float(g.height());

    const QRectF turned = RotateRectAboutPoint(m_frameX, m_frameY, m_frameWidth, m_frameHeight, cx, cy);
    const float frameX = float(signW < 0 ? turned.right() : turned.x());
    const float frameY = float(signH < 0 ? turned.bottom() : turned.y());
    const float frameW = signW * float(turned.width()), frameH = signH * float(turned.height());
    m_frameX = frameX;
    m_frameY = frameY;
    m_frameWidth = frameW;
    m_frameHeight = frameH;
    const QRectF N = turned;

    ElementMargins m;
    // Left and top margins are zero or negative, right and bottom zero or positive. A frame from 0
    // to 100 with content from -5 to 108 gives -5 and 8, hence a render width of 100 + 5 + 8 = 113
    // if GetBounds leaves them alone.
    m.left = float(std::min(0.0, g.left() - N.left()));
    m.top = float(std::min(0.0, g.top() - N.top()));
    m.right = float(std::max(0.0, g.right() - N.right()));
    m.bottom = float(std::max(0.0, g.bottom() - N.bottom()));
    // Null bounds would otherwise be compared as a box at the origin and yield false margins.
    if (g.isNull())
        m = ElementMargins{};
    m = GetBounds(m);

    const QRectF render(N.x() + m.left, N.y() + m.top, N.width() - m.left + m.right, N.height() - m.top + m.bottom);
    m_renderX = float(signW < 0 ? render.right() : render.x());
    m_renderY = float(signH < 0 ? render.bottom() : render.y());
    m_renderWidth = signW * float(render.width());
    m_renderHeight = signH * float(render.height());

    // Drawn relative to the picture's corner.
    m_frameX = float(N.x() - render.x());
    m_frameY = float(N.y() - render.y());
    // Inside the picture the frame is unmirrored; the mirroring lives on in the signs of the
    // render size.
    m_frameWidth = float(N.width());
    m_frameHeight = float(N.height());

    const float s = m_renderScale;
    QImage picture = NewElementPicture(std::fabs(s * render.width()), std::fabs(s * render.height()));
    // The passes below store a matrix for picture coordinates, so the one for element coordinates
    // is kept aside and restored afterwards.
    std::unique_ptr<QTransform> setAside = std::move(m_matrix);
    if (!picture.isNull()) {
        // This pass produces the matrix that the painting pass then reads.
        DrawText(QRectF(), nullptr, editing);
        effects::PaintOnArgb(&picture, [&](QPainter& painter) { DrawText(QRectF(), &painter, editing); });
        m_cachedPicture = std::move(picture);
    }
    m_matrix = std::move(setAside);

    m_legacyScale = 1.0f;
    m_frameX = frameX;
    m_frameY = frameY;
    m_frameWidth = frameW;
    m_frameHeight = frameH;
}
