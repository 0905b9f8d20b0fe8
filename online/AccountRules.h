#pragma once

#include <QString>

#include <cstdint>

// The rules of the account forms: field limits, the hints shown while
// typing and the checks of registration, modification, password change and
// activation, with their messages. Texts are what the fields hold.
namespace account_rules {

// Field limits in characters.
enum Limit : int {
    kAccountLimit = 20,
    kPasswordLimit = 20,
    kFullNameLimit = 20,
    kAddressLimit = 200,
    kPhoneLimit = 20, // office, home and mobile
    kEmailLimit = 50,
    kPostcodeLimit = 10,
    kAgentLimit = 20,
    kCodeLimit = 20,
};

// local@domain: printable ASCII without blanks, angle brackets, quotes or
// other specials, one "@", a dotted domain of letters, digits and hyphens,
// at most kEmailLimit characters. What goes into RCPT TO must be one plain
// address.
[[nodiscard]] bool IsMailAddress(const QString& address);

// Hint of the account field (label 1113) when it loses the focus; exists:
// the service has a row of that account.
QString AccountHint(const QString& account, bool exists);
// Hint of the confirmation field (label 1114).
QString ConfirmationHint(const QString& password, const QString& confirmation);
// Hint of the e-mail field (label 1135); empty clears it (also for an
// empty field, which leaves the label as it was: see EmailHintApplies).
QString EmailHint(const QString& email);
[[nodiscard]] inline bool EmailHintApplies(const QString& email)
{
    return !email.isEmpty();
}

// Registration, in the order they are told: the account and e-mail checks
// that need no service (empty when they pass), then an existing account,
// then the password confirmation.
QString RegistrationFormFault(const QString& account, const QString& email);
QString RegistrationExistsText();
QString RegistrationPasswordFault(const QString& password, const QString& confirmation);

// Modification: the e-mail must be an address.
QString ModificationFault(const QString& email);

// Password change: new and confirmation equal (empty when they are).
QString NewPasswordFault(const QString& password, const QString& confirmation);
QString OldPasswordWrongText();

// The typed activation code as its leading decimal number (leading blanks
// and zeros allowed, anything after the digits ignored; 0 without digits).
int32_t ParseActivationCode(const QString& text);

} // namespace account_rules
