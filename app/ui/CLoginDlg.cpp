/*
 * Lays out the login form and closes it with accept() after a successful check or a completed
 * registration. onLogin locks the input through setBusy while the service is asked; onRegister
 * hands over to account_commands. Account() and Password() are worked out on each call from the
 * fields, m_remembered and m_passwordTyped.
 */
#include "app/ui/CLoginDlg.h"

#include "app/ui/AccountCommands.h"
#include "online/AccountRules.h"
#include "online/ServiceWorker.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/CDlgButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CLoginDlg::CLoginDlg(const std::string& account, const std::string& rememberedPassword, QWidget* parent)
    : QDialog(parent), m_remembered(rememberedPassword)
{
    setWindowTitle(QStringLiteral("用户信息提示"));
    auto* grid = new QGridLayout(this);
    m_account = new QLineEdit(platform::FromGbk(account), this);
    m_account->setMaxLength(account_rules::kAccountLimit);
    m_password = new QLineEdit(this);
    m_password->setMaxLength(account_rules::kPasswordLimit);
    m_password->setEchoMode(QLineEdit::Password);
    if (!rememberedPassword.empty())
        m_password->setPlaceholderText(QStringLiteral("（已保存，不变请留空）"));
    // textEdited reports the user's edits but not setText() or clear(), so program changes to the
    // field leave the flag alone.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    grid->addWidget(new QLabel(QStringLiteral("用户帐号："), this), 0, 0);
    grid->addWidget(m_account, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("用户密码："), this), 1, 0);
    grid->addWidget(m_password, 1, 1);
    auto* buttons = new QHBoxLayout;
    m_login = new CDlgButton(QStringLiteral("登录"), this);
    m_register = new CDlgButton(QStringLiteral("注册用户"), this);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_login->setDefault(true);
    buttons->addWidget(m_login);
    buttons->addWidget(m_register);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(m_login, &QPushButton::clicked, this, &CLoginDlg::onLogin);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_register, &QPushButton::clicked, this, &CLoginDlg::onRegister);
}

std::string CLoginDlg::Account() const
{
    return platform::ToGbk(m_account->text());
}

std::string CLoginDlg::Password() const
{
    // A field that was edited and emptied again counts as typed and gives an empty password, not
    // the remembered one.
    return m_passwordTyped ? platform::ToGbk(m_password->text()) : m_remembered;
}

void CLoginDlg::setBusy(bool busy)
{
    // Cancel stays enabled, so the user can still leave while the check runs.
    m_busy = busy;
    m_login->setEnabled(!busy);
    m_register->setEnabled(!busy);
    m_account->setEnabled(!busy);
    m_password->setEnabled(!busy);
}

void CLoginDlg::onLogin()
{
    if (m_busy)
        return;
    const std::string account = Account(), password = Password();
    setBusy(true);
    // The texts are captured as copies, so the check does not read the widgets.
    ServiceWorker::RunFor<int>(
        this, [account, password] { return CheckUserPassword(account, password); },
        [this](const int& answer) {
            setBusy(false);
            // Only the answer 2 closes the dialog; any other shows the same message and lets the
            // user try again.
            if (answer == 2) {
                accept();
                return;
            }
            platform::ShowMessage(WrongLoginText(), platform::MB_OK, QStringLiteral("提示"));
        });
}

void CLoginDlg::onRegister()
{
    if (m_busy)
        return;
    std::string account, password;
    if (!account_commands::RunRegistration(this, &account, &password))
        return;
    m_account->setText(platform::FromGbk(account));
    m_password->clear();
    // With the field cleared and the flag reset, Password() returns the registered password from
    // here.
    m_remembered = password;
    m_passwordTyped = false;
    accept();
}
