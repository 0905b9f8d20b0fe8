/*
 * Does the page arithmetic of the book on four plain values: count, index, singlePage and
 * direction. In two-page mode picture 0 shares a spread with the last picture, then come 1 and 2,
 * 3 and 4; either index of such a pair shows the same spread. Navigation and automatic turning
 * change index and direction, and Lay turns index into rectangles through Fit.
 */
#include "ViewerBook.h"

#include <algorithm>

void ViewerBook::Previous()
{
    index = std::max(0, index - Step());
    direction = kBackward;
}

void ViewerBook::Next()
{
    // With 6 pictures in two-page mode index goes 0, 2, 4, 5. The outer max keeps it at 0 in an
    // empty book, where count - 1 is -1.
    index = std::max(0, std::min(count - 1, index + Step()));
    direction = kForward;
}

int ViewerBook::MenuPageCount() const
{
    return singlePage ? count : count / 2 + 1;
}

int ViewerBook::CurrentMenuPage() const
{
    // Two-page mode: index 0 is page 1, 1 and 2 are page 2, 3 and 4 are page 3.
    return singlePage ? index + 1 : (index + 1) / 2 + 1;
}

bool ViewerBook::GoToMenuPage(int n)
{
    if (n < 1 || n > MenuPageCount() || n > kLastPageItem - kFirstPageItem + 1)
        return false;
    // A page opens at its odd left picture: page 3 gives 2 * 3 - 3 = 3.
    const int target = singlePage ? n - 1 : (n == 1 ? 0 : 2 * n - 3);
    const int clamped = std::max(0, std::min(count - 1, target));
    direction = clamped > index ? kForward : kBackward;
    index = clamped;
    return true;
}

bool ViewerBook::AutoTick(bool& stop)
{
    stop = false;
    if (direction == kForward && index < count - 1) {
        index += Step();
        // The move that reaches the end returns true with stop set, so the last turn is still
        // shown: with 6 pictures, index 4 becomes 6, then 5.
        if (index >= count - 1) {
            index = count - 1;
            stop = true;
        }
        return true;
    }
    if (direction == kBackward && index > 0) {
        index -= Step();
        if (index <= 0) {
            index = 0;
            stop = true;
        }
        return true;
    }
    stop = true;
    return false;
}

void ViewerBook::RestartAuto()
{
    if (direction == kForward && index >= count - 1)
        direction = kBackward;
    else if (direction == kBackward && index <= 0)
        direction = kForward;
}

QRect ViewerBook::Fit(QSize picture, const QRect& area, Align align)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // The 1.0 forbids enlarging. A 1000 x 800 picture in a 400 x 600 area gets 0.4 and becomes 400
    // x 320.
    const double s = std::min({double(area.width()) / picture.width(), double(area.height()) / picture.height(), 1.0});
    const int w = std::max(1, int(picture.width() * s)), h = std::max(1, int(picture.height() * s));
    const int y = area.top() + (area.height() - h) / 2;
    int x = area.left() + (area.width() - w) / 2;
    if (align == Align::FlushLeft)
        x = area.left();
    else if (align == Align::FlushRight)
        x = area.left() + area.width() - w;
    return QRect(x, y, w, h);
}

ViewerBook::Layout ViewerBook::Lay(QSize client, const std::function<QSize(int)>& pictureSize) const
{
    Layout out;
    if (count <= 0 || client.isEmpty())
        return out;
    const QRect all(QPoint(0, 0), client);
    auto place = [&](int picture, const QRect& area, Align align) -> std::optional<Placed> {
        if (picture < 0 || picture >= count)
            return std::nullopt;
        const QRect r = Fit(pictureSize(picture), area, align);
        if (r.isEmpty())
            return std::nullopt;
        return Placed{picture, r};
    };
    if (singlePage) {
        out.right = place(index, all, Align::Centre);
        return out;
    }
    const int middle = client.width() / 2;
    const QRect leftHalf(0, 0, middle, client.height());
    const QRect rightHalf(middle, 0, client.width() - middle, client.height());
    int leftPicture = -1, rightPicture = -1;
    if (index == 0) {
        rightPicture = 0;
        leftPicture = count > 1 ? count - 1 : -1;
    } else if (index % 2 == 1) {
        leftPicture = index;
        rightPicture = index + 1 < count ? index + 1 : -1;
    } else {
        rightPicture = index;
        leftPicture = index - 1;
    }
    out.left = place(leftPicture, leftHalf, Align::FlushRight);
    out.right = place(rightPicture, rightHalf, Align::FlushLeft);
    // Both page rectangles always exist: a missing page mirrors the other
    // about the middle and shows the background.
    if (out.left && !out.right) {
        // QRect::right() is the last column inside, hence the - 1: with middle 400, a left page
        // over columns 100 to 399 gives x = 800 - 399 - 1 = 400.
        const QRect l = out.left->rect;
        out.right = Placed{-1, QRect(2 * middle - l.right() - 1, l.top(), l.width(), l.height())};
    } else if (out.right && !out.left) {
        const QRect r = out.right->rect;
        out.left = Placed{-1, QRect(2 * middle - r.right() - 1, r.top(), r.width(), r.height())};
    }
    return out;
}
