#pragma once

#include "app/PageFold.h"

#include <QDialog>
#include <QImage>
#include <QPoint>

#include <array>
#include <functional>
#include <vector>

class CBmpButtonST;
class QTimer;

// The full-screen album preview: one page slot at a time, fitted on black,
// turned with a fold animation; five picture buttons (first, previous,
// next, last, close) show when the mouse moves and hide after 7 seconds.
// Slot pictures come from the source (the main view's page render) at the
// window's size, once per slot.
class CAlbumPrev : public QDialog {
    Q_OBJECT
public:
    using PictureSource = std::function<QImage(int slot, QSize size)>;
    enum PageTurnDirection { Backward = 1, Forward = 2 };

    // current: the slot shown first; last: the last slot.
    CAlbumPrev(PictureSource source, int current, int last, QWidget* parent = nullptr);
    ~CAlbumPrev() override;

    // The last slot of an album (page count − 1 for single pages, else the
    // spreads, cover and back).
    static int LastSlot(int pageCount, bool singlePages);

    // The preview's own buttons and commands.
    enum Command : int {
        PREVIEW_PREVIOUS = 143,
        PREVIEW_NEXT = 144,
        PREVIEW_FIRST = 145,
        PREVIEW_LAST = 146,
        PREVIEW_CLOSE = 147
    };
    void OnCommand(int id);
    void BeginTurn(PageTurnDirection direction);
    // One frame of a running turn (timer 1); false when no turn runs.
    bool StepTurn();
    void ShowButtons();
    void HideButtons();

    int Current() const { return m_current; }
    int Last() const { return m_last; }
    int Fold() const { return m_fold; }
    [[nodiscard]] bool Turning() const { return !m_turnPicture.isNull(); }
    [[nodiscard]] bool ButtonsShown() const { return m_buttonsShown != 0; }
    CBmpButtonST* Button(int id) const;
    // What the window shows now.
    const QImage& Screen() const { return m_screen; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const QImage& picture(int slot);
    // A black picture of the size at the screen's pixel density.
    QImage screenPicture(QSize size) const;
    QRect fitted(QSize picture) const;
    void layoutButtons();
    void drawFrame(const FoldFrame& frame);

    PictureSource m_source;
    std::vector<QImage> m_pictures;
    std::vector<QSize> m_pictureRequests; // the size each picture was asked for, in device pixels
    QRect m_client;
    int m_current = 0;
    int m_last = 0;
    int m_layoutButtons = 1;
    int m_buttonsShown = 0;
    int m_showOnMove = 1;
    PageTurnDirection m_direction = Forward;
    QImage m_turnPicture;
    int m_fold = 0;
    int m_halfWidth = 0;
    int m_height = 0;
    QRect m_leftHalf, m_rightHalf;
    std::array<QRect, 4> m_margins; // top, bottom, left, right
    // What the window shows: a normal paint draws the slot into it, a turn
    // frame composes onto what the earlier frames left.
    QImage m_screen;
    bool m_frameComposed = false;
    std::array<CBmpButtonST*, 5> m_buttons{};
    QTimer* m_turnTimer = nullptr;
    QTimer* m_hideTimer = nullptr;
    QTimer* m_moveTimer = nullptr;
};
