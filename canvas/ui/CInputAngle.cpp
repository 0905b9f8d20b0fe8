/*
 * Asks for a rotation angle in a small dialog with a spin box, OK and Cancel. The constructor
 * builds the controls, which the dialog owns as their parent, and ties the buttons to accept() and
 * reject(). Ask() runs a fresh dialog and reads the angle after OK.
 */
#include "canvas/ui/CInputAngle.h"

#include "platform/ui/CDlgButton.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CInputAngle::CInputAngle(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CInputAngle"));
    setWindowTitle(QStringLiteral("旋转"));
    m_angle = new QSpinBox(this);
    m_angle->setObjectName(QStringLiteral("1068"));
    // Any whole turn or less, either way.
    m_angle->setRange(-360, 360);
    m_angle->setValue(0);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旋转角度:"), m_angle);
    auto* buttons = new QDialogButtonBox(this);
    AddDialogButton(buttons, QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("IDOK"));
    AddDialogButton(buttons, QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("IDCANCEL"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int CInputAngle::Angle() const
{
    return m_angle->value();
}

// The spin box clamps the value to its range: 400 becomes 360.
void CInputAngle::SetAngle(int angle)
{
    m_angle->setValue(angle);
}

bool CInputAngle::Ask(QWidget* parent, int& angle)
{
    CInputAngle dialog(parent);
    // Cancelling or closing leaves the caller's angle as it was. Its value on entry is not shown.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    angle = dialog.Angle();
    return true;
}
