/*
 * Paints a dialog's push button by hand instead of leaving it to the widget style. The mouse
 * events set m_hover and ask for a repaint; paintEvent works out focus and emphasis afresh, then
 * lays down outline, gradient face, frame and caption in that order. The face and frame helpers
 * read these flags from the button, so the flags must be current before the helpers run.
 */
#include "platform/ui/CDlgButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

constexpr int kEdge = 2; // the system edge width and height

struct EdgePens {
    QColor left, right, top, bottom;
};

constexpr EdgePens kHoverPens{{250, 196, 88}, {251, 202, 106}, {252, 210, 121}, {229, 151, 0}};
constexpr EdgePens kFocusPens{{153, 198, 252}, {162, 189, 252}, {162, 201, 255}, {162, 201, 255}};

} // namespace

CDlgButton* AddDialogButton(QDialogButtonBox* box, const QString& text, QDialogButtonBox::ButtonRole role)
{
    auto* button = new CDlgButton(text, box);
    // The box owns the button from here on; the caller only borrows the returned pointer.
    box->addButton(button, role);
    return button;
}

CDlgButton::CDlgButton(QWidget* parent) : CDlgButton(QString(), parent) {}

CDlgButton::CDlgButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    m_font = QFont(QStringLiteral("仿宋体"));
    m_font.setPixelSize(12);
    m_faceColor = QApplication::palette().color(QPalette::Button);
    setAttribute(Qt::WA_Hover);
}

QColor CDlgButton::FaceShade(int i, bool hover, bool emphasis)
{
    // All three start at 255 and fall at different rates: at i 63 they are 240, 234 and 243, so
    // the plain face ends bluish at (234, 234, 243) and a hovered, emphasised one yellowish at
    // (240, 240, 234).
    const int a = 255 - i / 4, b = 255 - i / 3, c = 255 - i / 5;
    if (hover)
        return emphasis ? QColor(a, a, b) : QColor(a, a, c);
    return emphasis ? QColor(b, b, a) : QColor(b, b, c);
}

void CDlgButton::drawFace(QPainter& p, int left, int top, int right, int bottom)
{
    const int h = bottom - top;
    for (int y = top; y <= bottom; ++y) {
        // Spreads the rows over shades 0 to 63: with top 2 and bottom 28, row 15 gives 13 * 63 /
        // 26 = 31. The test keeps a zero height from dividing.
        const int shade = h > 0 ? (y - top) * 63 / h : 0;
        p.fillRect(QRect(left, y, right - left, 1), FaceShade(shade, m_hover, m_emphasis));
    }
}

void CDlgButton::drawFrame(QPainter& p, int left, int top, int right, int bottom)
{
    // Hover wins over focus, so a focused button under the pointer gets the hover frame and no
    // dotted rectangle.
    const bool focusPens = m_focus && !m_hover;
    const EdgePens& pens = focusPens ? kFocusPens : kHoverPens;
    p.setPen(QPen(pens.left, 3));
    p.drawLine(left, bottom - 1, left, top + 1);
    p.setPen(QPen(pens.right, 3));
    p.drawLine(right - 1, bottom - 1, right - 1, top);
    p.setPen(QPen(pens.top, 2));
    p.drawLine(left - 1, top, right - 1, top);
    p.setPen(QPen(pens.bottom, 2));
    p.drawLine(left, bottom, right - 1, bottom);
    if (focusPens) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
}

void CDlgButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_faceColor);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.setRenderHint(QPainter::Antialiasing, false);

    m_focus = m_emphasis = hasFocus() ? 1 : 0;
    // A pressed or default button is emphasised without focus too, but gets no frame from that.
    if (isDown() || isDefault())
        m_emphasis = 1;
    const int left = kEdge, top = kEdge, right = r.width() - kEdge, bottom = r.height() - kEdge;
    drawFace(p, left, top, right, bottom);
    if (m_hover || m_focus)
        drawFrame(p, left, top, right, bottom);

    p.setFont(m_font);
    const QSize size = p.fontMetrics().size(Qt::TextShowMnemonic, text());
    int x = (left + right) / 2 - size.width() / 2;
    int y = (top + bottom) / 2 - size.height() / 2;
    if (isDown()) {
        ++x;
        ++y;
    }
    const QRect where(x, y, size.width(), size.height());
    if (!isEnabled()) {
        p.setPen(palette().color(QPalette::Light));
        p.drawText(where.translated(1, 1), Qt::TextShowMnemonic, text());
        p.setPen(palette().color(QPalette::Dark));
    } else {
        p.setPen(palette().color(QPalette::ButtonText));
    }
    p.drawText(where, Qt::TextShowMnemonic, text());
}

void CDlgButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    m_hover = 1;
    update();
}

void CDlgButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    m_hover = 0;
    update();
}
