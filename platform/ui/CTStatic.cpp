#include "platform/ui/CTStatic.h"

#include <QPainter>

CTStatic::CTStatic(QWidget* parent) : QLabel(parent)
{
    m_font = QFont(QStringLiteral("宋体"));
    m_font.setPixelSize(12);
}

void CTStatic::SetText(const QString& text, Qt::Alignment format)
{
    m_format = format;
    m_text = text;
    update();
}

void CTStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    if (m_rounded) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_frameColor);
        p.setBrush(m_faceColor);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    } else {
        p.fillRect(r, m_faceColor);
    }
    // Once copied from the window text, later text changes need SetText.
    if (m_text.isEmpty())
        m_text = text();
    p.setFont(m_font);
    p.setPen(m_textColor);
    p.drawText(r, int(m_format) | Qt::TextSingleLine, m_text);
}
