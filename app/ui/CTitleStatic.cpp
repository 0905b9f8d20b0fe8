/*
 * Paints m_text centred on a rounded plate over a filled background, and reports a press of any
 * mouse button as clicked().
 */
#include "app/ui/CTitleStatic.h"

#include <QPainter>

void CTitleStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(156, 170, 193));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(150, 150, 150));
    p.setBrush(QColor(200, 200, 200));
    // The half-pixel inset keeps the one-pixel outline whole at the widget's edges.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QFont font(QStringLiteral("楷体_GB2312"));
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

void CTitleStatic::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    emit clicked();
}
