/*
 * Shows the display settings in widgets and carries them back to SystemSettings. Load copies the
 * settings into the members and then the widgets, the handlers keep the members in step with the
 * user, and Save writes the members out. m_gridSpacing stays in pixels whichever unit is shown;
 * m_gridText and m_gridUnit describe only what the field displays. Save does not parse that text,
 * so it relies on the edit and unit handlers having updated the spacing already.
 */
#include "app/ui/CCanvasSetting.h"

#include "platform/ui/CButtonST.h"
#include "platform/ui/CTStatic.h"
#include "app/SystemSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// low, medium, high; the quality each one sets.
constexpr int kQualityIds[3] = {1045, 1046, 1047};
// Shares its index with kQualityIds and m_qualityButtons and runs downwards: button 1045 stores 3,
// 1047 stores 1.
constexpr int kQualityOf[3] = {3, 2, 1};

} // namespace

CCanvasSetting::CCanvasSetting(double dpi, QWidget* parent) : SettingsPage(parent), m_dpi(dpi)
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(label(QStringLiteral("画质")), 0, 0);
    const char* captions[3] = {"低", "中", "高"};
    auto* qualities = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_qualityButtons[i] = checkButton(QString::fromUtf8(captions[i]), 312, 313);
        const int id = kQualityIds[i];
        connect(m_qualityButtons[i], &QAbstractButton::clicked, this, [this, id] { OnQuality(id); });
        qualities->addWidget(m_qualityButtons[i]);
    }
    qualities->addStretch(1);
    grid->addLayout(qualities, 0, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("翻页")), 1, 0);
    grid->addWidget(label(QStringLiteral("慢")), 1, 1);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(5, 30);
    connect(m_slider, &QSlider::sliderReleased, this, &CCanvasSetting::OnSliderReleased);
    // The signal arrives before the slider has taken over its new value, so the queued call lets
    // OnSliderReleased read the value after the step. During a drag nothing is queued, as
    // sliderReleased follows.
    connect(m_slider, &QSlider::actionTriggered, this, [this] {
        // Clicks on the groove and keys end at once, as a release does.
        if (!m_slider->isSliderDown())
            QMetaObject::invokeMethod(this, &CCanvasSetting::OnSliderReleased, Qt::QueuedConnection);
    });
    grid->addWidget(m_slider, 1, 2);
    grid->addWidget(label(QStringLiteral("快")), 1, 3);
    m_rulerCheck = checkButton(QStringLiteral("使用标尺"), 314, 315);
    connect(m_rulerCheck, &QAbstractButton::clicked, this, [this] { readControls(); });
    m_gridCheck = checkButton(QStringLiteral("使用网格"), 314, 315);
    connect(m_gridCheck, &QAbstractButton::clicked, this, &CCanvasSetting::OnGridCheck);
    grid->addWidget(m_rulerCheck, 2, 0, 1, 2);
    grid->addWidget(m_gridCheck, 3, 0, 1, 2);
    m_spacing = new QLineEdit(this);
    // textEdited fires for typing but not for setText, so text written by loadControls is not
    // parsed back into m_gridSpacing.
    connect(m_spacing, &QLineEdit::textEdited, this, &CCanvasSetting::OnSpacingEdit);
    grid->addWidget(m_spacing, 3, 2);
    m_unit = new QComboBox(this);
    m_unit->addItems({QStringLiteral("像素"), QStringLiteral("厘米")});
    connect(m_unit, &QComboBox::activated, this, &CCanvasSetting::OnUnitChange);
    grid->addWidget(m_unit, 3, 3);
    grid->setRowStretch(4, 1);
}

CButtonST* CCanvasSetting::QualityButton(int id) const
{
    for (int i = 0; i < 3; ++i) {
        if (kQualityIds[i] == id)
            return m_qualityButtons[i];
    }
    return nullptr;
}

// The spacing is shown in pixels after each load, whatever unit was chosen before.
void CCanvasSetting::Load(const SystemSettings& s)
{
    m_quality = s.quality;
    m_turnSpeed = s.turnSpeed;
    m_gridSpacing = s.gridSpacing;
    m_ruler = s.ruler;
    m_grid = s.grid;
    // A quality the page does not offer (400 dpi) shows no button on.
    for (int i = 0; i < 3; ++i)
        m_qualityButtons[i]->setChecked(kQualityOf[i] == m_quality);
    // The slider clamps to 5..30 but m_turnSpeed keeps the loaded number, so a value outside that
    // range is saved back unchanged unless the slider is used.
    m_slider->setValue(m_turnSpeed);
    m_gridText = QString::number(m_gridSpacing);
    m_gridUnit = 0;
    loadControls();
}

// Quality, speed and spacing come from the members as the handlers left them; readControls
// refreshes just the check boxes, unit and text. A quality without a button therefore survives a
// load and save.
void CCanvasSetting::Save(SystemSettings& s)
{
    readControls();
    s.quality = m_quality;
    s.turnSpeed = m_turnSpeed;
    s.gridSpacing = m_gridSpacing;
    s.ruler = m_ruler;
    s.grid = m_grid;
}

void CCanvasSetting::loadControls()
{
    const QSignalBlocker block(m_unit);
    m_unit->setCurrentIndex(m_gridUnit);
    m_rulerCheck->setChecked(m_ruler != 0);
    m_gridCheck->setChecked(m_grid != 0);
    m_spacing->setText(m_gridText);
    m_spacing->setEnabled(m_grid != 0);
    m_unit->setEnabled(m_grid != 0);
}

// Copies the text without parsing it, so m_gridSpacing can be set separately by callers that know
// which unit the text is in.
void CCanvasSetting::readControls()
{
    m_gridUnit = m_unit->currentIndex();
    m_ruler = m_rulerCheck->isChecked() ? 1 : 0;
    m_grid = m_gridCheck->isChecked() ? 1 : 0;
    m_gridText = m_spacing->text();
}

// Setting all three buttons makes the choice exclusive and keeps a button on when it is clicked
// again. An id outside the table turns them all off and leaves m_quality alone.
void CCanvasSetting::OnQuality(int id)
{
    for (int i = 0; i < 3; ++i) {
        m_qualityButtons[i]->setChecked(kQualityIds[i] == id);
        m_qualityButtons[i]->update();
        if (kQualityIds[i] == id)
            m_quality = kQualityOf[i];
    }
}

void CCanvasSetting::OnGridCheck()
{
    readControls();
    m_spacing->setEnabled(m_grid != 0);
    m_unit->setEnabled(m_grid != 0);
}

// Can be called directly as well as by the combo box, so it first brings the box to the given
// unit; readControls then takes m_gridUnit from the box. The old unit has to be saved before that
// call overwrites it.
void CCanvasSetting::OnUnitChange(int unit)
{
    const int old = m_gridUnit;
    {
        const QSignalBlocker block(m_unit);
        m_unit->setCurrentIndex(unit);
    }
    readControls();
    const double v = m_gridText.trimmed().toDouble();
    // Choosing the current unit again must not convert: 100 already in pixels would otherwise be
    // taken for 100 centimetres.
    if (m_gridUnit == old)
        return;
    // Each switch converts the text shown.
    if (m_gridUnit == 1) {
        // Only the text changes here; the pixel spacing stays exact. Switching back computes it
        // anew from the displayed centimetres.
        m_gridText = SystemSettings::PixelsToCentimetresText(v, m_dpi);
    } else {
        m_gridSpacing = SystemSettings::CentimetresToPixels(v, m_dpi);
        m_gridText = QString::number(m_gridSpacing);
    }
    loadControls();
}

// Text that is not a number parses as 0, so the spacing becomes 0 while such text stands in the
// field.
void CCanvasSetting::OnSpacingEdit()
{
    readControls();
    const double v = m_gridText.trimmed().toDouble();
    // In pixels the fraction is cut off: "12.7" gives 12. The 1e9 bound keeps the cast within int,
    // where a larger double would be undefined; beyond it the previous spacing stays.
    if (m_gridUnit == 1)
        m_gridSpacing = SystemSettings::CentimetresToPixels(v, m_dpi);
    else if (std::isfinite(v) && std::fabs(v) < 1e9)
        m_gridSpacing = int(std::trunc(v));
}

void CCanvasSetting::OnSliderReleased()
{
    m_turnSpeed = m_slider->value();
}
