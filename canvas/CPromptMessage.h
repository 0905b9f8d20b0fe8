#pragma once

#include "imaging/ColorHelpers.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

class QPainter;

// The canvas's hint bubble: hidden, waiting to show (timer 2) or shown
// (until timer 3 hides it again).
class CPromptMessage {
public:
    enum State { Hidden = 1, Waiting = 2, Shown = 3 };
    // What SetPrompt asks of the caller's timers.
    enum Answer { NoChange = 4, StopWaiting = 5, StartWaiting = 6, RestartWaiting = 7 };

    CPromptMessage();
    virtual ~CPromptMessage() = default;

    // A hint for the element key at the anchor (client point); key -1 or an
    // empty text withdraws a hint that still waits.
    int SetPrompt(QPoint anchor, QPoint scroll, int key, const QString& text);
    // Draws the bubble (shown state only) in client coordinates.
    void Draw(QPainter& painter);
    // Hidden, its anchor cleared and its element -1.
    void Hide();

    int m_state = Hidden;
    QRect m_clientRect;
    QRectF m_textBox;
    QPoint m_anchor;
    QPoint m_scroll;
    QString m_text;
    int m_key = -1;
    QString m_faceName;
    int m_fontHeight = 10;
    int m_fontWeight = 400;
    COLORREF m_lineColor = 0;
    COLORREF m_fillColor = MakeColorRef(252, 255, 170);
    int m_direction = 1; // 1 horizontal, 2 vertical
};
