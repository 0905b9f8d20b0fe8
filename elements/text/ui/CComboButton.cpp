/*
 * Draws a drop button in two parts, a sample of a style on the left and an arrow on the right.
 * ComboSample::For decides from the kind, style and focus what the sample is, and paintEvent draws
 * that as a line, a filled box or a label. The button keeps its own copy of the style, so a later
 * change to the source shows only after SetComboButtonSample is called again.
 */
#include "elements/text/ui/CComboButton.h"

#include "elements/text/ComboSample.h"

#include <QPainter>
#include <QPainterPath>

CComboButton::CComboButton(QWidget* parent) : QAbstractButton(parent)
{
    QFont f(QStringLiteral("仿宋体"));
    f.setPixelSize(12);
    setFont(f);
    setFocusPolicy(Qt::StrongFocus);
}

QRect CComboButton::SampleRect() const
{
    // For a button of 120 by 22, R spans x 2 to 117 and y 2 to 19. Taking 15 off the right for the
    // arrow and insetting by 2 leaves x 4 to 100 and y 4 to 17.
    const QRect R = rect().adjusted(2, 2, -2, -2);
    const QRect S(QPoint(R.left(), R.top()), QPoint(R.right() - 15, R.top() + 17));
    return S.adjusted(2, 2, -2, -2);
}

void CComboButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool focused = hasFocus();
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(127, 157, 185));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect R = rect().adjusted(2, 2, -2, -2);

    // The drop arrow, darker while pressed or focused.
    const QRect arrow(R.right() - 13, R.top(), 14, 18);
    p.fillRect(arrow, (focused || isDown()) ? QColor(255, 208, 140) : QColor(230, 236, 245));
    QPainterPath triangle;
    const QPointF c = QRectF(arrow).center();
    triangle.moveTo(c.x() - 4, c.y() - 2);
    triangle.lineTo(c.x() + 4, c.y() - 2);
    triangle.lineTo(c.x(), c.y() + 2);
    triangle.closeSubpath();
    // Smoothing is on for the slanted triangle alone; the straight one-pixel lines stay sharp
    // without it.
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(triangle, Qt::black);
    p.setRenderHint(QPainter::Antialiasing, false);

    // The sample area before its inset, as in SampleRect; the focus colour fills it and shows as a
    // border round the sample.
    const QRect S(QPoint(R.left(), R.top()), QPoint(R.right() - 15, R.top() + 17));
    if (focused)
        p.fillRect(S, QColor(49, 106, 197));
    const QRect sample = SampleRect();
    const ComboSample s = ComboSample::For(m_sampleKind, m_sampleStyle, QRectF(sample), focused);
    // Line comes first, then fill, and the white label background is used when neither applies.
    if (s.line) {
        QPen pen(s.lineColour, 3);
        CFontstyle::ApplyLineDash(pen, s.lineDash);
        p.setPen(pen);
        const int y = sample.top() + sample.height() / 2;
        p.drawLine(sample.left() + 2, y, sample.right() - 2, y);
    } else if (s.fill) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(*s.fill);
        p.drawRect(sample.adjusted(0, 0, -1, -1));
    } else if (s.showLabel) {
        p.fillRect(sample, Qt::white);
        if (focused) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(sample.adjusted(0, 0, -1, -1));
        }
    }
    // Tested apart from the chain above, so a label can also be written over a line or fill; an
    // empty label draws nothing.
    if (s.showLabel && !m_label.isEmpty()) {
        p.setFont(font());
        p.setPen(isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(isDown() ? S.translated(1, 1) : S, Qt::AlignCenter, m_label);
    }
}

void SetComboButtonSample(int kind, const QString& label, const CFontstyle& style, CComboButton* button)
{
    if (!button)
        return;
    button->m_sampleKind = kind;
    button->m_sampleStyle.CopyFrom(style);
    button->m_label = label;
    button->repaint();
    // Takes the focus from whatever control had it, so the last button set in a series ends up
    // focused.
    button->setFocus();
}
