#pragma once

#include <QFont>
#include <QLabel>

// The dialogs' own label: text, font, text and face colour, an optional
// rounded frame and an alignment, all set by the dialog.
class CTStatic : public QLabel {
    Q_OBJECT
public:
    explicit CTStatic(QWidget* parent = nullptr);

    // Stores text and alignment and repaints at once; the window text
    // follows, for buddies and readers of text().
    void SetText(const QString& text, int format);

    QString m_text;
    QFont m_font;
    QColor m_textColor = QColor(0, 0, 0);
    QColor m_faceColor = QColor(250, 250, 250);
    QColor m_frameColor = QColor(128, 128, 128);
    int m_rounded = 0;
    // Alignment and text flags as QPainter::drawText takes them.
    int m_format = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine; // single line, centred vertically

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A dialog's label of that text on that face, asking for the size its font
// paints.
CTStatic* MakeDialogLabel(QWidget* parent, const QString& text, QColor face = QColor(250, 250, 250));
