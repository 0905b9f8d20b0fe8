#pragma once

#include "imaging/ColorHelpers.h"

#include <QAbstractButton>

// A hover-sensitive button drawn as a text entry, a colour swatch, a line
// sample or a colour square with text: the entries of the colour and line
// type menus. The owner sets the flags after creating it.
class CColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {180, 20}; }
    [[nodiscard]] bool Hovering() const { return m_hovering != 0; }

    int m_toggled = 0;
    int m_swatch = 0;
    COLORREF m_swatchColor = 0;
    int m_lineSample = 0;
    int m_dashStyle = 0;
    int m_colorAndText = 0;
    COLORREF m_squareColor = 0;
    int m_toggle = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_hovering = 0;
};
