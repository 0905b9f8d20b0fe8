#pragma once

#include "library/PageCountOptions.h"

#include <QPoint>
#include <QString>

#include <vector>

class CanvasController;
class CFolvexDoc;
struct MenuItem;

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
    // The canvas is placed again for its zoom.
    virtual void RefreshCanvas() = 0;
    // WM_SIZE with the client size, then an immediate repaint.
    virtual void Relayout() = 0;
    // The view's page label and buttons for the slot (after a page change).
    virtual void ShowPage(int slot) = 0;
    // Message 1235 (0, 1): the thumbnail pane follows the page's content.
    virtual void ListRefresh() = 0;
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

    // The allowed page counts of the album's type (read again unless
    // onlyNewType and the type is the one read last), and applying one.
    const std::vector<int>& LoadPageCountOptions(bool onlyNewType = false);
    void ApplyPageCount(int index);
    const std::vector<int>& PageCounts() const { return m_pageCounts; }
    void SetPageCountOptions(PageCountOptions options);

private:
    ViewCommandHost& m_host;
    PageCountOptions m_options;
    std::vector<int> m_pageCounts;
    std::string m_loadedType;
    bool m_loaded = false;
};
