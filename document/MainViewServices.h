#pragma once

class CanvasServices;

// Messages between the canvas, the format controls and the main view; posted
// messages become queued calls of MainViewServices.
enum ViewMessage : int {
    MSG_UNDO_STATE = 1125,
    MSG_APPLY_CURRENT_STYLE = 1129,
    MSG_UPDATE_FORMAT_TOOLBAR = 1130,
    MSG_INIT_PAGES = 1131,
    MSG_EDIT_SELECTED = 1132,
    MSG_FILL_EFFECTS = 1133,
    MSG_AFTER_DROP = 1235,
    MSG_COLOR_MENU_CLOSED = 1265,
    MSG_PAGE_BACKGROUND_CHANGED = 1266,
};

// Second word of MSG_APPLY_CURRENT_STYLE for an art font: follow a path, or
// start typing in it, instead of applying the style.
constexpr int kApplyFollowPath = 14;
constexpr int kApplyStartTyping = 3000;
// A flag of the second word: the element's inverted clip ends in the same
// undo step as the new outline.
constexpr int kApplyEndsInvertedClip = 0x10000;

// What the document model and the format controls use of the main view. The
// main view implements it and sets CEnvParam::m_pMainViewServices when it is
// created. Calls made from a worker thread are carried to the GUI thread by
// the implementation.
class MainViewServices {
public:
    virtual ~MainViewServices() = default;

    // The canvas child of the main view; null before it exists.
    virtual CanvasServices* Canvas() = 0;

    // Message 1129, posted: the selected element takes the marked attributes
    // of the environment's current style (shapeId non-zero also gives it the
    // environment's art-shape id), or for an art font follows a path or
    // starts typing (kApplyFollowPath, kApplyStartTyping).
    virtual void PostApplyCurrentStyle(int shapeId, int mode) = 0;
    // Message 1129, sent: the element is formatted before the call returns
    // (a format dialog's OK and Cancel).
    virtual void SendApplyCurrentStyle(int shapeId, int mode) = 0;
    // Message 1130: the format toolbar's mode from the selection (0 nothing,
    // 1 photo, 2 art font, 3 shape).
    virtual void UpdateFormatToolbar(int selectionKind) = 0;
    // Message 1133, sent: runs the fill effects dialog on the current style;
    // Cancel restores the style and clears the style-changed marker.
    virtual void RunFillEffects() = 0;
    // Message 1265: a colour menu closed with the chosen colour.
    virtual void ColorMenuClosed(int target, unsigned colorRef) = 0;
    // Message 1266: the page background colour changed.
    virtual void PageBackgroundChanged() = 0;
    // Message 1244 with 6, posted: the page-template list shows the
    // templates of CEnvParam::m_pickedTemplate (an album was made from it).
    virtual void PostTemplatesOfSample() = 0;

    // Ends in-place editing and puts the canvas's page and undo ring back
    // into the document's current slot.
    virtual void StoreCanvasPage() = 0;
};
