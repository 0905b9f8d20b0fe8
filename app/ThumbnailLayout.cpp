/*
 * Turns item numbers into rectangles and scroll positions, and points back into item numbers, for
 * a single row or column of thumbnails. Every calculation along the list rests on Pitch(),
 * thumbnail plus gap, so drawing, hit testing and scrolling agree; m_cross only places the items
 * across it.
 */
#include "app/ThumbnailLayout.h"

#include <algorithm>
#include <cmath>

ThumbnailLayout::ThumbnailLayout(float rate, bool horizontal, int crossOffset)
    : m_thumb(ThumbSize(rate)), m_horizontal(horizontal), m_cross(crossOffset)
{
}

QSize ThumbnailLayout::ThumbSize(float rate)
{
    return {int(80.0f * rate), int(60.0f * rate)};
}

void ThumbnailLayout::CentreAcross(int clientAcross)
{
    m_cross = (clientAcross - (m_horizontal ? m_thumb.height() : m_thumb.width())) / 2;
}

int ThumbnailLayout::Pitch() const
{
    return (m_horizontal ? m_thumb.width() : m_thumb.height()) + kGap;
}

QRect ThumbnailLayout::ItemRect(int item, int scroll) const
{
    const int start = kMargin + item * Pitch() - scroll;
    if (m_horizontal)
        return {start, m_cross, Pitch(), m_thumb.height()};
    return {m_cross, start, m_thumb.width(), Pitch()};
}

int ThumbnailLayout::ItemAt(int along, int scroll, int count) const
{
    const int offset = along + scroll - kMargin;
    // Tested before dividing, because integer division rounds toward zero: a point at 5 with
    // scroll 0 has offset -5 and would come out as item 0.
    if (offset <= 0)
        return -1;
    const int item = offset / Pitch();
    return item < count ? item : -1;
}

int ThumbnailLayout::ContentLength(int count, int clientLength) const
{
    return std::max(count * Pitch() + 2 * kMargin, clientLength + 10);
}

int ThumbnailLayout::ScrollToShow(int item, int scroll, int clientLength) const
{
    // Leaves out kMargin, so scrolling back to an item keeps 10 pixels free before it; item 0
    // gives 0.
    const int start = item * Pitch();
    if (start < scroll)
        return start;
    const int end = kMargin + start + Pitch();
    if (end > scroll + clientLength)
        return end - clientLength;
    return scroll;
}

int ThumbnailLayout::FirstVisible(int scroll) const
{
    return int(std::abs(scroll - kMargin) / double(Pitch()) + 0.5);
}

QRect ThumbnailLayout::DeleteButtonRect(int selected, int scroll) const
{
    const int along = kMargin + (selected + 1) * Pitch() - kDeleteButton - scroll;
    if (m_horizontal)
        return {along, m_cross + m_thumb.height() - kDeleteButton, kDeleteButton, kDeleteButton};
    return {m_cross + m_thumb.width() - kDeleteButton, along, kDeleteButton, kDeleteButton};
}
