/*
 * Paints m_text as one left-aligned, vertically centred line; assigning the text alone triggers no
 * repaint.
 */
#include "app/ui/CPageInfo.h"

#include <QPainter>

void CPageInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont font(QStringLiteral("仿宋体"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(QColor(0, 0, 200));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}
