#pragma once

#include "document/tagRESPARAM.h"
#include "document/tagSYSTEMINFO.h"

// The product the service knows this program by.
inline constexpr int kServiceProductId = 3;

// What the document model uses of the online service. The online subsystem
// implements it and sets CEnvParam::m_pOnlineServices at start-up.
class OnlineServices {
public:
    virtual ~OnlineServices() = default;

    // The number of library resources the service has newer than
    // "Resource.ini" records (0 when it cannot be asked).
    virtual int CountResourceUpdates() = 0;
    // The service's system information row (1: the program's configuration);
    // its found flag stays 0, without a message, when the database does not
    // answer.
    virtual tagSYSTEMINFO ReadSystemInfo(int row) = 0;
    // Adds one to the day's login count of the running edition.
    virtual void CountDailyLogin() = 0;
};
