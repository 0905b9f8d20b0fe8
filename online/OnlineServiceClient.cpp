#include "online/OnlineServiceClient.h"

#include "document/CEnvParam.h"
#include "online/RemoteDatabase.h"
#include "online/ResourceUpdates.h"
#include "online/SystemInfoQueries.h"

int OnlineServiceClient::CountResourceUpdates()
{
    std::vector<tagRESPARAM> updates;
    (void)ListResourceUpdates(updates); // the count is the list's; a service that cannot answer leaves it empty
    return static_cast<int>(updates.size());
}

tagSYSTEMINFO OnlineServiceClient::ReadSystemInfo(int row)
{
    return ::ReadSystemInfo(row);
}

void OnlineServiceClient::CountDailyLogin()
{
    ::CountDailyLogin();
}

void OnlineServiceClient::Install()
{
    static OnlineServiceClient client;
    Env().SetOnlineServices(&client);
}
