/*
 * Moves settings between the shared environment and the dialog's plain copy, and asks the account
 * service about typed data. Load() fills the copy, the dialog edits it, and Store() writes it back
 * to the environment, the canvas and the registry settings. Saving the settings file is a separate
 * step, SaveSettingsOrTell().
 */
#include "app/SystemSettings.h"

#include "canvas/CanvasController.h"
#include "document/CEnvParam.h"
#include "online/AgentQueries.h"
#include "online/UserAccounts.h"
#include "platform/ArchiveError.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"

#include <QDir>

#include <cmath>

SystemSettings SystemSettings::Load(const CanvasController* canvas)
{
    const CEnvParam& env = Env();
    SystemSettings s;
    s.quality = canvas ? canvas->ResolutionIndex() : env.m_renderQuality;
    s.turnSpeed = env.m_pageTurnSpeed;
    s.gridSpacing = env.m_gridStep;
    s.ruler = env.m_useRuler;
    s.grid = env.m_useGrid;
    s.undoLevels = env.m_undoCount;
    s.keyStep = env.m_nudgeStep;
    s.layoutMode = env.m_thumbListAtTop;
    s.templateSet = env.m_templateSet;
    s.chooseTypeAtStart = env.m_chooseAlbumTypeAtStart;
    s.orderByMail = env.m_sendOrderByMail;
    s.editTitlePage = env.m_allowFlyPageEdit;
    s.account = env.m_accountId;
    s.agent = env.m_serviceAgent;
    s.code = env.m_agentCode;
    // Only the fact that a password exists is passed on. newPassword stays unset, which Store()
    // reads as no change.
    s.hasStoredPassword = !env.m_accountPassword.empty();
    s.autoUseAccount = env.m_autoUseAccount;
    return s;
}

std::string SystemSettings::Password() const
{
    // A cleared password is a set but empty newPassword, so it wins over the stored one.
    return newPassword ? *newPassword : Env().m_accountPassword;
}

void SystemSettings::Store(CanvasController* canvas) const
{
    CEnvParam& env = Env();
    env.m_renderQuality = quality;
    if (canvas)
        canvas->SetResolutionIndex(quality);
    env.m_pageTurnSpeed = turnSpeed;
    env.m_gridStep = gridSpacing;
    env.m_useRuler = ruler;
    env.m_useGrid = grid;
    env.m_undoCount = undoLevels;
    env.m_nudgeStep = keyStep;
    env.m_thumbListAtTop = layoutMode;
    env.m_templateSet = templateSet;
    env.m_chooseAlbumTypeAtStart = chooseTypeAtStart;
    env.m_sendOrderByMail = orderByMail;
    env.m_allowFlyPageEdit = editTitlePage;
    env.m_accountId = account;
    if (newPassword)
        env.m_accountPassword = *newPassword;
    env.m_serviceAgent = agent;
    env.m_agentCode = code;
    env.m_autoUseAccount = autoUseAccount;
    env.WriteRegistrySettings(switchStyle, 0);
    if (!switchStyle) {
        // Unticking withdraws a switch asked for earlier in this run.
        const QString key = QString::fromLatin1(CEnvParam::kSettingsKey);
        const QString stored = platform::SettingsStore::GetString(key, QStringLiteral("INTERFACESTYLE"));
        // As WriteRegistrySettings: a refused value is told with SaveSettings.
        if (InitialSwitchStyle(stored, env.m_interfaceStyle))
            (void)WriteRegistryString(key, QStringLiteral("INTERFACESTYLE"),
                                std::to_string(env.m_interfaceStyle + 10).c_str());
    }
}

QString SystemSettings::PixelsToCentimetresText(double pixels, double dpi)
{
    // Without a resolution there is nothing to divide by.
    if (dpi <= 0)
        return QStringLiteral("0.0");
    return QString::asprintf("%3.1f", pixels * double(2.54f) / dpi).trimmed();
}

// Truncates towards zero: 1 cm at 300 dpi is 118.11, so 118 pixels. Values that are not finite or
// reach 1e9 give 0, which keeps the conversion within int.
int SystemSettings::CentimetresToPixels(double centimetres, double dpi)
{
    const double v = centimetres * dpi / double(2.54f);
    return std::isfinite(v) && std::fabs(v) < 1e9 ? int(std::trunc(v)) : 0;
}

// The stored value is the style plus 10. With style 1 in use, "11" gives 0 and "12" gives 1; empty
// text, text that is no number and numbers below 10 give 0.
int SystemSettings::InitialSwitchStyle(const QString& registryValue, int styleInUse)
{
    bool ok = false;
    const int number = registryValue.trimmed().toInt(&ok);
    if (!ok || number < 10)
        return 0;
    return number != styleInUse + 10 ? 1 : 0;
}

AccountChecks AccountChecks::Service()
{
    AccountChecks checks;
    checks.checkUserPassword = CheckUserPassword;
    checks.checkAgentCode = CheckAgentCode;
    checks.readUserType = [](const std::string& account) { return ReadUserInfo(account)[tagUSERINFO::UserType]; };
    return checks;
}

// Either check may be unset. Without a password check, user is 0 for a typed account; without an
// agent check, agent keeps its 1.
AccountAnswers AccountAnswers::Ask(const AccountChecks& checks, const std::string& account, const std::string& password,
                                   const std::string& agent, const std::string& code)
{
    AccountAnswers answers;
    // An empty account counts as a wrong password without asking the service.
    answers.user = account.empty() ? 1 : checks.checkUserPassword ? checks.checkUserPassword(account, password) : 0;
    if (!code.empty() && checks.checkAgentCode)
        answers.agent = checks.checkAgentCode(agent, code);
    // Has to follow the password check, as only its answer 2 allows the question.
    if (answers.user == 2 && checks.readUserType)
        answers.userType = checks.readUserType(account);
    return answers;
}

bool SaveSettingsOrTell()
{
    // Any result other than 1 counts as a failure.
    if (Env().SaveSettings() == 1)
        return true;
    platform::ShowMessage(QStringLiteral("出现错误，无法完成操作!\n%1：%2")
                              .arg(QString::fromUtf8(platform::UserMessageFor(platform::ArchiveCause::ReadWrite)),
                                   QDir::toNativeSeparators(CEnvParam::SettingsFilePath())),
                          platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}
