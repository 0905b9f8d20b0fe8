#pragma once

#include <QString>

#include <vector>

// The ribbon as data: the application menu, the quick-access bar, the
// buttons beside the tabs and the categories with their panels. The ribbon
// widget and the command actions are built from it, and the labels of every
// command come from its label table.
enum class RibbonKind {
    Button, // small button
    LargeButton,
    Check,
    Gallery, // drop-down gallery of pictures
    LargeGallery,
    Combo, // combo box with an edit field
    FontCombo,
    Menu,     // drop-down button: its items are the children
    MenuOnly, // a menu without a command of its own
    Group,    // a row of small buttons kept together
    Separator,
};

struct RibbonElement {
    int id = 0;
    RibbonKind kind = RibbonKind::Button;
    std::vector<RibbonElement> children;
    int width = 0;   // combo boxes: width in characters
    QString caption; // elements without a command id
};

struct RibbonPanel {
    QString name;
    std::vector<RibbonElement> elements;
};

struct RibbonCategory {
    QString name;
    QString keyTip;
    std::vector<RibbonPanel> panels;
};

struct RibbonDefinition {
    QString applicationMenuName;
    std::vector<RibbonElement> applicationMenu;
    int exitButton = 0;
    QString recentListLabel;
    std::vector<int> quickAccess;
    std::vector<RibbonElement> tabButtons;
    std::vector<RibbonCategory> categories; // 主页, 视图, 格式
};

class RibbonCommands {
public:
    // The one ribbon of the program.
    static const RibbonDefinition& Definition();
    // The label (or tooltip for commands without a ribbon element); empty
    // for an unknown id.
    static QString Label(int id);
    // Every id the definition names, each once, in definition order.
    static std::vector<int> DefinedIds();
};
