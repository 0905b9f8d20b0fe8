#pragma once

#include "app/CommandRouter.h"
#include "app/RibbonTabSwitcher.h"

#include <QMainWindow>

#include <functional>
#include <vector>
#include <memory>

class CalendarSetupRunner;
class CFolvexView;
class CommandActions;
class FrameCommands;
class MainFrameCommandHost;
class QLabel;
class QMenu;
class QSlider;
class RibbonBar;

// The album designer's one top-level window, in one of two interface
// styles fixed at creation: 1 the ribbon with its status bar, 0 the skinned
// frame (frameless, drawn by the main view). It routes every command
// (CommandRouter), keeps the command states from the update rules, and
// keeps the ribbon's galleries, combos and status panes in step.
class CMainFrame : public QMainWindow, public CommandTargets {
    Q_OBJECT
public:
    explicit CMainFrame(int interfaceStyle, QWidget* parent = nullptr);
    ~CMainFrame() override;

    int InterfaceStyle() const { return m_interfaceStyle; }
    [[nodiscard]] bool RibbonStyle() const { return m_interfaceStyle == 1; }
    void SetView(CFolvexView* view);
    CFolvexView* View() const { return m_view; }
    RibbonBar* Ribbon() const { return m_ribbon; }
    CommandActions& Actions() { return *m_actions; }
    // The application's handlers of the framework's new, open and save.
    void SetApplicationCommandHandler(std::function<void(int)> handler) { m_appCommand = std::move(handler); }
    // The handler of one of the frame's own commands (galleries, colours,
    // text switches, calendar settings, undo and redo, file operations);
    // an empty one removes it.
    void SetFrameCommandHandler(int id, std::function<void(int paletteIndex)> handler);

    // The calendar setup dialog on the selected calendar (command 35236).
    void RunCalendarSetup();

    // Routes a command as the ribbon, an accelerator or another window sends it.
    bool OnCommand(int id, int paletteIndex = -1);
    // Every action's state from the update rules, now.
    void UpdateCommandStates();
    // The caption: the album's title, marked while it has unsaved changes.
    void UpdateTitle();
    // The same once the events at hand are handled (many changes, one update).
    void ScheduleCommandUpdate();

    // Operations other windows call; each does nothing in the skinned style,
    // and the ones marked album also nothing while no album is open.
    void SetStatusPaneText(int paneId, const QString& text);        // album
    void ShowSizeInStatusBar(float width, float height, bool show); // album
    void ShowHintInStatusBar(const QString& text);                  // album
    void ShowZoomLevel(int zoomIndex) override;                     // album
    void FillPageCountCombo(const QString& currentCount);           // album
    void SyncFontCombos();
    void BuildColorGallery(int moreColoursId, int fillEffectsId, int galleryId);
    void AutoSwitchRibbonTab() override;
    void ApplyVisualLook(int lookId) override;
    // Message 1265: relayed to the main view.
    void RelayPopupClosed(int wParam, int lParam);

    // What the last command reached: how many targets took it, and the ids
    // that a target answered as not its own.
    struct Delivery {
        int answered = 0;
        std::vector<int> refused;
    };
    const Delivery& LastDelivery() const { return m_delivery; }

    QString StatusPaneText(int paneId) const;
    int ZoomSliderPosition() const;
    // The status bar's menu of its panes (ribbon style).
    QMenu* StatusBarMenu() const { return m_statusMenu; }
    int Look() const { return m_look; }

    // CommandTargets
    bool HasMainView() const override;
    bool HasCanvas() const override;
    int SelectionCount() const override;
    int ToolMode() const override;
    int CanvasZoomIndex() const override;
    int DocumentCurrentSlot() const override;
    void SendToView(int id) override;
    void SendToCanvas(int id) override;
    void SendToPane(int id) override;
    void SendToToolbar(int id) override;
    void ActivateMainView() override;
    void SetPaneCurrentPage(int slot) override;
    void SetToolbarMode(int mode) override;
    void SetToolMode(int mode) override;
    void SetAddToSelection(int flag) override;
    void ToggleSinglePageArrangement() override;
    void SetShapeId(int shapeId) override;
    void ClearGallerySelection(int galleryId) override;
    void CanvasSaveBitmapAs() override;
    void CanvasRotate90() override;
    void CanvasSetElementAngle(double angle, bool relative) override;
    void CanvasFlipHorizontal() override;
    void CanvasFlipVertical() override;
    void CanvasSetZoom(int zoomIndex) override;
    void CanvasEditBackground(int side) override;
    void CanvasExtendCartoon(int shapeId) override;
    void CanvasFontMorph() override;
    void CanvasMouseWheel(int delta) override;
    void ToggleRibbonMinimised() override;
    void ZoomSliderMoved() override;
    void RunContactDialog() override;
    void FrameworkCommand(int id) override;
    void FrameCommand(int id, int paletteIndex) override;
    [[nodiscard]] bool IsPainted() const { return m_painted; }

signals:
    // The first paint of the frame (start-up timing).
    void firstPainted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createRibbon();
    void createStatusBar();
    void createAccelerators();
    // Fills a ribbon gallery or combo as the ribbon builds it.
    void setupElement(int id);
    void applyFrameStates();
    [[nodiscard]] bool albumOpen() const;
    void updateTogglePaneTip();
    void deliver(bool answered, int id);

    int m_interfaceStyle = 1;
    int m_look = 219;
    CFolvexView* m_view = nullptr;
    CommandActions* m_actions = nullptr;
    RibbonBar* m_ribbon = nullptr;
    CommandRouter m_router;
    RibbonTabSwitcher m_tabSwitcher;
    QHash<int, QLabel*> m_panes;
    QSlider* m_zoomSlider = nullptr;
    QMenu* m_statusMenu = nullptr;
    std::function<void(int)> m_appCommand;
    QHash<int, std::function<void(int)>> m_frameHandlers;
    bool m_painted = false;
    bool m_updateScheduled = false;
    Delivery m_delivery;
    std::unique_ptr<MainFrameCommandHost> m_commandHost;
    std::unique_ptr<FrameCommands> m_frameCommands;
    std::unique_ptr<CalendarSetupRunner> m_calendarSetup;
};
