#pragma once

#include "elements/text/PhotoProcessing.h"

#include <QDialog>

class CRendImage;
class QLineEdit;
class QSlider;
class QSpinBox;

// "照片加工": greyscale, brightness, contrast, transparency, flips, quarter
// turns and the crop of one photo element, with a large preview in which the
// crop is dragged. OK writes a changed picture into a new stream of the
// working storage; the caller takes over Result().
class CPhotoManu : public QDialog {
    Q_OBJECT
public:
    CPhotoManu(CRendImage* element, int transparency, QWidget* parent = nullptr);

    // Ends with Cancel at once when the photo can't be drawn.
    int exec() override;

    const PhotoProcessing& Logic() const { return m_logic; }
    const PhotoProcessing::Result& Result() const { return m_result; }
    // Controls by their ids.
    QWidget* Control(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void build();
    void showValues();
    void brightnessEdited(QLineEdit* edit, bool contrast);
    void sliderChanged(QSlider* slider, bool contrast);
    void setCropSize();
    void onOk();

    PhotoProcessing m_logic;
    PhotoProcessing::Result m_result;
    QSlider* m_brightnessSlider = nullptr;
    QSlider* m_contrastSlider = nullptr;
    QLineEdit* m_brightnessEdit = nullptr;
    QLineEdit* m_contrastEdit = nullptr;
    QSpinBox* m_transparency = nullptr;
    QLineEdit* m_cropWidth = nullptr;
    QLineEdit* m_cropHeight = nullptr;
    QPoint m_lastMouse; // where the pointer was last seen in a drag
    bool m_showing = false;
};
