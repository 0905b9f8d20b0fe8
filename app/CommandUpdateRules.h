#pragma once

#include <QRectF>
#include <QSizeF>

#include <vector>

// Everything the update rules read, taken afresh at each update from the
// album, the main view, the canvas and the environment. The defaults are
// "no canvas, no selection": commands that need one stay disabled.
struct UpdateSnapshot {
    bool webMode = false; // the main view's HTML pane covers the editing area

    // Selection
    int selectionCount = 0;     // N: elements in the multiple selection
    int selectedKind = -1;      // K
    bool hasElement = false;    // E present (not deleted)
    bool liveSelection = false; // selected index valid, element present and editable
    bool elementHasMask = false;
    bool elementHasFrame = false;
    bool photoHasOutlineOrFill = false;
    bool elementHasShadow = false;
    bool elementOnTop = false;
    bool elementAtBottom = false;
    bool elementBehindBackground = false;
    bool selectionAllShapes = false; // every selected element is of kind 11 or 16
    int clipMode = 0;                // of the element, or of the calendar's selected cell
    bool elementHasOutline = false;  // the outline array is not empty

    // Text targets
    bool calendarCell = false;       // K = 17 and its selected cell exists
    bool balloonTextEditing = false; // K = 15 with a balloon text under in-place editing
    bool fitToOutline = false;
    bool glyphEditing = false;
    int textDirection = 0; // 2 vertical
    int uprightLetters = 0;
    int wrap = 0;

    // Photo inside its frame (for the photo zoom steps)
    QRectF photoVisiblePart;
    QSizeF photoFullSize;

    // Shapes, curves, balloons
    int shapeId = 0;
    int selectedNode = -1;
    int firstOutlineNodeCount = 0;
    bool shapeHasFirstOutline = false;
    bool shapeFilled = false;
    int toolMode = 0;
    int curvePoints = 0;
    int pathPoints = 0;
    int balloonIndex = -1; // selected balloon
    int balloonEditingState = 0;
    std::vector<int> balloonLeadTips; // lead-line tips per balloon
    bool balloonHasAdjustHandles = false;
    bool balloonAdjustSwitch = false;

    // Album and pages
    int pageCount = 0;    // P
    int currentSlot = -1; // S
    int slotCount = 0;
    bool singlePage = false;
    int basePageCount = 0;
    bool crossPagePermission = false;
    bool crossPageEditing = false;
    bool leftBackground = false;
    bool rightBackground = false;
    bool basePictureNamed = false;
    int templateSlotCount = 0;
    bool pageColourApplied = false;

    // Environment and view
    bool clipboardHasElements = false;
    bool clipboardHasPage = false;
    bool undoAvailable = false;
    bool redoAvailable = false;
    bool ruler = false;
    bool grid = false;
    int singlePageArrangement = 0;
    bool imageListVisible = true;
    int layoutMode = 0;
    int showPageButton = 1;
    int zoomIndex = 1;
    float customZoom = 5.0f;
    int look = 219;
    bool printPreview = false;

    // Calendar parameters
    int lunar = 0;
    int monthNameStyle = 0;
    int weeksPerRow = 1;
    int sixthWeek = 0;
};

struct CommandState {
    bool enabled = true;
    int check = -1;     // -1 not a check item, 0 clear, 1 checked
    bool radio = false; // the check is drawn as a radio mark
    bool operator==(const CommandState&) const = default;
};

// The frame's update handlers: enable and check state of a command id.
namespace CommandUpdateRules {

// A command without a row is disabled.
CommandState Evaluate(int id, const UpdateSnapshot& s);

// The one rule with a side effect: opening the lead-line delete menu first
// puts an out-of-range selected balloon back to 0, and while the balloon is
// edited (state 2) selects the valid balloon under the mouse. Returns the
// balloon index the rule then reads.
int BalloonForDeleteLeadLine(int selected, int balloonCount, int editingState, int underMouse);

} // namespace CommandUpdateRules
