#pragma once

#include <QDialog>

#include <array>
#include <functional>

class CRendImage;
class QComboBox;
class QDoubleSpinBox;

// "图像立体效果自定义": the 3-D angles of one element, with presets, a live
// preview on the page, and Cancel putting the angles back.
class CSolidEffect : public QDialog {
    Q_OBJECT
public:
    // redraw draws the page again after a preview.
    CSolidEffect(CRendImage* element, std::function<void()> redraw, QWidget* parent = nullptr);

    // Ends with Cancel at once without an element.
    int exec() override;
    void accept() override;
    void reject() override;

    QWidget* Control(int id) const;
    // The angles being edited: X, Y, Z and the fourth.
    std::array<double, 4> Angles() const;

private:
    void choosePreset(int index);
    void preview();
    void applyToElement();

    CRendImage* m_element;
    std::function<void()> m_redraw;
    std::array<double, 4> m_saved{};
    double m_fourth = 0;
    QComboBox* m_presets = nullptr;
    std::array<QDoubleSpinBox*, 3> m_edits{};
};
