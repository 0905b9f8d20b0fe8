/*
 * Builds the OK and Cancel row shared by the dialogs, appends it to their layout and connects it.
 */
#include "elements/text/ui/DialogButtonRow.h"

#include "platform/ui/CDlgButton.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

QHBoxLayout* AddOkCancelRow(QBoxLayout* layout, QDialog* dialog)
{
    auto* row = new QHBoxLayout;
    // The stretch is item 0 and pushes the buttons right; a widget the caller inserts at 0 lands
    // at the far left.
    row->addStretch();
    auto* ok = new CDlgButton(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("ctl1"));
    ok->setDefault(true);
    auto* cancel = new CDlgButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("ctl2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    // accept and reject are virtual: a dialog's own checks run.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}
