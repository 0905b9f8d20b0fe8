// CCalendarImage: the natural size and the placement of the cells in the
// element's present frame (sixth week, one-row layout, vertical transpose,
// mirroring).
#include "elements/composite/CCalendarImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Works out a calendar's unscaled size from its row heights and cell width, then stretches those
// measures to the element's frame and gives the cells their frames inside it. Placement is done as
// if the calendar were horizontal: LayoutCells fills a grid row by row, handles a sixth week, and
// a last pass transposes and mirrors the result. Cell 0 is the title, the next row holds the
// weekdays and the days follow. The measures are scaled in place, so the natural size has to be
// taken first.
void setFrame(CArtfont& cell, float x, float y, float w, float h)
{
    cell.m_frameX = x;
    cell.m_frameY = y;
    cell.m_frameWidth = w;
    cell.m_frameHeight = h;
}

// Target over natural size; 1 when either is no size (a factor of 0 would
// shrink the sizes to nothing for good).
float scaleFactor(float target, double natural)
{
    return target > 0 && natural > 0 ? float(target / natural) : 1.0f;
}

} // namespace

QSizeF CCalendarImage::CalcAutoSize() const
{
    double h = (HeaderShown() ? m_weekdayRowHeight : 0.0f) + (TitleShown() ? m_titleRowHeight : 0.0f);
    double w = 0;
    const size_t c = m_cells.size();
    switch (m_weeksPerRow) {
    case 1:
        w = 7.0 * m_dayCellWidth;
        // One title, seven weekdays and 28 days make 36 cells, so fewer than 37 means four day
        // rows. From 44 cells on there is a sixth week, which gets a row of its own in mode 2
        // alone.
        h += m_dayRowHeight * (c < 37 ? 4 : (c >= 44 && m_sixthWeekMode == 2) ? 6 : 5);
        break;
    case 2:
        w = 14.0 * m_dayCellWidth;
        h += m_dayRowHeight * (c >= 44 ? 3 : 2);
        break;
    case 3:
        w = 21.0 * m_dayCellWidth;
        h += 2.0 * m_dayRowHeight;
        break;
    case 4:
        w = double(daysOfMonth()) * m_dayCellWidth;
        h += m_dayRowHeight;
        break;
    default:
        break;
    }
    if (!m_horizontal)
        std::swap(w, h);
    return QSizeF(w, h);
}

void CCalendarImage::LayoutCells()
{
    const QSizeF natural = CalcAutoSize();
    if (natural.width() == 0 && natural.height() == 0)
        return;
    const float W = std::fabs(m_frameWidth), H = std::fabs(m_frameHeight);
    float sx, sy;
    if (m_horizontal) {
        sx = scaleFactor(W, natural.width());
        sy = scaleFactor(H, natural.height());
    } else {
        // The natural size of a vertical calendar is already swapped, so the cell width follows
        // the frame's height.
        sx = scaleFactor(H, natural.height());
        sy = scaleFactor(W, natural.width());
    }
    m_dayCellWidth *= sx;
    if (TitleShown())
        m_titleRowHeight *= sy;
    if (HeaderShown())
        m_weekdayRowHeight *= sy;
    m_dayRowHeight *= sy;
    const bool rescaled = std::fabs(sx - 1) > 0.01f || std::fabs(sy - 1) > 0.01f;

    const int c = int(m_cells.size());
    if (c < 36)
        return;

    if (CArtfont* title = m_cells[0].get())
        setFrame(*title, 0, 0, W, m_titleRowHeight);

    const bool oneRow = m_weeksPerRow == 4;
    const int weeks = oneRow ? ((c - 1) / 2 + 5) / 7 : WeeksSideBySide();
    const int C = std::max(7 * weeks, 1);
    // Rounded-up row count, capped at the weekday row plus five weeks: 50 cells in 7 columns give
    // 55 / 7 = 7, cut to 6, and cells 43 to 49 are left to the sixth-week loop.
    const int R = std::min((C + c - 2) / C, oneRow ? 2 : 6);
    const float cw = m_dayCellWidth, dh = m_dayRowHeight;

    float y = TitleShown() ? m_titleRowHeight : 0.0f;
    for (int r = 0; r < R; ++r) {
        const float rowHeight = r == 0 ? (HeaderShown() ? m_weekdayRowHeight : 0.0f) : dh;
        float x = 0;
        for (int j = 0; j < C && C * r + j + 1 < c; ++j) {
            CArtfont* cell = m_cells[size_t(C * r + j + 1)].get();
            // Skipped before x advances, so in the one-row layout the days close up over blank
            // cells.
            if (!cell || (oneRow && cell->m_cellKind == kCellBlank))
                continue;
            setFrame(*cell, x, y, cw, rowHeight);
            x += cw;
        }
        y += rowHeight;
    }

    // Days of a sixth week (only a one-week-wide calendar has them).
    float x = 0;
    for (int j = 0; C * R + j + 1 < c; ++j, x += cw) {
        CArtfont* cell = m_cells[size_t(C * R + j + 1)].get();
        if (!cell)
            continue;
        CArtfont* first = C + j + 1 < c ? m_cells[size_t(C + j + 1)].get() : nullptr;
        CArtfont* fifth = m_cells[size_t(C * (R - 1) + j + 1)].get();
        if (m_sixthWeekMode == 1 && first) {
            setFrame(*cell, first->m_frameX, first->m_frameY, first->m_frameWidth, first->m_frameHeight);
        } else if (m_sixthWeekMode == 0 && fifth) {
            // Both days share one cell diagonally: with cw and dh at 60, the fifth week keeps 30 x
            // 40 at the corner and the sixth gets 30 x 40 shifted by (30, 20).
            fifth->m_frameWidth = cw / 2;
            fifth->m_frameHeight = dh * 2 / 3;
            setFrame(*cell, fifth->m_frameX + cw / 2, fifth->m_frameY + dh / 3, cw / 2, dh * 2 / 3);
            ScaleCellFonts(*fifth, 0.7f);
            ScaleCellFonts(*cell, 0.7f);
        } else if (m_sixthWeekMode != 0 && m_sixthWeekMode != 1) {
            setFrame(*cell, x, y, cw, dh);
        }
    }

    for (int i = 0; i < c; ++i) {
        CArtfont* cell = m_cells[size_t(i)].get();
        if (!cell)
            continue;
        if (i == 0) {
            if (m_horizontal) {
                cell->m_rotation = 0;
            } else {
                cell->m_rotation = 90;
                const float t = m_titleRowHeight;
                // The unturned frame is centred on the title strip: H = 400 and t = 40 give (-180,
                // 180, 400, 40), which covers 40 x 400 from (0, 0) once turned about its centre.
                setFrame(*cell, (t - H) / 2, (H - t) / 2, H, t);
            }
        } else if (!m_horizontal) {
            setFrame(*cell, cell->m_frameY, cell->m_frameX, cell->m_frameHeight, cell->m_frameWidth);
        }
        if (m_arrangeLeft)
            cell->m_frameX = W - cell->m_frameX - cell->m_frameWidth;
        if (rescaled)
            cell->m_reRender = 1;
    }
}
