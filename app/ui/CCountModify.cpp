/*
 * Edits one account's personal data and sends it, with an optional password change, to the service
 * in a single request. The constructor fills the fields and holds OK back until the lists are
 * loaded. The password dialog merely stores a pair of passwords here; onOk hands them over with
 * the row, and its answer decides whether the dialog closes and what ChangedPassword returns.
 */
#include "app/ui/CCountModify.h"

#include "app/ui/AccountFields.h"
#include "platform/ui/CDlgButton.h"
#include "app/ui/CModifyPassword.h"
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

CCountModify::CCountModify(const tagUSERINFO& row, QWidget* parent) : QDialog(parent), m_row(row)
{
    setWindowTitle(QStringLiteral("修改账号"));
    auto* grid = new QGridLayout(this);
    m_account = new QLineEdit(platform::FromGbk(row[tagUSERINFO::AccountId]), this);
    m_account->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("用户帐号："), this), 0, 0);
    grid->addWidget(m_account, 0, 1);
    m_fields = new AccountFields(this, grid, 1);
    m_fields->SetFrom(row);
    auto* buttons = new QHBoxLayout;
    m_changePassword = new CDlgButton(QStringLiteral("修改密码"), this);
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_changePassword);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 7, 0, 1, 4);
    connect(m_changePassword, &QPushButton::clicked, this, &CCountModify::onChangePassword);
    connect(m_ok, &QPushButton::clicked, this, &CCountModify::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Set before LoadLists, whose callback clears it. Without readable lists the dialog closes as
    // cancelled.
    setBusy(true);
    m_fields->LoadLists(row, [this](bool readable) {
        setBusy(false);
        if (!readable)
            reject();
    });
}

bool CCountModify::Busy() const
{
    return m_busy || m_fields->Busy();
}

// Cancel stays enabled, so the user can leave while the service is working.
void CCountModify::setBusy(bool busy)
{
    m_busy = busy;
    m_ok->setEnabled(!busy);
    m_changePassword->setEnabled(!busy);
}

// Nothing is sent yet. Cancelling keeps a pair accepted earlier; accepting again replaces it.
void CCountModify::onChangePassword()
{
    CModifyPassword dialog(m_row[tagUSERINFO::AccountId], this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_oldPassword = dialog.OldPassword();
    m_newPassword = dialog.NewPassword();
}

void CCountModify::onOk()
{
    // Busy also covers loading by the fields themselves, during which the OK button may still be
    // enabled.
    if (Busy())
        return;
    const QString fault = account_rules::ModificationFault(m_fields->m_email->text());
    if (!fault.isEmpty()) {
        platform::ShowMessage(fault);
        return;
    }
    // Fills a copy, so m_row keeps the values as read and a failed attempt can be repeated from
    // them.
    tagUSERINFO row = m_row;
    m_fields->Fill(row);
    // The worker gets its own copies, independent of later changes to the members. An empty
    // optional becomes a null pointer, meaning no password was entered.
    const std::optional<std::string> old = m_oldPassword, fresh = m_newPassword;
    setBusy(true);
    ServiceWorker::RunFor<account_service::ModificationOutcome>(
        this,
        [row, old, fresh] { return account_service::Modify(row, old ? &*old : nullptr, fresh ? &*fresh : nullptr); },
        [this, fresh](const account_service::ModificationOutcome& outcome) {
            // Message, password and row are tested separately. If the password changed but the row
            // was not written, the new password is recorded and the dialog stays open.
            setBusy(false);
            if (!outcome.message.isEmpty())
                platform::ShowMessage(outcome.message);
            if (outcome.passwordChanged)
                m_changedPassword = fresh;
            if (outcome.written)
                accept();
        });
}
