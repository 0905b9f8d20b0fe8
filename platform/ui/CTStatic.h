#pragma once

#include <QFont>
#include <QLabel>

// The dialogs' own label: text, font, text and face colour, an optional
// rounded frame and an alignment, all set by the dialog.
class CTStatic : public QLabel {
    Q_OBJECT
public:
    explicit CTStatic(QWidget* parent = nullptr);

    // Stores text and alignment and repaints at once.
    void SetText(const QString& text, Qt::Alignment format);

    QString m_text;
    QFont m_font;
    QColor m_textColor = QColor(0, 0, 0);
    QColor m_faceColor = QColor(250, 250, 250);
    QColor m_frameColor = QColor(128, 128, 128);
    int m_rounded = 0;
    Qt::Alignment m_format = Qt::AlignLeft | Qt::AlignVCenter; // single line, centred vertically

protected:
    void paintEvent(QPaintEvent* event) override;
};
