#pragma once

#include <QString>

// The service's settings of an installation given as "name=value" lines
// (UTF-8; empty lines and lines starting with "#" are skipped), the way
// "Velmora --set-service-settings" reads them from its standard input so
// that the mail password shows in no process list:
//   mail account: server, port, account, password, sender, contact,
//                 registration-sender, trust-file (certificates the
//                 server's must chain to after STARTTLS; empty: the system's)
//   order pages:  payee-name, payee-bank, payee-account, shop-address,
//                 contact-phone, contact-person, contact-address
// A name not given keeps its stored value; "name=" empties it.
namespace service_settings_input {

struct [[nodiscard]] Result {
    bool ok = false;
    QString error; // what was wrong, without any value given
};

// Checks every line first and stores nothing when one is wrong.
Result Apply(const QString& text);
// The names understood, one a line, for the usage text.
QString Names();

} // namespace service_settings_input
