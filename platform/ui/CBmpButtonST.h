#pragma once

#include "platform/ui/CButtonST.h"

// The program's picture button: an optionally rounded background, and while
// hovered or pressed a light-yellow rounded face with an optional split line
// marking the part that opens the button's menu.
class CBmpButtonST : public CButtonST {
    Q_OBJECT
public:
    explicit CBmpButtonST(QWidget* parent = nullptr);

    int m_roundedBack = 0;
    int m_bottomInset = 0; // the face stops this far above the bottom edge

protected:
    void DrawBackground(QPainter& p, const QRect& r) override;
    void DrawBorder(QPainter& p, const QRect& r) override;
};
