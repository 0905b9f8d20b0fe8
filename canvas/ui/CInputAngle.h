#pragma once

#include <QDialog>

class QSpinBox;

// Dialog 213: the angle, in whole degrees, by which the selected element
// turns (control 1068 "旋转角度:"); it starts at 0.
class CInputAngle : public QDialog {
public:
    explicit CInputAngle(QWidget* parent = nullptr);
    int Angle() const;
    void SetAngle(int angle);
    // Runs the dialog: true on OK with the angle entered.
    [[nodiscard]] static bool Ask(QWidget* parent, int& angle);

private:
    QSpinBox* m_angle = nullptr;
};
