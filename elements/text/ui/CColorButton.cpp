/*
 * Paints one menu entry from the flags its owner has set, and tracks the pointer to choose the
 * background. Painting goes in layers: background by state, then swatch, line sample or colour
 * square, then the text on top. The flags are plain fields read at paint time, so changing one on
 * a visible button needs an update call.
 */
#include "elements/text/ui/CColorButton.h"

#include "document/CFontstyle.h"

#include <QPainter>

namespace {

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace

CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent)
{
    QFont f(QStringLiteral("仿宋体"));
    f.setPixelSize(12);
    setFont(f);
    setAttribute(Qt::WA_Hover);
    // A click on an entry leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void CColorButton::enterEvent(QEnterEvent* event)
{
    m_hovering = 1;
    update();
    QAbstractButton::enterEvent(event);
}

void CColorButton::leaveEvent(QEvent* event)
{
    m_hovering = 0;
    update();
    QAbstractButton::leaveEvent(event);
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect R = rect();
    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    const QPen navy(rgb(0, 0, 128), 1);
    auto box = [&](const QColor& fill, const QPen& pen) {
        p.setPen(pen);
        p.setBrush(fill);
        // A one-pixel outline extends one pixel beyond the rectangle's width and height, so the
        // box is shrunk to stay inside the button.
        p.drawRect(R.adjusted(0, 0, -1, -1));
    };
    // The first match wins, so the order matters: pressed under the pointer, then hovered, then
    // pressed with the pointer dragged off, then toggled on. A disabled button gets none of the
    // hover or toggle colours and falls through to the plain background.
    if (m_hovering && pressed)
        box(rgb(254, 128, 62), navy);
    else if (m_hovering && !disabled)
        box(rgb(255, 238, 194), navy);
    else if (pressed)
        box(rgb(255, 192, 111), navy);
    else if (m_toggle && m_toggled && !disabled)
        box(rgb(255, 178, 92), navy);
    else
        p.fillRect(R, rgb(246, 246, 246));

    const QRect inner = R.adjusted(3, 3, -3, -3);
    const int midY = R.top() + R.height() / 2;
    const QColor frame = rgb(172, 168, 153);
    if (disabled) {
        p.setBrush(Qt::NoBrush);
        // Disabled, the swatch is an empty grey outline and its colour is not shown.
        if (m_swatch) {
            p.setPen(rgb(192, 192, 192));
            p.drawRect(inner.adjusted(0, 0, -1, -1));
        }
        if (m_lineSample) {
            QPen grey(rgb(192, 192, 192), 3);
            CFontstyle::ApplyLineDash(grey, m_dashStyle);
            p.setPen(grey);
            p.drawLine(R.left() + 8, midY, R.right() - 8, midY);
        }
    } else {
        if (m_swatch) {
            p.setPen(QPen(frame, 1));
            p.setBrush(CFontstyle::ColorFromRef(m_swatchColor, 255));
            p.drawRect(inner.adjusted(0, 0, -1, -1));
        }
        if (m_lineSample) {
            QPen line(Qt::black, 3);
            CFontstyle::ApplyLineDash(line, m_dashStyle);
            p.setPen(line);
            p.drawLine(inner.left() + 5, midY, inner.right() - 5, midY);
        }
        if (m_colorAndText) {
            p.setPen(QPen(frame, 1));
            p.setBrush(CFontstyle::ColorFromRef(m_squareColor, 255));
            // The square's size follows the height, not the width: in an entry 20 high its corners
            // are (5, 4) and (16, 15).
            p.drawRect(QRect(QPoint(R.left() + 5, R.top() + 4), QPoint(R.left() + R.height() - 4, R.bottom() - 4)));
        }
    }

    const QString label = text().left(260);
    if (!label.isEmpty()) {
        p.setFont(font());
        p.setPen(disabled ? palette().color(QPalette::Disabled, QPalette::WindowText) : QColor(Qt::black));
        // The text moves one pixel right and down while pressed, and & marks the underlined
        // letter.
        p.drawText(pressed ? R.translated(1, 1) : R, Qt::AlignCenter | Qt::TextShowMnemonic, label);
    }
}
