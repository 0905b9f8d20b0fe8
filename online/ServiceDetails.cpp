/*
 * Loads and saves the service's payment and contact details in the settings store, converting
 * between the GBK of the fields and the store's QString. Both directions walk the same table of
 * names and fields.
 */
#include "online/ServiceDetails.h"

#include "platform/Gbk.h"
#include "platform/SettingsStore.h"

namespace {

const QString kKey = QStringLiteral("ServiceDetails");

// Pairs a setting's name with the member that holds it, so a new detail needs just one more row in
// kValues to be both loaded and stored.
struct Value {
    const char* name;
    std::string ServiceDetails::*field;
};
constexpr Value kValues[] = {
    {"PAYEENAME", &ServiceDetails::payeeName},           {"PAYEEBANK", &ServiceDetails::payeeBank},
    {"PAYEEACCOUNT", &ServiceDetails::payeeAccount},     {"SHOPADDRESS", &ServiceDetails::shopAddress},
    {"CONTACTPHONE", &ServiceDetails::contactPhone},     {"CONTACTPERSON", &ServiceDetails::contactPerson},
    {"CONTACTADDRESS", &ServiceDetails::contactAddress},
};

} // namespace

ServiceDetails ServiceDetails::Load()
{
    ServiceDetails details;
    for (const Value& value : kValues)
        details.*value.field =
            platform::ToGbk(platform::SettingsStore::GetString(kKey, QString::fromLatin1(value.name)));
    return details;
}

bool ServiceDetails::Store(const ServiceDetails& details)
{
    // Stops at the first value that cannot be written; those before it stay stored, so false can
    // mean a partly saved set.
    for (const Value& value : kValues)
        if (!platform::SettingsStore::SetString(kKey, QString::fromLatin1(value.name),
                                                platform::FromGbk(details.*value.field)))
            return false;
    return true;
}
