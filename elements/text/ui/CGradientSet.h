#pragma once

#include <QWidget>

#include <map>

class CFontstyle;
class FillPageColours;
class QAbstractButton;
class QComboBox;
class QLabel;
class QScrollBar;
class QSpinBox;

// The gradient page of the fill effects dialog: colour mode, colours or
// preset, shade and transparency sliders, shading style and the four
// variant tiles of the working style.
class CGradientSet : public QWidget {
    Q_OBJECT
public:
    CGradientSet(CFontstyle& working, QWidget* parent = nullptr);

    // Shows the controls of the working colour mode and checks its buttons.
    void UpdateControls();
    QAbstractButton* Button(int id) const { return m_buttons.at(id); }
    QScrollBar* Slider(int id) const { return m_sliders.at(id); }
    QSpinBox* Edit(int id) const { return m_edits.at(id); }
    QComboBox* Presets() const { return m_presets; }
    FillPageColours* Colours() const { return m_colours; }

signals:
    // The preview is to be drawn again (message 1235).
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void onCommand(int id);
    void onSlider(int id, int action);
    void setSlider(int id, int value);
    int sliderValue(int id) const;
    void setSliderValue(int id, int value);
    void drawVariants();

    CFontstyle& m_working;
    std::map<int, QAbstractButton*> m_buttons;
    std::map<int, QScrollBar*> m_sliders;
    std::map<int, QSpinBox*> m_edits;
    std::map<int, QWidget*> m_colourControls; // shown by colour mode
    QComboBox* m_presets = nullptr;
    FillPageColours* m_colours = nullptr;
    bool m_filling = false;
};
