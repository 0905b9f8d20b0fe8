#pragma once

#include "library/PageCountOptions.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class CanvasController;
class CFolvexDoc;
struct Menu;
struct ViewMenuState;

// What the main view's command handlers need of the windows around them.
// The main view implements it; tests record the calls.
class ViewCommandHost {
public:
    virtual ~ViewCommandHost() = default;
    virtual CanvasController* Controller() const = 0;
    virtual CFolvexDoc* Document() const = 0;
    // WM_COMMAND to the canvas, the thumbnail pane, the view itself.
    virtual void CanvasCommand(int id) = 0;
    virtual void PaneCommand(int id) = 0;
    virtual void ViewCommand(int id) = 0;
    virtual void SetPaneSelectedItem(int slot) = 0;
    // The canvas is placed again for its zoom, its content rescaled to a page
    // rectangle of another size.
    virtual void RefreshCanvas() = 0;
    // WM_SIZE with the client size, then an immediate repaint.
    virtual void Relayout() = 0;
    // The view's page label and buttons for the slot (after a page change).
    virtual void ShowPage(int slot) = 0;
    // Message 1235 (0, 1): the thumbnail pane follows the page's content.
    virtual void ListRefresh() = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // Where the last click on a split button fell: 1 its main part, 2 the
    // arrow part (1 for a command that came without a click).
    virtual int ButtonZone(int id) const = 0;
    // Shows a menu at a point of the view's client area; the chosen id, 0
    // when it was dismissed.
    virtual int ShowMenu(const Menu& menu, QPoint at) = 0;
    // The 3-D effect dialog on the selected element, as the frame's custom
    // 3-D command runs it (one undo step on OK, none on Cancel).
    virtual void RunSolidEffectDialog() = 0;
    [[nodiscard]] virtual bool ClipboardHas(const QString& format) const = 0;
    // Dialogs and outside pages.
    virtual void RunPreview() = 0;
    [[nodiscard]] virtual bool RunSettings() = 0;
    virtual void RunAbout() = 0;
    // Command 227: the user template manager, modal; the list is filled
    // again afterwards (templates may be gone).
    virtual void RunTemplateManager() = 0;
    virtual void OpenHomePage() = 0;
    // The HTML pane over the editing area: a local page, or closed again;
    // false when there is no HTML pane.
    [[nodiscard]] virtual bool ShowHtmlPage(const QString& path) = 0;
    virtual void CloseHtmlPage() = 0;
    // The page colour popup at a place of the client area; false when
    // there is none to show.
    [[nodiscard]] virtual bool ShowColourPopup(QRect place) = 0;
    // The thumbnail pane's list kind (5 album pages) and a rebuild of its
    // thumbnail cache.
    virtual int ListKind() const = 0;
    virtual void SetListKind(int kind) = 0;
    virtual void RebuildList() = 0;
    // The album page list filled again (one item per slot, the current one selected).
    virtual void FillAlbumPageList() = 0;
};

// The main view's commands that are neither document commands nor page
// navigation, as plain operations on the canvas, the environment and the
// album, so that tests drive them without a window.
class ViewCommands {
public:
    explicit ViewCommands(ViewCommandHost& host) : m_host(host) {}

    // Message 1129: the selected element takes the current style (shapeId:
    // the attribute code); for an art font mode 14 starts a text path and
    // 3000 typing instead. One undo step unless a format dialog took it.
    void ApplyFormat(int shapeId, int mode);
    // Undo (110) and redo (111).
    void UndoRedo(bool redo);
    // Every command id Run handles, and running one; false for other ids.
    static const std::vector<int>& Ids();
    bool Run(int id);
    // Message 1267: a shape or balloon chosen in the picker.
    void ShapePicked(int id);
    // What the menus show now.
    ViewMenuState MenuState() const;
    void ShowPageColourPopup();

    // The allowed page counts of the album's type (read again unless
    // onlyNewType and the type is the one read last), and applying one.
    const std::vector<int>& LoadPageCountOptions(bool onlyNewType = false);
    void ApplyPageCount(int index);
    const std::vector<int>& PageCounts() const { return m_pageCounts; }
    void SetPageCountOptions(PageCountOptions options);

private:
    void pageCountMenu();
    void editButton();
    void viewButton();
    void pageButton();
    void pageMenuResult(int id);
    void arrangeButton();
    void threeDButton();
    void helpButton();
    void listSizeMenu();
    // A routed menu: the chosen item goes to the view as a command.
    void routeMenu(const Menu& menu, QPoint at);
    void toolMode(int mode);

    ViewCommandHost& m_host;
    PageCountOptions m_options;
    std::vector<int> m_pageCounts;
    std::string m_loadedType;
    bool m_loaded = false;
};
