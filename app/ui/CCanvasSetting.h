#pragma once

#include "app/ui/SettingsPage.h"

#include <QString>

class CButtonST;
class QComboBox;
class QLineEdit;
class QSlider;
struct SystemSettings;

// The display page: picture quality, page-turn speed, grid spacing with
// its unit, rulers and grid.
class CCanvasSetting : public SettingsPage {
    Q_OBJECT
public:
    // dpi: the current album's resolution, for the centimetre unit.
    CCanvasSetting(double dpi, QWidget* parent = nullptr);

    void Load(const SystemSettings& s);
    // Reads the controls and gives the members.
    void Save(SystemSettings& s);

    // Control events (also what tests call).
    void OnQuality(int id); // 1045 low, 1046 medium, 1047 high
    void OnGridCheck();
    void OnUnitChange(int unit);
    void OnSpacingEdit();
    void OnSliderReleased();

    int m_quality = 1;
    int m_turnSpeed = 15;
    int m_gridSpacing = 100;
    int m_gridUnit = 0;
    int m_ruler = 0;
    int m_grid = 0;
    QString m_gridText;

    CButtonST* QualityButton(int id) const;
    CButtonST* m_rulerCheck = nullptr;
    CButtonST* m_gridCheck = nullptr;
    QSlider* m_slider = nullptr;
    QLineEdit* m_spacing = nullptr;
    QComboBox* m_unit = nullptr;

private:
    void readControls();
    void loadControls();

    double m_dpi;
    CButtonST* m_qualityButtons[3] = {};
};
