/*
 * Lays out the picker's buttons and captions as plain data, built on first use and shared
 * afterwards. The remaining functions answer the window's questions about enabling, clicks and
 * position. A click passes through Choose, which both records the id in the environment and hands
 * it back for the message.
 */
#include "elements/composite/CartoonShapePicker.h"

#include "document/CEnvParam.h"
#include "document/CRendImage.h"

namespace cartoon_picker {

namespace {

constexpr int kFirstBasic = 698, kBasicCount = 26;
constexpr int kFirstComic = 850, kFirstExtended = 970, kComicCount = 8;
constexpr int kBasicCell = 25, kBasicPerRow = 8;
constexpr int kComicWidth = 45, kComicHeight = 40;

std::vector<Button> makeButtons()
{
    std::vector<Button> buttons;
    for (int i = 0; i < kBasicCount; ++i) {
        const int row = i / kBasicPerRow, column = i % kBasicPerRow;
        // The last row stands apart from the others.
        const int top = row < 3 ? 25 + row * kBasicCell : 105;
        const int id = kFirstBasic + i;
        // Button 698 takes bitmaps 598 and 648, and has none for a disabled state.
        buttons.push_back(
            {id, QRect(column * kBasicCell, top, kBasicCell, kBasicCell), Group::Basic, id - 100, id - 50, 0});
    }
    const auto addComics = [&](int first, int top, Group group, int normal, int hover, int disabled) {
        for (int i = 0; i < kComicCount; ++i) {
            const int id = first + i;
            const QRect rect(5 + (i % 4) * 50, top + (i / 4) * kComicHeight, kComicWidth, kComicHeight);
            // A zero offset means no disabled bitmap: 850 gives 800, 825 and 0, while 970 gives
            // 900, 930 and 950.
            buttons.push_back({id, rect, group, id - normal, id - hover, disabled ? id - disabled : 0});
        }
    };
    addComics(kFirstComic, 160, Group::Comic, 50, 25, 0);
    addComics(kFirstExtended, 275, Group::Extended, 70, 40, 20);
    return buttons;
}

} // namespace

const std::vector<Button>& Buttons()
{
    static const std::vector<Button> buttons = makeButtons();
    return buttons;
}

const std::vector<Label>& Labels()
{
    static const std::vector<Label> labels{
        {QStringLiteral("基本图形"), QRect(0, 0, kWidth, 25)},
        {QStringLiteral("漫画图形"), QRect(0, 130, kWidth, 25)},
        {QStringLiteral("延展漫画图形"), QRect(0, 245, kWidth, 25)},
    };
    return labels;
}

bool ExtendedEnabled(const CRendImage* selected)
{
    return selected && !selected->m_disabled && selected->IsEditable() && selected->m_kind == kElementBalloon;
}

uint32_t Choose(int id)
{
    Env().m_artShapeId = id;
    return uint32_t(id) & 0xFFFF;
}

QPoint Placement(int clientHeight)
{
    // In a client area 800 high the top is 413, so a popup of kHeight ends at 778, 22 above the
    // bottom.
    return QPoint(283, clientHeight - 387);
}

} // namespace cartoon_picker
