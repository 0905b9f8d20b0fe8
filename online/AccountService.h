#pragma once

#include "online/tagUSERINFO.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// What the account dialogs ask of the service, each a blocking call for a
// worker thread: the form's lists, registration with its code mail,
// activation, a new code, modification and the password change. Texts of
// records are GBK; messages are the dialogs' own.
namespace account_service {

// The professions, provinces and the cities of the chosen province, with
// the entries chosen: the last entry equal to the wanted one, else the
// first. readable is false when a list could not be read (the dialog then
// ends); an empty profession list stops the loading there.
struct FormLists {
    bool readable = false;
    std::vector<std::string> professions, provinces, cities;
    int profession = -1, province = -1, city = -1;
};
FormLists LoadFormLists(const std::string& profession, const std::string& province, const std::string& city);
// The cities of a province, the wanted one chosen (else the first).
FormLists LoadCities(const std::string& province, const std::string& city);
// The index chosen in a list: the last entry equal to wanted, else 0; -1
// for an empty list.
int Pick(const std::vector<std::string>& list, const std::string& wanted);

// Whether the service has a row of the account; answered is false when it
// could not be asked.
struct Existence {
    bool answered = false;
    bool exists = false;
};
Existence AccountExists(const std::string& accountId);

// A registration of the form (UserID, Password and the personal fields);
// the checks that need no service have passed. Stays open with a message,
// or is registered (the code mailed or not) and closes after its message.
struct [[nodiscard]] RegistrationOutcome {
    bool registered = false;
    bool mailed = false;
    QString message;
};
RegistrationOutcome Register(const tagUSERINFO& form, const std::string& confirmation);
// The code mail of a registration or of a new code: to the account's
// e-mail, from the registration sender. True when the server took it.
[[nodiscard]] bool MailActivationCode(const std::string& accountId, const std::string& email, int32_t code);

// Before the activation dialog opens: the remembered account's row.
struct ActivationStart {
    bool open = false; // the dialog opens with row
    QString message;   // else what is told (empty: the service has told it)
    tagUSERINFO row;
};
ActivationStart PrepareActivation(const std::string& accountId);
// The typed code for the account: the message to show; activated is true
// when the account is now active.
struct [[nodiscard]] ActivationOutcome {
    bool activated = false;
    QString message;
};
ActivationOutcome Activate(const std::string& accountId, const QString& typedCode);
// A new code set on the server and mailed to the row's e-mail.
QString ResendActivationCode(const tagUSERINFO& row);

// Before the modification dialog opens: the remembered account and its
// password must match on the server.
struct ModificationStart {
    bool open = false;
    QString message;
    tagUSERINFO row;
};
ModificationStart PrepareModification(const std::string& accountId, const std::string& password);
// The row's personal data, then the password when a change is pending
// (oldPassword matched when it was typed). passwordChanged: the server
// took the new one.
struct [[nodiscard]] ModificationOutcome {
    bool written = false;
    bool passwordChanged = false;
    QString message; // empty when nothing needs saying
};
ModificationOutcome Modify(const tagUSERINFO& row, const std::string* oldPassword, const std::string* newPassword);

} // namespace account_service
