#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

// One entry of a popup menu: a command, a separator or a sub-menu.
struct MenuItem {
    int id = 0;
    QString text;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    std::vector<MenuItem> items; // a sub-menu when not empty

    static MenuItem Separator()
    {
        MenuItem m;
        m.separator = true;
        return m;
    }
};

struct Menu {
    QString title;
    std::vector<MenuItem> items;
    // The item with the id at any depth, or null.
    const MenuItem* Find(int id) const;
};

// What the main view's menus show, read from the canvas, the environment
// and the album when a menu opens.
struct ViewMenuState {
    // The selection: a live selected element and the multiple selection.
    bool selectedLive = false;
    int selectedKind = -1;
    int multiCount = 0;
    bool selectedHasMaskOrFrame = false;
    bool selectedBehindBackground = false;
    bool selectedFirstInZ = false; // bottom of the drawing order
    bool selectedLastInZ = false;  // top of the drawing order
    // Clipboard formats "AlbumImage" and "AlbumPage".
    bool clipboardElements = false;
    bool clipboardPage = false;
    // View.
    int zoomIndex = 1;
    bool grid = false;
    bool ruler = false;
    bool listVisible = true;
    int layoutMode = 0; // 1 list at the top
    float listRate = 2.0f;
    int arrangement = 0; // 1 double-page
    // Page.
    std::array<bool, 2> backgrounds{};
    bool spreadEditingAllowed = false;
    bool crossPageEditing = false;
    bool pageColourApplied = false;
    int basePageCount = 0;
    int pageCount = 0;
    int slotCount = 0;
    int currentSlot = -1;
};

// The popup menus of the main view's buttons, built as data from a state
// snapshot; the view shows them and acts on the chosen id.
namespace ViewMenus {

// Ids that one menu gives its items of its own; other commands take the
// same numbers elsewhere.
enum LocalItem : int {
    PAGE_COUNT_FIRST = 2000, // the page-count menu's item i is PAGE_COUNT_FIRST + i
    HELP_VIEW = 32781,       // "查看帮助"
    // The 3-D menu
    THREED_NONE = 32812,
    THREED_ISOMETRIC_LEFT_DOWN = 32811,
    THREED_ISOMETRIC_RIGHT_UP = 32813,
    THREED_ISOMETRIC_TOP_UP = 32814,
    THREED_ISOMETRIC_BOTTOM_DOWN = 32815,
    THREED_OFF_AXIS1_LEFT = 32817,
    THREED_OFF_AXIS1_RIGHT = 32818,
    THREED_OFF_AXIS1_UP = 32819,
    THREED_OFF_AXIS2_LEFT = 32820,
    THREED_OFF_AXIS2_RIGHT = 32821,
    THREED_OFF_AXIS2_UP = 32822,
    THREED_CUSTOM = 32834,
};

// Menu 150: the allowed page counts.
Menu PageCount(const std::vector<int>& counts);
Menu Rotate();
Menu Edit(const ViewMenuState& s);
Menu View(const ViewMenuState& s);
Menu Page(const ViewMenuState& s);
Menu Arrange(const ViewMenuState& s);
Menu ThreeD();
Menu File();
Menu Service();
Menu Help();
Menu ListSize(const ViewMenuState& s);

// The four 3-D values an item of the 3-D menu sets (none for the custom
// effect and for ids of no item).
std::optional<std::array<double, 4>> ThreeDValues(int id);

} // namespace ViewMenus
