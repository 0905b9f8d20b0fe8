/*
 * Asks for the old password and a new one typed twice, and accepts only after two checks. OK first
 * has ServiceWorker run CheckUserPassword on the old password; only if that passes is the new pair
 * checked. A failed check shows a message and leaves the dialog open for another try. Callers read
 * the passwords from the fields afterwards.
 */
#include "app/ui/CModifyPassword.h"

#include "platform/ui/CDlgButton.h"
#include "online/AccountRules.h"
#include "online/ServiceWorker.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CModifyPassword::CModifyPassword(const std::string& accountId, QWidget* parent)
    : QDialog(parent), m_accountId(accountId)
{
    setWindowTitle(QStringLiteral("修改密码"));
    auto* grid = new QGridLayout(this);
    const char* captions[] = {"旧密码：", "新密码：", "确认新密码："};
    // Same order as the captions: index i picks caption, field and grid row, which leaves row 3
    // for the buttons.
    QLineEdit** fields[] = {&m_old, &m_new, &m_confirmation};
    for (int i = 0; i < 3; ++i) {
        *fields[i] = new QLineEdit(this);
        (*fields[i])->setEchoMode(QLineEdit::Password);
        (*fields[i])->setMaxLength(account_rules::kPasswordLimit);
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i, 0);
        grid->addWidget(*fields[i], i, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(m_ok, &QPushButton::clicked, this, &CModifyPassword::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string CModifyPassword::OldPassword() const
{
    return platform::ToGbk(m_old->text());
}

std::string CModifyPassword::NewPassword() const
{
    return platform::ToGbk(m_new->text());
}

void CModifyPassword::onOk()
{
    if (m_busy)
        return;
    // Captured by value below, so the check itself reads neither the widgets nor this dialog.
    const std::string account = m_accountId, old = OldPassword();
    m_busy = true;
    m_ok->setEnabled(false);
    ServiceWorker::RunFor<int>(
        this, [account, old] { return CheckUserPassword(account, old); },
        [this](const int& answer) {
            m_busy = false;
            m_ok->setEnabled(true);
            // Only 2 passes; every other answer is reported as a wrong old password.
            if (answer != 2) {
                platform::ShowMessage(account_rules::OldPasswordWrongText());
                return;
            }
            // An empty text means the new pair is acceptable.
            const QString mismatch = account_rules::NewPasswordFault(m_new->text(), m_confirmation->text());
            if (!mismatch.isEmpty()) {
                platform::ShowMessage(mismatch);
                return;
            }
            accept();
        });
}
