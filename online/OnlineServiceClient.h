#pragma once

#include "document/OnlineServices.h"

// What the document model and the shell use of the online service, served
// by the remote database client. Install() puts it in the environment.
class OnlineServiceClient : public OnlineServices {
public:
    int CountResourceUpdates() override;
    tagSYSTEMINFO ReadSystemInfo(int row) override;
    void CountDailyLogin() override;

    // Sets the environment's online services to the program's one client.
    static void Install();
};
