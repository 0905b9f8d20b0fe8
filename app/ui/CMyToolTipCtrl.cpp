/*
 * Sets tooltips on controls, skipping null ones, and paints a panel background.
 */
#include "app/ui/CMyToolTipCtrl.h"

#include <QPainter>
#include <QWidget>

void CMyToolTipCtrl::AddControlToolTip(QWidget* control, const QString& text)
{
    if (control)
        control->setToolTip(text);
}

void CMyToolTipCtrl::PaintLightPanel(QWidget* dialog)
{
    QPainter p(dialog);
    p.setPen(QColor(100, 100, 100));
    p.setBrush(QColor(250, 250, 250));
    // One pixel less each way, or the right and bottom outline would fall outside.
    p.drawRect(dialog->rect().adjusted(0, 0, -1, -1));
}
