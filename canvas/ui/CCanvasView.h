#pragma once

#include "canvas/CanvasController.h"
#include "canvas/CanvasDropTarget.h"

#include <QAbstractScrollArea>

#include <memory>

class CanvasClock;
class CanvasHost;

// The page canvas window: a scroll area that shows the client area its
// CanvasController composes and turns Qt's events into the controller's
// calls. All page logic lives in the controller.
//
// For the main view that hosts it:
// - Construct it with the main view's CanvasHost (the canvas's messages
//   1124, 1125, 1130, 1131, 1235 and the view commands) as a child of the
//   main view; Controller() gives the canvas itself (its members, undo and
//   redo, RenderPage, RenderPageBitmap, the hit tests).
// - Page exchange: Controller().StorePageInto(album, slot) takes the page
//   and its undo ring out into the album's slot; ShowAlbumPage(album, slot)
//   puts another slot's page in, places the window in the main view's
//   canvas area (CEnvParam::m_canvasArea) and paints it.
// - Zoom: SetZoom(1 .. 6) (1 the whole view, 2 .. 5 the fixed factors, 6 the
//   custom factor); the window moves and scrolls itself.
// Workers never use the window: they make a CanvasController of their own.
class CCanvasView : public QAbstractScrollArea, public CanvasWindow {
public:
    explicit CCanvasView(CanvasHost* host, QWidget* parent = nullptr, CanvasClock* clock = nullptr);
    ~CCanvasView() override;

    CanvasController& Controller() { return *m_controller; }
    void ShowAlbumPage(const CAlbumData& album, int slot);
    void SetZoom(int index) { m_controller->SetZoom(index); }

    // CanvasWindow
    void Invalidate() override;
    void ScrollStateChanged() override;
    void MoveWindow(const IntRect& rect) override;
    void SetWaitCursor(bool on) override;
    int DragCharactersOut(const QString& path) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The right click's menu, built from the controller's menu data.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Typing: keys and the text that input methods commit. While a text is
    // typed into, its keys are not the frame's shortcuts.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool focusNextPrevChild(bool next) override;
    // Drops: library items, files from a file manager, characters.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static int characterCommand(const QKeyEvent& key);
    // Answers a drag event with the effect (0 refuses it).
    static void answerDrag(QDropEvent* event, int effect);

    std::unique_ptr<CanvasController> m_controller;
    CanvasDropTarget m_dropTarget{*m_controller};
    CanvasDropData m_dragData; // what the running drag carries
    bool m_updatingBars = false;
    bool m_takesInputMethod = false; // what input methods were last told
};
