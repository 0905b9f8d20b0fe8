// CCalendarImage drawing: background, area strips, cells, the turned title of
// a vertical calendar, the grid styles and the picture effects, into the
// element's cached picture.
#include "elements/composite/CCalendarImage.h"

#include "imaging/BitmapEffects.h"
#include "document/ImageLoader.h"
#include "elements/shapes/ReferenceSize.h"

#include <QLineF>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// Draws the calendar into a cached picture and returns that picture until a redraw flag or another
// zoom makes it stale. A redraw first lays out the cells, because the layout rescales the row
// heights and cell width that the drawing measures are taken from. Painting then goes from back to
// front: background, area strips, cell pictures, grid lines, and finally the frame, mask and fade
// on the finished picture. The depth of the title and weekday strips is handed from the strip
// painting to the grid, which starts below them.
float signOf(float v)
{
    return v < 0 ? -1.0f : 1.0f;
}

void fillArea(QPainter& g, const CFontstyle& style, float zoom, QRectF r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    style.FillRect(g, r, true, zoom);
}

} // namespace

// The drawing measures of one render, in picture pixels: the frame's size,
// the grid's width and margin, the title and weekday rows, a day cell.
struct CCalendarImage::RenderGeometry {
    float z = 1, m = 1;
    float W = 0, H = 0, e = 0, g = 0, t = 0, k = 0, cw = 0, dh = 0;
    bool vertical = false, leftward = false;
};

// Also passes a cell's redraw flag up to the element, so Render has to call this before it tests
// the cache.
void CCalendarImage::collapseStaleSelections(int editing)
{
    // A selection left in a cell that is no longer edited is collapsed.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CArtfont* cell = m_cells[i].get();
        if (!cell || cell->m_cellKind == kCellBlank || (i == 0 && !TitleShown()))
            continue;
        if (!(int(i) == m_selectedCell && editing) &&
            (cell->m_selStartLine != cell->m_selEndLine || cell->m_selStartChar != cell->m_selEndChar)) {
            cell->m_selStartLine = cell->m_selEndLine;
            cell->m_selStartChar = cell->m_selEndChar;
            cell->m_reRender = 1;
        }
        if (cell->m_reRender)
            m_reRender = 1;
    }
}

const QImage* CCalendarImage::Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                                     int editing)
{
    collapseStaleSelections(editing);
    // A picture of another zoom would be drawn blurred or oversized.
    const bool otherZoom = std::fabs(m_cachedZoom - zoom) > 0.01f;
    if (!m_cachedPicture.isNull() && !m_reRender && !otherZoom)
        return &m_cachedPicture;

    m_busy = 1;
    LayoutCells();
    TakeFrameAsReferenceSize(*this);

    const int gridWidth = std::max(m_gridWidth, 0);
    // Margin around the frame in unzoomed units, leaving room for grid lines that lie half outside
    // the frame.
    const float m = m_gridStyle != 0 ? float(gridWidth + 1) : 1.0f;
    const float sx = signOf(m_frameWidth), sy = signOf(m_frameHeight);
    // The margin grows outward on mirrored axes too: with a width of -200 and m = 3, the start
    // moves by +3 and the width becomes -206.
    m_renderX = m_frameX - m * sx;
    m_renderY = m_frameY - m * sy;
    m_renderWidth = m_frameWidth + 2 * m * sx;
    m_renderHeight = m_frameHeight + 2 * m * sy;

    m_cachedPicture = NewElementPicture(std::fabs(m_renderWidth) * zoom + 0.5, std::fabs(m_renderHeight) * zoom + 0.5);
    m_cachedZoom = zoom;
    if (m_cachedPicture.isNull()) {
        // Clearing the flag does not block a later attempt, since a null picture fails the cache
        // test above.
        m_reRender = 0;
        m_busy = 0;
        return nullptr;
    }

    RenderGeometry d;
    const float z = zoom;
    d.z = z;
    d.m = m;
    d.W = std::fabs(m_frameWidth) * z;
    d.H = std::fabs(m_frameHeight) * z;
    // Equals the grid line's width when a grid style is set and 0 otherwise; the strips are
    // widened by half of it at their ends.
    d.e = (m - 1) * z;
    d.g = float(gridWidth) * z;
    d.t = m_titleRowHeight * z;
    d.k = m_weekdayRowHeight * z;
    d.cw = m_dayCellWidth * z;
    d.dh = m_dayRowHeight * z;
    d.vertical = !m_horizontal;
    d.leftward = d.vertical && m_arrangeLeft;

    effects::PaintOnArgb(&m_cachedPicture, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_styles.empty()) {
            // Filled before the translation, so the background covers the margin as well.
            const QRectF all(0, 0, m_cachedPicture.width(), m_cachedPicture.height());
            fillArea(p, *m_styles[0], z, all);
        }
        // From here on the origin is the frame's corner, which is what the cell frames set by
        // LayoutCells are relative to.
        p.translate(m * z, m * z);
        const float S = paintAreaStrips(p, d);
        paintCells(p, left, top, right, bottom, zoom, background, editing);
        // Has to stay last: it moves the painter's origin and turns antialiasing off without
        // restoring either.
        paintGrid(p, d, S);
    });

    ApplyFrameMaskAndFade(&m_cachedPicture, m_frame, m_mask, m_transparency);
    m_reRender = 0;
    m_busy = 0;
    return &m_cachedPicture;
}

// Stacks the title, weekday and day areas along the calendar's depth, which runs downward, or
// sideways when vertical. S grows by each shown strip, so a title of 40 and a weekday row of 20
// return 60, and hidden ones add nothing.
float CCalendarImage::paintAreaStrips(QPainter& p, const RenderGeometry& d) const
{
    const float W = d.W, H = d.H, e = d.e, t = d.t, k = d.k, z = d.z;
    const bool vertical = d.vertical, leftward = d.leftward;
    float S = 0;
    if (TitleShown()) {
        fillArea(p, m_areaStyle[0], z,
                 !vertical ? QRectF(-e / 2, 0, W + e, t)
                           : (leftward ? QRectF(W - t, -e / 2, t, H + e) : QRectF(0, -e / 2, t, H + e)));
        S = t;
    }
    if (HeaderShown()) {
        fillArea(p, m_areaStyle[1], z,
                 !vertical ? QRectF(-e / 2, S, W + e, k)
                           : (leftward ? QRectF(W - S - k, -e / 2, k, H + e) : QRectF(S, -e / 2, k, H + e)));
        S += k;
    }
    fillArea(p, m_areaStyle[2], z,
             !vertical ? QRectF(-e / 2, S, W + e, H - S)
                       : (leftward ? QRectF(-e / 2, -e / 2, W + e / 2 - S, H + e)
                                   : QRectF(S, -e / 2, W + e / 2 - S, H + e)));
    return S;
}

void CCalendarImage::paintCells(QPainter& p, int left, int top, int right, int bottom, float zoom,
                                const QImage* background, int editing)
{
    const float z = zoom;
    const bool vertical = !m_horizontal;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CArtfont* cell = m_cells[i].get();
        // Cell kinds 20 to 29 belong to the weekday row and are dropped along with it.
        if (!cell || cell->m_cellKind == kCellBlank || (i == 0 && !TitleShown()) ||
            (cell->m_cellKind / 10 == 2 && !HeaderShown()))
            continue;
        const QImage* picture =
            cell->Render(left, top, right, bottom, zoom, background, int(i) == m_selectedCell ? editing : 0);
        if (!picture)
            continue;
        const QRectF target(cell->m_renderX * z, cell->m_renderY * z, cell->m_renderWidth * z,
                            cell->m_renderHeight * z);
        if (i == 0 && vertical) {
            p.save();
            // LayoutCells gave the title an unturned frame centred on its strip, so turning about
            // that centre drops the picture onto the strip.
            const QPointF c = cell->FrameCentre() * z;
            p.translate(c);
            p.rotate(cell->m_rotation);
            p.translate(-c);
            p.drawImage(target, *picture);
            p.restore();
        } else {
            p.drawImage(target, *picture);
        }
    }
}

void CCalendarImage::paintGrid(QPainter& p, const RenderGeometry& d, float S) const
{
    const float W = d.W, H = d.H, g = d.g, cw = d.cw, dh = d.dh, m = d.m, z = d.z;
    const bool vertical = d.vertical, leftward = d.leftward;
    if (m_gridStyle < 1 || m_gridStyle > 4 || g <= 0)
        return;
    // The shift of half a line width cancels the g / 2 in the line positions below, which centres
    // the column lines on the cell edges.
    if (!vertical)
        p.translate(-(m - 1) / 2 * z, (m - 1) / 8 * z);
    else
        p.translate((m_arrangeLeft ? 1 : -1) * (m - 1) / 2 * z, -m / 2 * z);
    QPen pen(CFontstyle::ColorFromRef(m_gridColor, 255));
    pen.setWidthF(g);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing, false);

    std::vector<QLineF> lines;
    // Vertical calendars mirror every x when arranged leftward.
    auto mx = [&](float x) { return leftward ? W - x : x; };
    auto hLine = [&](float y, float x0, float x1) { lines.emplace_back(mx(x0), y, mx(x1), y); };
    auto vLine = [&](float x, float y0, float y1) { lines.emplace_back(mx(x), y0, mx(x), y1); };
    // Style 1 draws the full grid, 2 just the outline, 3 the lines between weekdays plus the two
    // closing lines across them, and 4 just the lines between weeks.
    const int style = m_gridStyle;
    if (!vertical) {
        if (style == 1 || style == 3) {
            // The slack of g + 1 keeps the closing line despite rounding: W = 700, cw = 100 and g
            // = 2 give lines for i = 0 to 7. Without the test of cw a zero width would loop
            // forever.
            for (int i = 0; cw > 0 && g / 2 + i * cw <= W + g + 1; ++i)
                vLine(g / 2 + i * cw, S - g / 2, H + g / 2);
        }
        if (style == 1 || style == 4) {
            for (int j = 0; dh > 0 && S + j * dh <= H + g + 1; ++j)
                hLine(S + j * dh, 0, style == 1 ? W + g / 2 : W + g);
        }
        if (style == 2) {
            // With flat caps the lines need the extra g / 2 at both ends to fill the corners.
            vLine(g / 2, S - g / 2, H + g / 2);
            vLine(W + g / 2, S - g / 2, H + g / 2);
        }
        if (style == 2 || style == 3) {
            hLine(S, 0, W + g / 2);
            hLine(H, 0, W + g / 2);
        }
    } else {
        if (style == 1 || style == 3) {
            // Same scheme with the axes exchanged: weekdays run down the frame's height and weeks
            // run across its width from S.
            for (int i = 0; cw > 0 && g / 2 + i * cw <= H + g + 1; ++i)
                hLine(g / 2 + i * cw, S, W + g);
        }
        if (style == 1 || style == 4) {
            for (int j = 0; dh > 0 && S + j * dh <= W + g + 1; ++j)
                vLine(S + j * dh + g / 2, 0, style == 1 ? H + g / 2 : H + g);
        }
        if (style == 2) {
            hLine(g / 2, S, W + g / 2);
            hLine(H + g / 2, S, W + g / 2);
            vLine(S + g / 2, 0, H + g / 2);
            vLine(W + g / 2, 0, H + g);
        }
        if (style == 3) {
            vLine(S + g / 2, 0, H + g / 2);
            vLine(W + g / 2, 0, H + g / 2);
        }
    }
    p.drawLines(lines.data(), int(lines.size()));
}
