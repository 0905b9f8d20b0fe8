/*
 * Paints a fixed-size button as one centred picture, chosen afresh at each paint from the enabled,
 * hover and down states, over a backing that differs only for hover.
 */
#include "platform/ui/CIconMenuButton.h"

#include <QPainter>

CIconMenuButton::CIconMenuButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

int CIconMenuButton::ChosenPicture() const
{
    if (!isEnabled() && !m_disabledBitmap.isNull())
        return 1;
    // Hover is tested before the press, so a button pressed under the pointer shows the pressed
    // picture only when no hover picture is set. A state without its own picture falls through to
    // the later tests.
    if (m_hover && !m_hoverBitmap.isNull())
        return 2;
    if (isDown() && !m_pressedBitmap.isNull())
        return 3;
    if (!m_normalBitmap.isNull())
        return 4;
    return 0;
}

void CIconMenuButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QImage* picture = nullptr;
    switch (ChosenPicture()) {
    case 1:
        p.fillRect(r, QColor(250, 250, 250));
        picture = &m_disabledBitmap;
        break;
    case 2:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(192, 192, 192));
        p.setBrush(QColor(255, 237, 198));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
        picture = &m_hoverBitmap;
        break;
    case 3:
        p.fillRect(r, QColor(250, 250, 250));
        picture = &m_pressedBitmap;
        break;
    case 4:
        p.fillRect(r, QColor(250, 250, 250));
        picture = &m_normalBitmap;
        break;
    default:
        // With no picture to show, nothing is painted, not even the backing.
        return;
    }
    p.drawImage(QPoint((r.width() - picture->width()) / 2, (r.height() - picture->height()) / 2), *picture);
}

void CIconMenuButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hover = 1;
    update();
}

void CIconMenuButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hover = 0;
    update();
}
