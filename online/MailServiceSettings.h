#pragma once

#include <string>

// The service's mail account that every CSmtpOp starts with. Kept in the
// settings ("MailService"); the password only sealed with the user's
// secret key, never in the clear.
struct MailServiceSettings {
    std::string serverHost;
    std::string account;
    std::string password;
    std::string sender;
    int serverPort = 25;
    // The service's contact address: where feedback mails go, and the
    // sender shown on order confirmations.
    std::string contact{};
    // The sender shown on the activation-code mail of a registration.
    std::string registrationSender{};
    // Certificates the mail server's must chain to (a file path); empty:
    // the system's trust store.
    std::string trustFile{};

    static MailServiceSettings Load();
    // False when the settings could not be written or the key is unusable.
    [[nodiscard]] static bool Store(const MailServiceSettings& settings);
};
