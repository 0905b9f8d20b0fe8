/*
 * Lets the user type an activation code for one fixed account and has the account service check it
 * on a worker. Both requests follow the same course: leave if one is running, copy what the worker
 * needs, turn busy, and clear busy on completion before a message is shown. An activation attempt
 * closes the dialog whatever its outcome, while a resend leaves it open so that the code can be
 * typed.
 */
#include "app/ui/CActivateUser.h"

#include "platform/ui/CDlgButton.h"
#include "online/AccountRules.h"
#include "online/AccountService.h"
#include "online/ServiceWorker.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CActivateUser::CActivateUser(const tagUSERINFO& row, QWidget* parent) : QDialog(parent), m_row(row)
{
    setWindowTitle(QStringLiteral("用户激活"));
    auto* grid = new QGridLayout(this);
    m_account = new QLineEdit(platform::FromGbk(row[tagUSERINFO::AccountId]), this);
    // Only the remembered account is activated here.
    m_account->setReadOnly(true);
    m_code = new QLineEdit(this);
    m_code->setMaxLength(account_rules::kCodeLimit);
    grid->addWidget(new QLabel(QStringLiteral("用户帐号："), this), 0, 0);
    grid->addWidget(m_account, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("激活码："), this), 1, 0);
    grid->addWidget(m_code, 1, 1);
    auto* buttons = new QHBoxLayout;
    m_resend = new CDlgButton(QStringLiteral("重新发送激活码"), this);
    m_activate = new CDlgButton(QStringLiteral("激活"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_activate->setDefault(true);
    buttons->addWidget(m_resend);
    buttons->addStretch(1);
    buttons->addWidget(m_activate);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(m_activate, &QPushButton::clicked, this, &CActivateUser::onActivate);
    connect(m_resend, &QPushButton::clicked, this, &CActivateUser::onResend);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Activation and resending share the one flag, so neither starts while the other runs. Cancel
// stays enabled throughout.
void CActivateUser::setBusy(bool busy)
{
    m_busy = busy;
    m_activate->setEnabled(!busy);
    m_resend->setEnabled(!busy);
}

void CActivateUser::onActivate()
{
    if (m_busy)
        return;
    // Account and code are copied here, so the worker's lambda reads neither the widgets nor the
    // row.
    const std::string account = m_row[tagUSERINFO::AccountId];
    const QString code = m_code->text();
    setBusy(true);
    ServiceWorker::RunFor<account_service::ActivationOutcome>(
        this, [account, code] { return account_service::Activate(account, code); },
        [this](const account_service::ActivationOutcome& outcome) {
            setBusy(false);
            if (!outcome.message.isEmpty())
                platform::ShowMessage(outcome.message);
            // The caller learns the outcome from the dialog's result: an attempt that did not
            // activate ends in reject, just as Cancel does.
            if (outcome.activated)
                accept();
            else
                reject();
        });
}

void CActivateUser::onResend()
{
    if (m_busy)
        return;
    const tagUSERINFO row = m_row;
    setBusy(true);
    ServiceWorker::RunFor<QString>(
        this, [row] { return account_service::ResendActivationCode(row); },
        [this](const QString& message) {
            setBusy(false);
            platform::ShowMessage(message);
        });
}
