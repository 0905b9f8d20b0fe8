#pragma once

#include "document/tagRESPARAM.h"

// What the document model uses of the online service. The online subsystem
// implements it and sets CEnvParam::m_pOnlineServices at start-up.
class OnlineServices {
public:
    virtual ~OnlineServices() = default;

    // The record completed from the service's resource table, looked up by
    // category (string 0) and local folder (string 3); unchanged when the
    // service cannot be asked.
    virtual tagRESPARAM ReadResourceInfo(const tagRESPARAM& record) = 0;
};
