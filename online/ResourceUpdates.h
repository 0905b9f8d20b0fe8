#pragma once

#include "document/tagRESPARAM.h"

#include <vector>

// The service's RESOURCEMAN table: every downloadable library resource, the
// folder it goes to and the date of its last update.

// Appends every resource that applies to this program (its applicability
// text holds a 1), is below level 5 and is missing or outdated in
// "Resource.ini"; status text "需要更新". 1 when the list is not empty
// afterwards. Silent in every failure.
[[nodiscard]] int ListResourceUpdates(std::vector<tagRESPARAM>& updates);
// A copy of the record (category and local folder set) completed from the
// table; as given when the service cannot be asked.
tagRESPARAM ReadResourceInfo(const tagRESPARAM& record);
// Completes every record the same way over one connection; records the
// table lacks, and all of them when the service cannot be asked, stay as
// given. Silent: the caller reports what could not be fetched.
void CompleteResourceRecords(std::vector<tagRESPARAM>& records);
