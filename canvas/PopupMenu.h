#pragma once

#include <QString>

#include <vector>

// A popup menu as the canvas builds it, before a window shows it: items
// with their command ids, texts and states; an item with sub-items opens a
// submenu, an item of id 0 without text is a separator.
struct PopupMenuItem {
    int id = 0;
    QString text;
    bool enabled = true;
    bool checked = false;
    std::vector<PopupMenuItem> items;

    // An item of the command with its text (UTF-8) and states.
    static PopupMenuItem Make(int id, const char* text, bool enabled = true, bool checked = false);
};

// The canvas text menu's own items.
enum TextMenuItem : int {
    TEXT_MENU_DELETE = 32852,
    TEXT_MENU_CUT = 32853,
    TEXT_MENU_COPY = 32854,
    TEXT_MENU_PASTE = 32855,
};

struct PopupMenu {
    QString title;
    std::vector<PopupMenuItem> items;

    // The item of that command id anywhere in the menu, or null.
    const PopupMenuItem* Find(int id) const;
};
