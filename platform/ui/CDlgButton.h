#pragma once

#include <QDialogButtonBox>
#include <QPushButton>

// The dialogs' own push button: a pale vertical gradient face in a rounded
// black outline, an orange frame while hovered, a light-blue frame and the
// focus rectangle while focused, and a 12-px FangSong caption.
class CDlgButton : public QPushButton {
    Q_OBJECT
public:
    explicit CDlgButton(QWidget* parent = nullptr);
    CDlgButton(const QString& text, QWidget* parent = nullptr);

    // Shade i (0..63) of the face gradient.
    static QColor FaceShade(int i, bool hover, bool emphasis);

    QFont m_font;
    QColor m_faceColor;
    int m_hover = 0;
    int m_focus = 0;
    int m_emphasis = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void drawFace(QPainter& p, int left, int top, int right, int bottom);
    void drawFrame(QPainter& p, int left, int top, int right, int bottom);
};

// A dialog button of that caption and role added to the box.
CDlgButton* AddDialogButton(QDialogButtonBox* box, const QString& text, QDialogButtonBox::ButtonRole role);
