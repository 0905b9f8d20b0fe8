#pragma once

#include "document/CommandIds.h"

#include <QString>

#include <vector>

// The one table of the frame's commands: each id with its name, label,
// where it goes, where its enabled and check state come from and the
// colour of its picture. The router, the update rules, the command
// actions (and through them the ribbon, the menus and the accelerators)
// read it; nothing else lists command ids.
namespace commands {

// Where the frame sends a command.
enum class Route : unsigned char {
    View,          // the main view's handler of the sent id
    ViewActivated, // the same, after the main view takes the focus
    Canvas,        // the canvas's command map, under the sent id
    CanvasZoom,    // the canvas, then the zoom label shows the canvas's zoom
    Frame,         // one of the frame's own handlers (of the sent id, or of the id)
    Framework,     // the framework's own: exit, status bar, new, open, save, print
    Router,        // the router's own code: selection and tool modes, pages, turns, galleries
    Look,          // the visual look
    Menu,          // a menu that only opens its items: the frame takes it and does nothing
    None,          // never sent to the frame: status-bar panes, sub-menus of the ribbon
};

// Where its enabled and check state come from.
enum class Rule : unsigned char {
    Always,  // enabled
    Editing, // enabled unless the HTML pane covers the editing area
    Own,     // a rule of its own in CommandUpdateRules
    Pending, // disabled: nothing handles it yet
};

// The colour of its picture.
enum class Area : unsigned char { File, Edit, Page, View, Photo, Text, Calendar, Other };

struct Row {
    int id;
    const char* name;  // the id's name
    const char* label; // UTF-8; for commands without a ribbon element, their tooltip
    Route route;
    int sentId; // the id the target receives; 0: the command's own
    Rule rule;
    Area area;
    // The status-bar prompt: its description, a line break and its tooltip;
    // empty for commands that show their label only.
    const char* prompt = "";
};

struct Accelerator {
    const char* keys;
    int id;
};

const std::vector<Row>& Rows();
// Null for an id without a row.
const Row* Find(int id);
QString Label(int id);
// The prompt's description for the status bar and its tooltip.
QString StatusTip(int id);
QString ToolTip(int id);
// The frame's accelerator table; the commands take the ribbon's road.
const std::vector<Accelerator>& Accelerators();

// The main view's own commands: what its skinned buttons send, what its
// menus and the frame hand it, and which of the view's handlers runs each.
enum class ViewHandler : unsigned char {
    Commands,   // ViewCommands::Run
    Window,     // the caption buttons: close, minimise, restore, maximise
    Navigation, // page turning (PageNavigation)
    Library,    // the library pane's buttons (LibraryCommands)
    Picker,     // the shape and comic-balloon picker
    Order,      // the order service (OrderCommands)
    FullScreen, // full-screen editing and its way back
    Document,   // the album file, its information and type, the view's fit
    Account,    // the service account and the advice mail
};

// How a skinned button looks; None for a command without a button.
enum class Skin : unsigned char {
    None,
    Caption,    // a picture on the top band, at the right
    Top,        // a picture button on the top band
    Bottom,     // a captioned picture button on the bottom band
    Text,       // a rounded text button
    Navigation, // the page-turning pictures over the canvas
    ListTool,   // the list pane's tools, in the interface colour
    Return,     // the way back from full-screen editing
};

struct ViewRow {
    int id;
    const char* name;
    ViewHandler handler;
    Skin skin = Skin::None;
    const char* caption = ""; // UTF-8
    const char* tooltip = ""; // UTF-8
    int picture = 0;
    int split = 0; // width of a split button's arrow part, 0 for a plain button
    int band = 0;  // height of the caption band under the picture
    // Its place in the skinned style: x from the left (from the right edge
    // when fromRight), y likewise, and its size; all 0 when another rule
    // places it.
    int x = 0, fromRight = 0, y = 0, fromBottom = 0, width = 0, height = 0;
};

// In creation order of the skinned buttons, then the commands without one.
const std::vector<ViewRow>& ViewRows();
const ViewRow* FindViewRow(int id);
// The ids one of the view's handlers runs, in table order.
std::vector<int> ViewIds(ViewHandler handler);

// The visual looks form one range; 205 to 214 have no row of their own.
[[nodiscard]] constexpr bool IsLook(int id)
{
    return id >= ID_VIEW_APPLOOK_FIRST && id <= ID_VIEW_APPLOOK_WINDOWS_7;
}

} // namespace commands
