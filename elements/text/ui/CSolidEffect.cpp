/*
 * Edits the three axis angles and a fourth angle of one image element. exec loads them from the
 * element into the controls and keeps a copy in m_saved; presets and typing then change only the
 * dialog, until preview or accept writes the values to the element through applyToElement. reject
 * writes m_saved back, so a previewed change does not outlive Cancel. The dialog has to be run
 * through exec, as m_saved is filled nowhere else.
 */
#include "elements/text/ui/CSolidEffect.h"

#include "platform/ui/CDlgButton.h"

#include "document/CRendImage.h"
#include "elements/text/SolidEffectPresets.h"
#include "elements/text/ui/DialogButtonRow.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSolidEffect::CSolidEffect(CRendImage* element, std::function<void()> redraw, QWidget* parent)
    : QDialog(parent), m_element(element), m_redraw(std::move(redraw))
{
    setWindowTitle(QStringLiteral("图像立体效果自定义"));
    auto* top = new QVBoxLayout(this);
    m_presets = new QComboBox;
    m_presets->setObjectName(QStringLiteral("ctl1063"));
    for (const SolidEffectPreset& p : SolidEffectPresets())
        m_presets->addItem(QString::fromUtf8(p.name));
    top->addWidget(m_presets);
    auto* grid = new QGridLayout;
    const char* labels[3] = {"X 轴", "Y 轴", "Z 轴"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i])), i, 0);
        // Angles outside 0..360 are refused as they are typed.
        auto* edit = new QDoubleSpinBox;
        // Gives ctl990, ctl991 and ctl992 for X, Y and Z, the names by which Control finds the
        // boxes.
        edit->setObjectName(QStringLiteral("ctl%1").arg(990 + i));
        edit->setRange(0, 360);
        edit->setDecimals(1);
        grid->addWidget(edit, i, 1);
        grid->addWidget(new QLabel(QStringLiteral("度")), i, 2);
        m_edits[std::size_t(i)] = edit;
    }
    top->addLayout(grid);
    auto* previewButton = new CDlgButton(QStringLiteral("预览"));
    previewButton->setObjectName(QStringLiteral("ctl1020"));
    AddOkCancelRow(top, this)->insertWidget(0, previewButton);
    connect(m_presets, &QComboBox::activated, this, &CSolidEffect::choosePreset);
    connect(previewButton, &QPushButton::clicked, this, &CSolidEffect::preview);
}

QWidget* CSolidEffect::Control(int id) const
{
    return findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
}

std::array<double, 4> CSolidEffect::Angles() const
{
    return {m_edits[0]->value(), m_edits[1]->value(), m_edits[2]->value(), m_fourth};
}

int CSolidEffect::exec()
{
    if (!m_element)
        return QDialog::Rejected;
    const CRendImage& e = *m_element;
    // Saved from the element and not from the spin boxes, which round to one decimal and clamp to
    // 0..360: 12.34 would come back as 12.3.
    m_saved = {e.m_angleX, e.m_angleY, e.m_angleZ, e.m_angle4};
    // The fourth angle has no control, so it is carried here and returned unchanged unless a
    // preset is chosen.
    m_fourth = e.m_angle4;
    m_edits[0]->setValue(e.m_angleX);
    m_edits[1]->setValue(e.m_angleY);
    m_edits[2]->setValue(e.m_angleZ);
    // Setting the index from code does not emit activated, so choosePreset does not run over the
    // angles just loaded.
    m_presets->setCurrentIndex(0);
    return QDialog::exec();
}

void CSolidEffect::choosePreset(int index)
{
    if (index < 0 || index >= int(SolidEffectPresets().size()))
        return;
    const std::array<double, 3> a = ThreeDPreset(index);
    for (int i = 0; i < 3; ++i)
        m_edits[std::size_t(i)]->setValue(a[std::size_t(i)]);
    // A preset supplies three angles only; the fourth carried from the element is dropped to 0.
    m_fourth = 0;
}

void CSolidEffect::applyToElement()
{
    const std::array<double, 4> a = Angles();
    m_element->m_angleX = a[0];
    m_element->m_angleY = a[1];
    m_element->m_angleZ = a[2];
    m_element->m_angle4 = a[3];
}

void CSolidEffect::preview()
{
    if (!m_element)
        return;
    applyToElement();
    if (m_redraw)
        m_redraw();
}

void CSolidEffect::accept()
{
    if (m_element)
        applyToElement();
    QDialog::accept();
}

void CSolidEffect::reject()
{
    // Escape and the window's close button also arrive here through QDialog.
    if (m_element) {
        m_element->m_angleX = m_saved[0];
        m_element->m_angleY = m_saved[1];
        m_element->m_angleZ = m_saved[2];
        m_element->m_angle4 = m_saved[3];
    }
    QDialog::reject();
}
