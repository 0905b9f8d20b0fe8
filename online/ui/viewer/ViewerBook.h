#pragma once

#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

// The viewer's book without its window: which pictures show where, page
// navigation, the page menu and automatic turning. Plain, so it is tested
// without a window.
class ViewerBook {
public:
    static constexpr int kFirstPageItem = 2001;
    static constexpr int kLastPageItem = 2220;
    static constexpr int kForward = 2;
    static constexpr int kBackward = 1;

    int count = 0;        // page pictures in the file
    int index = 0;        // the current picture
    bool singlePage = false;
    int direction = kForward;

    int Step() const { return singlePage ? 1 : 2; }
    [[nodiscard]] bool CanGoBack() const { return index > 0; }
    [[nodiscard]] bool CanGoForward() const { return index < count - 1; }
    void Previous();
    void Next();

    // The page menu: its number of pages, the checked one, and a choice.
    int MenuPageCount() const;
    int CurrentMenuPage() const;
    // false when n is no page of the menu (the items stop at 2220).
    [[nodiscard]] bool GoToMenuPage(int n);

    // One tick of automatic turning: false when nothing moved. stop tells
    // that the end was reached and the timer should stop.
    [[nodiscard]] bool AutoTick(bool& stop);
    // A new interval chosen: at an end the direction turns round.
    void RestartAuto();

    // Where a picture shows in the window.
    struct Placed {
        int picture = -1; // -1: the background fills the page (no picture)
        QRect rect;
    };
    struct Layout {
        std::optional<Placed> left;
        std::optional<Placed> right; // single-page mode: the picture here
    };
    // Lays the current pictures out in a client area; pictureSize gives a
    // picture's pixel size (empty when it cannot be read).
    Layout Lay(QSize client, const std::function<QSize(int)>& pictureSize) const;

    enum class Align { FlushLeft, FlushRight, Centre };
    // A picture fitted into an area, never enlarged, centred vertically.
    static QRect Fit(QSize picture, const QRect& area, Align align);
};
