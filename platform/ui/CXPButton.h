#pragma once

#include <QAbstractButton>
#include <QFont>

// An owner-drawn button of three looks: 0 gradient push button, 1 tab,
// 2 vertical tab (caption written top to bottom). Tabs have two variants:
// 1 ordinary, 2 current.
class CXPButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CXPButton(QWidget* parent = nullptr);

    // Row i (0 .. h-1) of the gradient from a (top) to b (bottom).
    static QColor GradientRow(QColor a, QColor b, int h, int i);

    int m_style = 0;
    int m_variant = 1;
    QFont m_font;
    int m_hover = 0;
    QColor m_faceColour = QColor(255, 255, 255); // base fill

    QSize sizeHint() const override { return QSize(80, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void gradient(QPainter& p, const QRect& r, QColor top, QColor bottom);
    void frame(QPainter& p, QRect r, QColor light, QColor dark);
};
