/*
 * Changes the stored mail account and payee details from a text of name=value lines. Apply loads
 * both settings, overwrites the fields named in the text and writes a group back only if one of
 * its names came up. Two tables map each text name to a member pointer, and Names lists the same
 * tables. A fault in the loop returns at once, so nothing is stored until the last line has
 * passed.
 */
#include "online/ServiceSettingsInput.h"

#include "online/AccountRules.h"
#include "online/MailServiceSettings.h"
#include "online/ServiceDetails.h"
#include "platform/Gbk.h"

#include <QStringList>

#include <map>

namespace service_settings_input {

namespace {

using MailField = std::string MailServiceSettings::*;
using DetailField = std::string ServiceDetails::*;

// A new text setting needs only a row here to be parsed and listed. port is absent because it is
// an int and these pointers are to strings; Apply and Names handle it by hand.
const std::map<QString, MailField>& mailFields()
{
    static const std::map<QString, MailField> fields{
        {QStringLiteral("server"), &MailServiceSettings::serverHost},
        {QStringLiteral("account"), &MailServiceSettings::account},
        {QStringLiteral("password"), &MailServiceSettings::password},
        {QStringLiteral("sender"), &MailServiceSettings::sender},
        {QStringLiteral("contact"), &MailServiceSettings::contact},
        {QStringLiteral("registration-sender"), &MailServiceSettings::registrationSender},
        {QStringLiteral("trust-file"), &MailServiceSettings::trustFile},
    };
    return fields;
}

const std::map<QString, DetailField>& detailFields()
{
    static const std::map<QString, DetailField> fields{
        {QStringLiteral("payee-name"), &ServiceDetails::payeeName},
        {QStringLiteral("payee-bank"), &ServiceDetails::payeeBank},
        {QStringLiteral("payee-account"), &ServiceDetails::payeeAccount},
        {QStringLiteral("shop-address"), &ServiceDetails::shopAddress},
        {QStringLiteral("contact-phone"), &ServiceDetails::contactPhone},
        {QStringLiteral("contact-person"), &ServiceDetails::contactPerson},
        {QStringLiteral("contact-address"), &ServiceDetails::contactAddress},
    };
    return fields;
}

[[nodiscard]] bool isAddressName(const QString& name)
{
    return name == QLatin1String("sender") || name == QLatin1String("contact") ||
           name == QLatin1String("registration-sender");
}

// Tabs count as control characters too. Outer ones are already trimmed from values other than the
// password, so there only an inner tab is refused.
[[nodiscard]] bool hasControl(const QString& value)
{
    for (QChar c : value)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

Result fault(int line, const QString& what)
{
    // what goes in last, so a % sequence in a name quoted from the input is not taken for a
    // placeholder.
    return {false, QStringLiteral("line %1: %2").arg(line).arg(what)};
}

} // namespace

Result Apply(const QString& text)
{
    MailServiceSettings mail = MailServiceSettings::Load();
    ServiceDetails details = ServiceDetails::Load();
    bool mailGiven = false;
    bool detailsGiven = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Without this a password from a text with CRLF line ends would carry the CR and be
        // refused by hasControl.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        // The first = splits, so a value may hold more of them: "Password = a=b" gives the name
        // password and the value " a=b" with its blank.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return fault(i + 1, QStringLiteral("not name=value"));
        const QString name = line.left(equals).trimmed().toLower();
        // A password keeps its blanks; other values lose the outer ones.
        const QString raw = line.mid(equals + 1);
        const QString value = name == QLatin1String("password") ? raw : raw.trimmed();
        if (hasControl(value))
            return fault(i + 1, QStringLiteral("%1 holds a control character").arg(name));
        if (name == QLatin1String("port")) {
            bool number = false;
            // An empty port fails toInt and is refused, so unlike the text settings it cannot be
            // emptied.
            const int port = value.toInt(&number);
            if (!number || port <= 0 || port > 65535)
                return fault(i + 1, QStringLiteral("port is not a port number"));
            mail.serverPort = port;
            mailGiven = true;
        } else if (const auto m = mailFields().find(name); m != mailFields().end()) {
            // An empty address passes, which is how a stored one is cleared.
            if (isAddressName(name) && !value.isEmpty() && !account_rules::IsMailAddress(value))
                return fault(i + 1, QStringLiteral("%1 is not an e-mail address").arg(name));
            if (name == QLatin1String("server") && value.contains(QLatin1Char(' ')))
                return fault(i + 1, QStringLiteral("server is not a host name"));
            // A path stays a local (UTF-8) path.
            mail.*(m->second) = name == QLatin1String("trust-file") ? value.toStdString() : platform::ToGbk(value);
            mailGiven = true;
        } else if (const auto d = detailFields().find(name); d != detailFields().end()) {
            details.*(d->second) = platform::ToGbk(value);
            detailsGiven = true;
        } else {
            return fault(i + 1, QStringLiteral("unknown name \"%1\"").arg(name));
        }
    }
    // The mail account goes first; if it cannot be stored, the details are not written either.
    if (mailGiven && !MailServiceSettings::Store(mail))
        return {false, QStringLiteral("the mail account could not be stored (is the secret key usable?)")};
    if (detailsGiven && !ServiceDetails::Store(details))
        return {false, QStringLiteral("the service details could not be stored")};
    return {true, {}};
}

QString Names()
{
    // The maps iterate in key order, so after port each group comes out alphabetically.
    QStringList names{QStringLiteral("port")};
    for (const auto& [name, field] : mailFields())
        names << name;
    for (const auto& [name, field] : detailFields())
        names << name;
    return names.join(QLatin1Char('\n'));
}

} // namespace service_settings_input
