/*
 * Makes menu items and finds them by command id, searching depth first through the submenus.
 */
#include "canvas/PopupMenu.h"

namespace {

const PopupMenuItem* findIn(const std::vector<PopupMenuItem>& items, int id)
{
    for (const PopupMenuItem& item : items) {
        // An item that opens a submenu is never the answer itself; the search goes on among its
        // sub-items.
        if (item.id == id && item.items.empty())
            return &item;
        if (const PopupMenuItem* found = findIn(item.items, id))
            return found;
    }
    return nullptr;
}

} // namespace

PopupMenuItem PopupMenuItem::Make(int id, const char* text, bool enabled, bool checked)
{
    PopupMenuItem i;
    i.id = id;
    i.text = QString::fromUtf8(text);
    i.enabled = enabled;
    i.checked = checked;
    return i;
}

const PopupMenuItem* PopupMenu::Find(int id) const
{
    return findIn(items, id);
}
