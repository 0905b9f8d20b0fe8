#pragma once

#include <QAbstractButton>
#include <QImage>

// A button that shows one of four pictures by state: disabled, hovered,
// pressed, normal (the first that applies and is set).
class CIconMenuButton : public QAbstractButton {
public:
    explicit CIconMenuButton(QWidget* parent = nullptr);

    // 0 none, 1 disabled, 2 hovered, 3 pressed, 4 normal.
    int ChosenPicture() const;

    QImage m_normalBitmap, m_hoverBitmap, m_pressedBitmap, m_disabledBitmap;
    int m_hover = 0;

    QSize sizeHint() const override { return QSize(44, 36); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
