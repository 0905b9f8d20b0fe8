/*
 * Paints the button's looks by hand and tracks the mouse over it. The enter and leave handlers set
 * m_hover and ask for a repaint; paintEvent then reads m_style, m_variant, m_hover and the
 * widget's own state to choose background, border and ink, and puts the caption on top. The public
 * fields have no setters, so code that changes one must call update() itself for the change to
 * show.
 */
#include "platform/ui/CXPButton.h"

#include "platform/DrawnPictureCache.h"

#include <QPainter>
#include <QPolygon>

namespace {

// Integer division fixes the step per row, and row 0 is already one step away from a. From 255 to
// 0 over 20 rows the step is 12, so row 0 gets 243 and row 19 gets 15, not quite 0. When a and b
// differ by less than h the step is 0 and the channel stays at a.
int channelStep(int a, int b, int h, int i)
{
    return a - (i + 1) * ((a - b) / h);
}

// A vertical tab: its fill and caption, one character per line, in device
// pixels. The caption is drawn over the fill as on the window, so that its
// edges blend the same way.
QImage verticalTab(const QString& text, bool bold, QColor fill, QColor ink, QSize size, qreal ratio)
{
    // The image has device pixels, but once its ratio is set the painter works in logical units,
    // so the font size and the text rectangle below need no scaling.
    QImage tab((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    tab.setDevicePixelRatio(ratio);
    tab.fill(fill);
    QPainter p(&tab);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(ink);
    // Splitting at the empty string gives single characters plus empty parts at both ends, which
    // are skipped; "AB" becomes "A", line break, "B".
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
               text.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
    return tab;
}

} // namespace

CXPButton::CXPButton(QWidget* parent) : QAbstractButton(parent)
{
    m_font = QFont(QStringLiteral("宋体"));
    m_font.setPixelSize(12);
    setAttribute(Qt::WA_Hover);
}

QColor CXPButton::GradientRow(QColor a, QColor b, int h, int i)
{
    // A height of 0 would divide by zero in channelStep.
    if (h <= 0)
        return a;
    return QColor(channelStep(a.red(), b.red(), h, i), channelStep(a.green(), b.green(), h, i),
                  channelStep(a.blue(), b.blue(), h, i));
}

void CXPButton::gradient(QPainter& p, const QRect& r, QColor top, QColor bottom)
{
    for (int i = 0; i < r.height(); ++i) {
        p.setPen(GradientRow(top, bottom, r.height(), i));
        p.drawLine(r.left(), r.top() + i, r.right(), r.top() + i);
    }
}

void CXPButton::frame(QPainter& p, QRect r, QColor light, QColor dark)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(0, 64, 128));
    p.drawRoundedRect(r.adjusted(0, 0, -1, -1), 1.5, 1.5);
    // From here on the bevel lies one pixel inside the outline. The dark lines come last, so the
    // two corners they share with the light ones end up dark.
    r.adjust(1, 1, -1, -1);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void CXPButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    QColor ink(255, 255, 255);
    // The order of these tests sets the priority: tabs ignore pressed, disabled and hover states,
    // and for a push button pressed beats disabled, which beats hover.
    if (m_style == 1) {
        // The tab's polygon cuts off its upper corners by 4 pixels; the face colour shows there.
        p.fillRect(r, m_faceColour);
        const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
        const QPolygon tab(
            {QPoint(l, t + 4), QPoint(l + 4, t), QPoint(rr - 4, t), QPoint(rr, t + 4), QPoint(rr, b), QPoint(l, b)});
        if (m_variant == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(59, 114, 148));
        } else {
            p.setPen(QColor(100, 100, 100));
            p.setBrush(QColor(183, 185, 194));
        }
        p.drawPolygon(tab);
    } else if (m_style == 2) {
        p.fillRect(r, m_faceColour);
        ink = QColor(0, 21, 110);
    } else if (isDown()) {
        gradient(p, r, QColor(0, 128, 255), Qt::white);
        frame(p, r, QColor(128, 128, 128), QColor(128, 128, 128));
        ink = QColor(0, 21, 110);
    } else if (!isEnabled()) {
        p.fillRect(r, QColor(200, 200, 200));
        frame(p, r, QColor(230, 230, 230), QColor(128, 128, 128));
        ink = Qt::black;
    } else if (m_hover) {
        gradient(p, r, QColor(255, 220, 180), QColor(255, 120, 80));
        // Inset by 2 pixels, so that the orange gradient beneath stays visible as a rim.
        gradient(p, r.adjusted(2, 2, -2, -2), Qt::white, QColor(0, 128, 255));
        p.setPen(QColor(0, 64, 128));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-1, -1, 0, 0), 1.5, 1.5);
        ink = QColor(0, 21, 110);
    } else {
        gradient(p, r, Qt::white, QColor(0, 128, 255));
        frame(p, r, QColor(230, 230, 230), QColor(128, 128, 128));
    }
    p.setPen(ink);
    if (m_style == 2) {
        // Kept from one start to the next: the tabs show at start, and their
        // serif faces are needed nowhere else then.
        const bool bold = m_variant == 2;
        const qreal ratio = devicePixelRatioF();
        // The key names what verticalTab draws from: text, weight, size, both colours and pixel
        // ratio. A new input to the drawing must be added here too, or a picture made with another
        // value would be shown.
        const QString key = QStringLiteral("vertical tab/%1/%2/%3x%4/%5/%6/%7")
                                .arg(text(), bold ? QStringLiteral("bold") : QStringLiteral("regular"))
                                .arg(r.width())
                                .arg(r.height())
                                .arg(m_faceColour.name(), ink.name())
                                .arg(ratio);
        QImage tab = DrawnPictureCache::Instance().Get(
            key, [&] { return verticalTab(text(), bold, m_faceColour, ink, r.size(), ratio); });
        // Drawing at a point takes the logical size from the image's ratio: 60 x 200 pixels at
        // ratio 2 cover 30 x 100.
        tab.setDevicePixelRatio(ratio);
        p.drawImage(r.topLeft(), tab);
    } else {
        p.setFont(m_font);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void CXPButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hover = 1;
    update();
}

void CXPButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hover = 0;
    update();
}
