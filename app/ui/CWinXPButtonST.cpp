/*
 * Paints the button face in layers: the outer colour, the outlined plate, then four frame lines
 * while the mouse is over an unpressed button.
 */
#include "app/ui/CWinXPButtonST.h"

#include <QPainter>

CWinXPButtonST::CWinXPButtonST(QWidget* parent) : CButtonST(parent) {}

void CWinXPButtonST::DrawBackground(QPainter& p, const QRect& r)
{
    p.fillRect(r, m_bgOut);
    p.save();
    p.setPen(Qt::black);
    p.setBrush(QColor(243, 242, 255));
    const QRectF face = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_roundedBack) {
        p.setRenderHint(QPainter::Antialiasing);
        p.drawRoundedRect(face, 4, 4);
        // Switched off again so that the frame lines below stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        p.drawRect(face);
    }
    if (m_hover && !Pressed()) {
        // right and bottom lie one past the last pixel, unlike QRect::right(). For a button 80
        // wide at 0, the side lines run at x = 2 and x = 77.
        const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
        p.setPen(QPen(QColor(250, 196, 88), 3));
        p.drawLine(left + 2, bottom - 4, left + 2, top + 4);
        p.setPen(QPen(QColor(251, 202, 106), 3));
        p.drawLine(right - 3, bottom - 3, right - 3, top + 3);
        p.setPen(QPen(QColor(252, 210, 121), 2));
        p.drawLine(left + 3, top + 2, right - 3, top + 2);
        p.setPen(QPen(QColor(229, 151, 0), 2));
        p.drawLine(left + 3, bottom - 2, right - 3, bottom - 2);
    }
    p.restore();
}
