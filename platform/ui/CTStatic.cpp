/*
 * Paints a label from its own text, font, colours and flags, while keeping the text of the
 * underlying QLabel in step for code that reads it.
 */
#include "platform/ui/CTStatic.h"

#include <QPainter>

CTStatic::CTStatic(QWidget* parent) : QLabel(parent)
{
    m_font = QFont(QStringLiteral("宋体"));
    m_font.setPixelSize(12);
}

void CTStatic::SetText(const QString& text, int format)
{
    m_format = format;
    m_text = text;
    // Painting uses m_text; this copy serves text() and QLabel's own size calculation.
    setText(text);
    update();
}

CTStatic* MakeDialogLabel(QWidget* parent, const QString& text, QColor face)
{
    auto* label = new CTStatic(parent);
    // QLabel measures with the widget font while paintEvent draws with m_font, so both must match
    // for the size hint to fit.
    label->setFont(label->m_font);
    label->m_faceColor = face;
    label->SetText(text, label->m_format);
    return label;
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
    // As the dialogs' templates write them: "&P" underlines the P.
    p.drawText(r, m_format | Qt::TextShowMnemonic, m_text);
}
