/*
 * Runs the account dialogs, each only when a service connection is stored. Registration is modal
 * and finishes before it returns. Activation and modification copy the remembered account, let a
 * worker prepare the data, and open their dialog from the reply. Changes to the remembered account
 * go into the environment and are then saved with SaveSettingsOrTell.
 */
#include "app/ui/AccountCommands.h"

#include "app/SystemSettings.h"
#include "app/ui/CActivateUser.h"
#include "app/ui/CCountModify.h"
#include "app/ui/CCountRegs.h"
#include "document/CEnvParam.h"
#include "online/AccountService.h"
#include "online/DatabaseSettings.h"
#include "online/ServiceWorker.h"
#include "platform/Messages.h"

#include <QPointer>

namespace account_commands {

namespace {

// Without a service the program works offline: the commands say so
// instead of failing without a word.
[[nodiscard]] bool serviceSet()
{
    if (!DatabaseSettings::StoredConnectionText().isEmpty())
        return true;
    platform::ShowMessage(NoServiceText());
    return false;
}

} // namespace

QString NoServiceText()
{
    return QStringLiteral("未设置在线服务，无法使用在线帐号。");
}

bool RunRegistration(QWidget* parent, std::string* account, std::string* password)
{
    if (!serviceSet())
        return false;
    CCountRegs dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    CEnvParam& env = Env();
    env.m_accountId = dialog.Account();
    env.m_accountPassword = dialog.Password();
    env.m_accountType.assign(1, '0'); // assign: GCC 12 warns wrongly on = "0"
    SaveSettingsOrTell();
    // The output strings are written only on success; after a refusal or a cancelled dialog they
    // keep what the caller had in them.
    if (account)
        *account = dialog.Account();
    if (password)
        *password = dialog.Password();
    return true;
}

void RunActivation(QWidget* parent)
{
    if (!serviceSet())
        return;
    // Copied here so that the worker uses its own string and does not read the environment from
    // another thread.
    const std::string account = Env().m_accountId;
    // QPointer becomes null when the widget is destroyed, so the reply cannot hand the dialog a
    // dangling parent.
    QPointer<QWidget> owner(parent);
    ServiceWorker::RunFor<account_service::ActivationStart>(
        parent, [account] { return account_service::PrepareActivation(account); },
        [owner](const account_service::ActivationStart& start) {
            // The preparation decides whether the dialog opens; a refusal with an empty message
            // ends without a word.
            if (!start.open) {
                if (!start.message.isEmpty())
                    platform::ShowMessage(start.message);
                return;
            }
            CActivateUser dialog(start.row, owner);
            dialog.exec();
        });
}

void RunModification(QWidget* parent)
{
    if (!serviceSet())
        return;
    const std::string account = Env().m_accountId, password = Env().m_accountPassword;
    QPointer<QWidget> owner(parent);
    ServiceWorker::RunFor<account_service::ModificationStart>(
        parent, [account, password] { return account_service::PrepareModification(account, password); },
        [owner](const account_service::ModificationStart& start) {
            if (!start.open) {
                if (!start.message.isEmpty())
                    platform::ShowMessage(start.message);
                return;
            }
            CCountModify dialog(start.row, owner);
            // ChangedPassword is empty when the password was left alone, and then there is nothing
            // to remember.
            if (dialog.exec() != QDialog::Accepted || !dialog.ChangedPassword())
                return;
            // The remembered password follows the change (kept sealed).
            if (Env().m_accountId == start.row[tagUSERINFO::AccountId]) {
                // The environment is read again here, not taken from the copy made at the start:
                // if another account has become the remembered one meanwhile, its password must
                // not be overwritten.
                Env().m_accountPassword = *dialog.ChangedPassword();
                SaveSettingsOrTell();
            }
        });
}

} // namespace account_commands
