/*
 * Asks for a percentage in a modal dialog. Ask opens it on the caller's value and writes the
 * result back only after OK, so on Cancel the variable keeps what it had.
 */
#include "elements/text/ui/CTransparentDlg.h"

#include "elements/text/ui/DialogButtonRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

CTransparentDlg::CTransparentDlg(int transparency, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置透明度"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("透明度")));
    // The spin box refuses values outside 0..100 and steps faster when held.
    m_edit = new QSpinBox;
    m_edit->setObjectName(QStringLiteral("ctl990"));
    m_edit->setRange(0, 100);
    m_edit->setAccelerated(true);
    // A start value outside the range moves to the nearer end: 130 opens as 100 and -5 as 0.
    m_edit->setValue(std::clamp(transparency, 0, 100));
    row->addWidget(m_edit);
    row->addWidget(new QLabel(QStringLiteral("%")));
    top->addLayout(row);
    AddOkCancelRow(top, this);
}

int CTransparentDlg::Transparency() const
{
    return m_edit->value();
}

bool CTransparentDlg::Ask(QWidget* parent, int& value)
{
    CTransparentDlg dialog(value, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.Transparency();
    return true;
}
