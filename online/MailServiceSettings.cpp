#include "online/MailServiceSettings.h"

#include "platform/Gbk.h"
#include "platform/SecretBox.h"
#include "platform/SettingsStore.h"

namespace {

const QString kKey = QStringLiteral("MailService");

std::string value(const char* name)
{
    return platform::ToGbk(platform::SettingsStore::GetString(kKey, QString::fromLatin1(name)));
}

} // namespace

MailServiceSettings MailServiceSettings::Load()
{
    MailServiceSettings settings;
    settings.serverHost = value("SERVER");
    settings.account = value("ACCOUNT");
    settings.sender = value("SENDER");
    const QByteArray sealed =
        QByteArray::fromBase64(platform::SettingsStore::GetString(kKey, QStringLiteral("PASSWORD")).toLatin1());
    if (!sealed.isEmpty()) {
        platform::SecretBox box;
        if (const auto plain = box.Unprotect(sealed))
            settings.password = plain->toStdString();
    }
    return settings;
}

bool MailServiceSettings::Store(const MailServiceSettings& settings)
{
    using platform::SettingsStore;
    platform::SecretBox box;
    const QByteArray sealed = box.Protect(QByteArray::fromStdString(settings.password));
    if (!box.IsReady() || sealed.isEmpty())
        return false;
    return SettingsStore::SetString(kKey, QStringLiteral("SERVER"), platform::FromGbk(settings.serverHost)) &&
           SettingsStore::SetString(kKey, QStringLiteral("ACCOUNT"), platform::FromGbk(settings.account)) &&
           SettingsStore::SetString(kKey, QStringLiteral("SENDER"), platform::FromGbk(settings.sender)) &&
           SettingsStore::SetString(kKey, QStringLiteral("PASSWORD"), QString::fromLatin1(sealed.toBase64()));
}
