/*
 * Computes where the main view's parts go, as pure arithmetic on sizes and flags with no window
 * touched. CalcViewLayout divides the client area into list and canvas, and the other functions
 * place buttons, tabs and labels relative to those areas or to the client size. IntRect holds
 * edges while QRect takes a position and a size, so the two must not be mixed up.
 */
#include "app/ViewLayout.h"

#include "app/CommandRegistry.h"

#include <algorithm>

// Starts from the previous areas, so whatever a branch does not set keeps its old value: an empty
// client size changes nothing, and full screen or a hidden list leaves the list area alone.
ViewLayout::Areas ViewLayout::CalcViewLayout(const Input& in, const Areas& previous)
{
    Areas areas = previous;
    if (in.width <= 0 || in.height <= 0)
        return areas;
    if (in.fullScreen) {
        areas.canvas = {0, 0, in.width, in.height};
        return areas;
    }
    const int b = BandHeight(in.ribbonStyle);
    if (!in.listShown) {
        areas.canvas = {0, b, in.width, in.height - b};
    } else if (in.layoutMode == 1) {
        // With rate 2 and an arrow width of 17, v is b + 137: the list ends at b + 170 and the
        // canvas starts at b + 172, leaving a 2-pixel gap.
        const int v = b + int(60.0f * in.listRate) + in.horizontalArrowWidth;
        areas.list = {0, b, in.width, v + 33};
        areas.canvas = {0, v + 35, in.width, in.height - b};
    } else {
        const int w = in.verticalScrollWidth + int(80.0f * in.listRate);
        areas.list = {0, b, w + 38, in.height - b};
        areas.canvas = {w + 40, b, in.width, in.height - b};
    }
    return areas;
}

// For a layout mode other than 0 or 1 it returns false and leaves out untouched.
bool ViewLayout::PlaceListChildren(int layoutMode, const IntRect& l, ListChildren& out)
{
    const int width = l.right - l.left, height = l.bottom - l.top;
    if (layoutMode == 1) {
        out.contentButton = QRect(l.right - 102, l.top + 1, 40, 22);
        out.sizeButton = QRect(l.right - 60, l.top + 1, 30, 22);
        out.closeButton = QRect(l.right - 28, l.top + 1, 23, 22);
        out.pane = QRect(l.left + 20, l.top + 23, width - 40, height - 25);
        return true;
    }
    if (layoutMode == 0) {
        out.sizeButton = QRect(l.left + 25, l.top + 1, 30, 23);
        out.contentButton = QRect(l.left + 57, l.top + 1, 37, 23);
        out.closeButton = QRect(l.right - 28, l.top + 1, 23, 23);
        out.pane = QRect(l.left + 27, l.top + 25, width - 29, height - 37);
        return true;
    }
    return false;
}

QRect ViewLayout::VerticalTab(const IntRect& l, int i)
{
    return QRect(l.left + 6, l.top + 32 + 50 * i, 17, 36);
}

QRect ViewLayout::HorizontalTab(const IntRect& l, int i)
{
    return QRect(22 + 82 * i, l.top + 3, 80, 20);
}

// Each pair is a left offset and a width. An index outside 0 to 3 is clamped to the nearest
// button.
QRect ViewLayout::NavigationButton(const IntRect& c, int i)
{
    static constexpr int kOffsets[4][2] = {{10, 30}, {45, 40}, {90, 40}, {135, 30}};
    const int k = std::clamp(i, 0, 3);
    return QRect(c.left + kOffsets[k][0], c.top + 3, kOffsets[k][1], 18);
}

QRect ViewLayout::FullScreenReturnButton(const IntRect& c)
{
    return QRect(c.right - 25, c.top + 3, 20, 18);
}

// Follows the right edge but never comes closer than 680 to the left one. For a canvas from 0 to
// 1000 it is 920; from 0 to 700 it is 680.
int ViewLayout::FormatToolbarX0(const IntRect& c)
{
    return std::max(c.right - 80, c.left + 680);
}

QRect ViewLayout::FormatToolbar(const IntRect& c)
{
    return QRect(FormatToolbarX0(c) - 450, c.top + 1, 472, 22);
}

// The label starts at 180, and e is its right end. With the toolbar shown on a canvas from 0 to
// 1000, e is 920 - 382 = 538 and the width 358.
QRect ViewLayout::PageLabel(const IntRect& c, bool toolbarVisible)
{
    const int e = toolbarVisible ? FormatToolbarX0(c) - 382 : c.right - 120;
    return QRect(c.left + 180, c.top + 2, e - c.left - 180, 18);
}

QRect ViewLayout::PageLabelForSelection(const IntRect& c, bool selection)
{
    if (!selection)
        return QRect(c.left + 180, c.top + 2, c.right - c.left - 300, 18);
    const int x1 = std::max(c.right - 150, c.left + 680);
    return QRect(c.left + 180, c.top + 2, x1 - 382 - c.left - 180, 18);
}

QRect ViewLayout::HtmlPane(bool ribbonStyle, int width, int height)
{
    const int t = BandHeight(ribbonStyle);
    return QRect(0, t, width, height - 2 * t);
}

// For rows anchored to the right or bottom, x and y are distances from that edge to the button's
// left or top: x = 28 at cx = 1000 gives 972. An unknown id or a zero width yields a null
// rectangle.
QRect ViewLayout::SkinnedButton(int id, int cx, int cy)
{
    const commands::ViewRow* p = commands::FindViewRow(id);
    if (!p || p->width == 0)
        return {};
    return QRect(p->fromRight ? cx - p->x : p->x, p->fromBottom ? cy - p->y : p->y, p->width, p->height);
}
