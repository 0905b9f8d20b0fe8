#pragma once

#include "platform/ui/CButtonST.h"

// A caption button with a fixed lavender face and, while hovered, the
// orange frame of the dialog buttons; it draws no border of its own.
class CWinXPButtonST : public CButtonST {
    Q_OBJECT
public:
    explicit CWinXPButtonST(QWidget* parent = nullptr);

    int m_roundedBack = 0;

protected:
    void DrawBackground(QPainter& p, const QRect& r) override;
    void DrawBorder(QPainter&, const QRect&) override {}
};
