#pragma once

#include <vector>

// Where the frame's commands go: the main view, its canvas, thumbnail pane
// and format toolbar, the canvas's operations, and the frame's own handlers.
// The frame implements it over the real windows; tests record the calls.
class CommandTargets {
public:
    virtual ~CommandTargets() = default;

    [[nodiscard]] virtual bool HasMainView() const = 0;
    [[nodiscard]] virtual bool HasCanvas() const = 0;
    // State the routing reads.
    virtual int SelectionCount() const = 0;
    virtual int ToolMode() const = 0;
    virtual int CanvasZoomIndex() const = 0;
    virtual int DocumentCurrentSlot() const = 0;

    // Commands sent on synchronously under the given id.
    virtual void SendToView(int id) = 0;
    virtual void SendToCanvas(int id) = 0;
    virtual void SendToPane(int id) = 0;
    virtual void SendToToolbar(int id) = 0;
    virtual void ActivateMainView() = 0;
    virtual void SetPaneCurrentPage(int slot) = 0;
    virtual void SetToolbarMode(int mode) = 0;
    virtual void SetToolMode(int mode) = 0;

    // Environment cells the routing writes.
    virtual void SetAddToSelection(int flag) = 0;
    virtual void ToggleSinglePageArrangement() = 0;
    virtual void SetShapeId(int shapeId) = 0;
    virtual void ClearGallerySelection(int galleryId) = 0;

    // Direct canvas operations.
    virtual void CanvasSaveBitmapAs() = 0;
    virtual void CanvasRotate90() = 0;
    virtual void CanvasSetElementAngle(double angle, bool relative) = 0;
    virtual void CanvasFlipHorizontal() = 0;
    virtual void CanvasFlipVertical() = 0;
    virtual void CanvasSetZoom(int zoomIndex) = 0;
    // side 1: the left (or whole) background, 2: the right one.
    virtual void CanvasEditBackground(int side) = 0;
    virtual void CanvasExtendCartoon(int shapeId) = 0;
    virtual void CanvasFontMorph() = 0;
    // A wheel step with the left button held (photo zoom inside its frame).
    virtual void CanvasMouseWheel(int delta) = 0;

    // The frame's and the framework's own handling.
    virtual void ShowZoomLevel(int zoomIndex) = 0;
    virtual void AutoSwitchRibbonTab() = 0;
    virtual void ApplyVisualLook(int lookId) = 0;
    virtual void ToggleRibbonMinimised() = 0;
    virtual void ZoomSliderMoved() = 0;
    virtual void RunContactDialog() = 0;
    virtual void FrameworkCommand(int id) = 0;
    // Handlers of the frame's own commands (galleries, colours, text
    // switches, calendar settings, undo and redo, file operations).
    virtual void FrameCommand(int id, int paletteIndex) = 0;
};

// The frame's command map: every id the frame handles and what happens to
// it. paletteIndex is the clicked gallery item, -1 for the gallery's main
// part or a call that is not a click on an item.
class CommandRouter {
public:
    explicit CommandRouter(CommandTargets& targets) : m_targets(targets) {}

    // false when the frame does not handle the id.
    bool Route(int id, int paletteIndex = -1);

    [[nodiscard]] static bool Handles(int id);
    // Every id of the command map, in table order.
    static const std::vector<int>& RoutedIds();

private:
    void toView(int id, bool activateFirst = false);
    void toCanvas(int id);
    void pageCommand(int id, bool showPagesFirst);
    void toolMode(int mode);

    CommandTargets& m_targets;
};
