/*
 * Restyles the two back layers that DrawItem of the base class paints under picture and caption:
 * an optionally rounded state colour, then a yellow face with a split line.
 */
#include "platform/ui/CBmpButtonST.h"

#include <QPainter>

CBmpButtonST::CBmpButtonST(QWidget* parent) : CButtonST(parent)
{
    m_splitWidth = 0;
}

void CBmpButtonST::DrawBackground(QPainter& p, const QRect& r)
{
    const QColor colour = (m_hover || Pressed()) ? m_bgIn : hasFocus() ? m_bgFocus : m_bgOut;
    if (!m_roundedBack) {
        p.fillRect(r, colour);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.restore();
}

void CBmpButtonST::DrawBorder(QPainter& p, const QRect& r)
{
    const QColor grey(150, 150, 150);
    const QRect face(r.left(), r.top(), r.width(), r.height() - m_bottomInset);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(grey);
    p.setBrush(QColor(255, 237, 178));
    p.drawRoundedRect(QRectF(face).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    if (m_splitWidth != 0) {
        // The same boundary that HoverZone tests: with a width of 60 and a split of 14 the line
        // stands at x 46, where zone 2 begins.
        const int x = r.left() + r.width() - m_splitWidth;
        // Smoothing goes off so that the line stays one sharp pixel wide.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawLine(x, face.top(), x, face.bottom());
    }
    p.restore();
}
