/*
 * Moves the mail account between the settings store and a MailServiceSettings value. Load fills a
 * value key by key and keeps the struct's default where the stored port or password can't be used;
 * Store writes the same keys back. The host, account, sender and contact texts are GBK in the
 * struct and QString in the store, so both directions have to convert alike.
 */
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
    settings.contact = value("CONTACT");
    settings.registrationSender = value("REGISTRATIONSENDER");
    // The path skips the GBK helper: it is UTF-8 in the struct, and Store turns it back with
    // fromStdString.
    settings.trustFile = platform::SettingsStore::GetString(kKey, QStringLiteral("TRUSTFILE")).toStdString();
    bool number = false;
    const int port = platform::SettingsStore::GetString(kKey, QStringLiteral("PORT")).toInt(&number);
    // Text such as "abc", "0" or "70000" leaves the default port 25 in place.
    if (number && port > 0 && port < 65536)
        settings.serverPort = port;
    const QByteArray sealed =
        QByteArray::fromBase64(platform::SettingsStore::GetString(kKey, QStringLiteral("PASSWORD")).toLatin1());
    // With no sealed password, or when Unprotect gives nothing back, the password stays empty and
    // the other fields are still returned.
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
    // Checked before the first SetString, so that without a sealed password none of the mail keys
    // is changed here.
    if (!box.IsReady() || sealed.isEmpty())
        return false;
    // The chain stops at the first write that fails; keys written before it keep their new values.
    return SettingsStore::SetString(kKey, QStringLiteral("SERVER"), platform::FromGbk(settings.serverHost)) &&
           SettingsStore::SetString(kKey, QStringLiteral("ACCOUNT"), platform::FromGbk(settings.account)) &&
           SettingsStore::SetString(kKey, QStringLiteral("SENDER"), platform::FromGbk(settings.sender)) &&
           SettingsStore::SetString(kKey, QStringLiteral("PORT"), QString::number(settings.serverPort)) &&
           SettingsStore::SetString(kKey, QStringLiteral("CONTACT"), platform::FromGbk(settings.contact)) &&
           SettingsStore::SetString(kKey, QStringLiteral("REGISTRATIONSENDER"),
                                    platform::FromGbk(settings.registrationSender)) &&
           SettingsStore::SetString(kKey, QStringLiteral("TRUSTFILE"), QString::fromStdString(settings.trustFile)) &&
           SettingsStore::SetString(kKey, QStringLiteral("PASSWORD"), QString::fromLatin1(sealed.toBase64()));
}
