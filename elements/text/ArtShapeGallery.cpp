/*
 * Places the art-shape buttons, supplies their texts, computes scrolling and passes a choice on.
 * It holds no state of its own: the caller hands in the scroll position and keeps the one
 * returned. Only Choose reaches outside, through the environment and the main view.
 */
#include "elements/text/ArtShapeGallery.h"

#include "document/CEnvParam.h"
#include "document/MainViewServices.h"

#include <algorithm>

QRect ArtShapeGallery::ButtonRect(int id)
{
    if (id >= kFirstId && id <= 535) {
        // Four columns at a pitch of 53 (48 wide, 5 apart): id 506 is row 1, column 2, so its
        // corner is (111, 58).
        const int r = (id - kFirstId) / 4, c = (id - kFirstId) % 4;
        return QRect(5 + 53 * c, 5 + 53 * r, 48, 48);
    }
    switch (id) {
    case 536:
        return QRect(5, 482, 48, 48);
    case kFreeShapeId:
        return QRect(58, 482, 73, 48);
    case kFollowPathId:
        return QRect(136, 482, 76, 48);
    default:
        return {};
    }
}

QString ArtShapeGallery::Tooltip(int id)
{
    if (id == kFreeShapeId)
        return QStringLiteral("字体定义后，可拖动边框上的小黄点，\r\n任意改变字体形状");
    if (id == kFollowPathId)
        return QStringLiteral("在屏幕上点击定义跟随轨迹，轨迹终点可双击鼠标，\r\n也可利用右键弹出菜单确定或取消");
    return QStringLiteral("字体定义后，可拖动边框上的小黄点，\r\n根据预定的规律改变字体形状");
}

QString ArtShapeGallery::Caption(int id)
{
    if (id == kFreeShapeId)
        return QStringLiteral("自由字体");
    if (id == kFollowPathId)
        return QStringLiteral("跟随字体");
    return {};
}

ArtShapeGallery::Scrolled ArtShapeGallery::Scroll(ScrollRequest request, int p, int thumb)
{
    int n = p;
    switch (request) {
    case LineUp:
        n = std::max(p - 10, 0);
        break;
    case LineDown:
        n = std::min(p + 10, kMaxScroll);
        break;
    case PageUp:
        n = std::max(p - 100, 0);
        break;
    case PageDown:
        // 138 is 238 - 100, the last position with a full page left.
        n = p <= 138 ? p + 100 : kMaxScroll;
        break;
    case ThumbPosition:
    case ThumbTrack:
        n = std::clamp(thumb, 0, kMaxScroll);
        break;
    case Top:
        n = 0;
        break;
    case Bottom:
        n = kMaxScroll;
        break;
    case EndScroll:
        break;
    }
    // From 235, LineDown stops at 238 and moveBy is -3: the content goes up.
    return {n, p - n};
}

void ArtShapeGallery::Choose(int id)
{
    CEnvParam& env = Env();
    MainViewServices* view = env.m_pMainViewServices;
    if (id == kFollowPathId) {
        if (view)
            view->PostApplyCurrentStyle(0, kApplyFollowPath);
        return;
    }
    // Stored even without a view; 538 returns before this and leaves the id alone.
    env.m_artShapeId = id;
    if (view)
        view->PostApplyCurrentStyle(id, 0);
}
