/*
 * Asks for an account and password in a modal dialog and hands both back in GBK through the two
 * references, which also bring in the account shown at first.
 */
#include "online/ui/SubmitLogin.h"

#include "platform/Gbk.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

// Until the account dialogs bring the program's own login, orders log in
// through this one small form.
bool AskOrderLogin(QWidget* parent, std::string& account, std::string& password)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("用户登录"));
    auto* form = new QFormLayout(&dialog);
    auto* accountEdit = new QLineEdit(platform::FromGbk(account), &dialog);
    auto* passwordEdit = new QLineEdit(&dialog);
    // Set after the account is filled in, so a remembered account beyond 20 characters is cut to
    // 20 too.
    accountEdit->setMaxLength(20);
    passwordEdit->setMaxLength(20);
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("帐号："), accountEdit);
    form->addRow(QStringLiteral("密码："), passwordEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Cancel and closing the dialog both leave here, with the caller's strings untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    account = platform::ToGbk(accountEdit->text());
    password = platform::ToGbk(passwordEdit->text());
    return true;
}
