#pragma once

#include "ViewerBook.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QMenu;
class QTimer;
class ViewerAlbum;

// The viewer's window: the album as a book over a tiled background, with
// the page turn, automatic turning and the context menu.
class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    // Context menu ids (the page items are 2001 to 2220).
    enum Command {
        CmdPrevious = 1,
        CmdNext,
        CmdSinglePage,
        CmdAuto3,
        CmdAuto5,
        CmdAuto7,
        CmdFast,
        CmdMedium,
        CmdSlow,
        CmdBackground1,
        CmdBackground2,
        CmdBackground3,
        CmdFullScreen,
        CmdExit,
    };
    static constexpr int kTurnInterval = 5;
    static constexpr int kFirstAutoInterval = 5000;

    explicit ViewerWindow(ViewerAlbum& album, QWidget* parent = nullptr);

    const ViewerBook& Book() const { return m_book; }
    [[nodiscard]] bool Turning() const { return !m_turnScreen.isNull(); }
    int TurnStep() const { return m_turnStep; }
    int AutoInterval() const; // 0 when automatic turning is off
    int BackgroundIndex() const { return m_background; }

    // The context menu as it is when opened (tests look into it).
    QMenu* BuildContextMenu();
    void Run(int command);

    // The picture the window shows (without a running turn).
    QImage Composed();

signals:
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void changePage(const std::function<void()>& move);
    void startTurn(const QImage& before);
    void stepTurn();
    void onAutoTick();
    void setAuto(int interval);
    void prepareBackground();
    void prefetchNext();
    ViewerBook::Layout layout() const;
    QImage pictureFor(const ViewerBook::Placed& p);
    QRect spreadRect(const ViewerBook::Layout& l) const;

    ViewerAlbum& m_album;
    ViewerBook m_book;
    QImage m_backgroundCanvas;
    int m_background = 2; // "back2" at the start
    int m_turnStep = 15;
    QTimer* m_autoTimer = nullptr;
    QTimer* m_turnTimer = nullptr;
    QImage m_turnScreen; // the frame shown while a turn runs
    QImage m_turnTarget; // the window as it shows once the turn ends
    QImage m_turnSource; // its spread, the leaf's picture
    QImage m_screen;     // the composed window of the current pictures
    int m_screenIndex = -1;
    bool m_screenSingle = false;
    QRect m_turnRect;
    int m_turnProgress = 0;
    int m_turnDirection = ViewerBook::kForward;
    bool m_painted = false;
};
