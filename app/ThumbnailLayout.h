#pragma once

#include <QRect>
#include <QSize>

// Where the thumbnail pane puts its items: one row (list at the top) or one
// column (list at the side) of thumbnails of 80 x 60 times the list rate,
// with a margin before the first and a gap between items. Positions along
// the list are content coordinates; the scroll position is subtracted.
class ThumbnailLayout {
public:
    static constexpr int kGap = 10;
    static constexpr int kMargin = 10;
    static constexpr int kDeleteButton = 10;
    // Thumbnails are made and cached at this size, then scaled to the list's.
    static constexpr QSize kFullSize{240, 180};

    ThumbnailLayout(float rate, bool horizontal, int crossOffset = 2);

    static QSize ThumbSize(float rate);
    QSize Thumb() const { return m_thumb; }
    [[nodiscard]] bool Horizontal() const { return m_horizontal; }
    int CrossOffset() const { return m_cross; }
    // Centres the items across a client extent.
    void CentreAcross(int clientAcross);

    int Pitch() const;
    QRect ItemRect(int item, int scroll) const;
    // The item under a point along the list (client coordinates), -1 for
    // the margin and past the last item.
    int ItemAt(int along, int scroll, int count) const;
    int ContentLength(int count, int clientLength) const;
    // The scroll position that brings the item into a client of that length.
    int ScrollToShow(int item, int scroll, int clientLength) const;
    int FirstVisible(int scroll) const;
    QRect DeleteButtonRect(int selected, int scroll) const;

private:
    QSize m_thumb;
    bool m_horizontal;
    int m_cross;
};
