/*
 * Paints a panel background, leaving its pen and brush set on the caller's painter.
 */
#include "platform/ui/LightPanel.h"

#include <QPainter>

void PaintLightPanel(QPainter& p, const QRect& area)
{
    p.setPen(QColor(100, 100, 100));
    p.setBrush(QColor(250, 250, 250));
    // Qt draws the outline one pixel past the rectangle's size, hence the shrinking.
    p.drawRect(area.adjusted(0, 0, -1, -1));
}
