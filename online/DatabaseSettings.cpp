/*
 * Turns the installation's connection text into database settings, builds from them what the Qt
 * SQL driver needs, and keeps the text itself sealed in the settings store. StoredConnectionText
 * reads and unseals the text, Parse splits it into fields, and DriverName and OdbcConnectionString
 * work on the parsed result. Parse touches no storage, and the storing side does not check the
 * text, so a text that Parse refuses can still be stored.
 */
#include "online/DatabaseSettings.h"

#include "platform/SecretBox.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QStringList>

namespace {

const QString kSettingsKey = QStringLiteral("DIVezarede\\VelmoraRecord");
const QString kConnectionValue = QStringLiteral("DBCONNECTION");

// FreeTDS as installed by Debian's tdsodbc; the registered name otherwise.
QString freeTdsDriver()
{
    const QString path = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    return QFile::exists(path) ? path : QStringLiteral("FreeTDS");
}

// Braces let an ODBC value hold a ';', and a '}' inside is doubled so that it does not end the
// value: a}b becomes {a}}b}.
QString braced(const QString& value)
{
    QString text = value;
    text.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + text + QLatin1Char('}');
}

// "host,port" (the SQL Server form) or "host:port".
void splitServer(const QString& server, DatabaseSettings& settings)
{
    // A comma wins over a colon. A colon counts only when it is the sole one, so an address with
    // several colons stays whole as the host.
    qsizetype at = server.lastIndexOf(QLatin1Char(','));
    if (at < 0 && server.count(QLatin1Char(':')) == 1)
        at = server.indexOf(QLatin1Char(':'));
    // Stands when no valid port follows: "db,1433" gives host db and port 1433, while "db,abc"
    // stays whole as the host and leaves the port as it was.
    settings.host = server;
    if (at < 0)
        return;
    bool ok = false;
    const int port = server.mid(at + 1).trimmed().toInt(&ok);
    if (ok && port > 0 && port < 65536) {
        settings.host = server.left(at).trimmed();
        settings.port = port;
    }
}

} // namespace

std::optional<DatabaseSettings> DatabaseSettings::Parse(const QString& connectionText)
{
    DatabaseSettings settings;
    QString provider;
    // Entries apply in order, so a later one replaces an earlier one: "Server=db,1433;Port=1500"
    // ends with port 1500.
    for (const QString& entry : connectionText.split(QLatin1Char(';'))) {
        // Split at the first '=' only, so a password may contain more of them.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = entry.left(equals).trimmed().toLower();
        const QString value = entry.mid(equals + 1).trimmed();
        if (key == QLatin1String("provider"))
            provider = value.toLower();
        else if (key == QLatin1String("server") || key == QLatin1String("data source"))
            splitServer(value, settings);
        else if (key == QLatin1String("port"))
            settings.port = value.toInt();
        else if (key == QLatin1String("database") || key == QLatin1String("initial catalog"))
            settings.database = value;
        else if (key == QLatin1String("uid") || key == QLatin1String("user id"))
            settings.user = value;
        else if (key == QLatin1String("pwd") || key == QLatin1String("password"))
            settings.password = value;
    }
    if (provider.startsWith(QLatin1String("sqloledb")) || provider.startsWith(QLatin1String("sqlncli")) ||
        provider.startsWith(QLatin1String("msoledbsql")) || provider == QLatin1String("sqlserver"))
        settings.kind = Kind::SqlServer;
    else if (provider == QLatin1String("postgresql") || provider == QLatin1String("qpsql"))
        settings.kind = Kind::PostgreSql;
    else
        return std::nullopt;
    // Port 0 passes: it stands for no port given, and a port entry that is no number also gives 0.
    if (settings.host.isEmpty() || settings.port < 0 || settings.port > 65535)
        return std::nullopt;
    return settings;
}

QString DatabaseSettings::DriverName() const
{
    return kind == Kind::SqlServer ? QStringLiteral("QODBC") : QStringLiteral("QPSQL");
}

QString DatabaseSettings::OdbcConnectionString() const
{
    QStringList entries;
    entries << QStringLiteral("DRIVER=") + braced(freeTdsDriver()) << QStringLiteral("SERVER=") + braced(host)
            << QStringLiteral("PORT=") + QString::number(port > 0 ? port : 1433);
    // Without this entry the server chooses the login's own default database.
    if (!database.isEmpty())
        entries << QStringLiteral("DATABASE=") + braced(database);
    entries << QStringLiteral("UID=") + braced(user) << QStringLiteral("PWD=") + braced(password)
            << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8");
    return entries.join(QLatin1Char(';')) + QLatin1Char(';');
}

QString DatabaseSettings::StoredConnectionText()
{
    const std::string stored = platform::SettingsStore::GetString(kSettingsKey, kConnectionValue).toStdString();
    if (stored.empty())
        return {};
    const QString text = QString::fromStdString(platform::UnprotectSecretText(stored));
    // Entered by hand in the clear: sealed now, so the password does not stay
    // readable in the settings file.
    if (!platform::IsProtectedSecretText(stored))
        (void)StoreConnectionText(text); // not written: sealed at a later read
    return text;
}

bool DatabaseSettings::StoreConnectionText(const QString& connectionText)
{
    // An empty text means no setting, so the entry is removed instead of an empty value being
    // sealed.
    if (connectionText.isEmpty()) {
        platform::SettingsStore::Remove(kSettingsKey, kConnectionValue);
        return true;
    }
    // An empty result means the text could not be sealed; the old setting then stays, and the new
    // text is not written in the clear.
    const std::string sealed = platform::ProtectSecretText(connectionText.toStdString());
    if (sealed.empty())
        return false;
    return platform::SettingsStore::SetString(kSettingsKey, kConnectionValue, QString::fromStdString(sealed));
}
