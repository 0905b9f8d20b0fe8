/*
 * Holds the state of a small message box beside an anchor point and paints it. SetPrompt moves it
 * between Hidden and Waiting and returns what the caller has to do about the wait. Draw paints
 * only in the Shown state, at the anchor and scroll stored last, and Hide ends any state.
 */
#include "canvas/CPromptMessage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

CPromptMessage::CPromptMessage() : m_text(QStringLiteral("照片分辨率过低!")), m_faceName(QStringLiteral("宋体")) {}

int CPromptMessage::SetPrompt(QPoint anchor, QPoint scroll, int key, const QString& text)
{
    if (key != -1 && !text.isEmpty()) {
        m_anchor = anchor;
        m_scroll = scroll;
        if (m_state == Hidden) {
            m_key = key;
            m_text = text;
            m_state = Waiting;
            return StartWaiting;
        }
        if (m_state == Waiting && key != m_key) {
            m_key = key;
            m_text = text;
            return RestartWaiting;
        }
        // A message already shown keeps its key and text; only its position has been updated
        // above.
        return NoChange;
    }
    // Only a pending wait is cancelled here; a shown message stays until Hide.
    if (m_state == Waiting) {
        m_state = Hidden;
        return StopWaiting;
    }
    return NoChange;
}

void CPromptMessage::Hide()
{
    m_state = Hidden;
    m_anchor = QPoint();
    m_key = -1;
}

void CPromptMessage::Draw(QPainter& painter)
{
    if (m_state != Shown)
        return;
    QFont font(m_faceName);
    font.setPointSizeF(m_fontHeight);
    font.setWeight(m_fontWeight >= 600 ? QFont::Bold : QFont::Normal);
    const QFontMetricsF metrics(font);
    // The texts break their lines as message boxes do ("\r\n").
    QString text = m_text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    constexpr qreal kMargin = 3;
    QSizeF size = metrics.size(0, text) + QSizeF(2 * kMargin, 2 * kMargin);
    if (m_direction == 2)
        size.transpose();
    QRectF box(m_anchor.x(), m_anchor.y() + 20, size.width(), size.height());
    // With the anchor at y 580, a box 30 high and a client height of 600, the bottom would be 630;
    // moving up by 50 puts it at 580, level with the anchor.
    if (static_cast<int>(box.bottom()) > m_clientRect.height())
        box.translate(0, -(20 + box.height()));
    if (box.right() > m_clientRect.width())
        box.moveRight(m_clientRect.width() - 2);
    // The scroll is added last, because the edge tests above compare with the unscrolled client
    // area.
    box.translate(m_scroll);
    m_textBox = box;
    const QColor line = QColor::fromRgba(ColorRefToArgb(m_lineColor));
    painter.save();
    painter.setFont(font);
    painter.fillRect(box, QColor::fromRgba(ColorRefToArgb(m_fillColor)));
    painter.setPen(QPen(line, 1));
    painter.drawRect(box);
    painter.drawText(box.adjusted(kMargin, kMargin, -kMargin, -kMargin), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}
