#pragma once

#include <string>

// What the order dialogs show of the service: its payee details on the
// payment page and its contact on the order message. Settings of the
// installation ("ServiceDetails"); texts are GBK.
struct ServiceDetails {
    std::string payeeName; // the payee account's name
    std::string payeeBank;
    std::string payeeAccount; // the account number
    std::string shopAddress;
    std::string contactPhone;
    std::string contactPerson;
    std::string contactAddress;

    static ServiceDetails Load();
    // False when the settings could not be written.
    [[nodiscard]] static bool Store(const ServiceDetails& details);
};
