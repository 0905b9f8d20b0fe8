#pragma once

#include "library/tagTEMPLATEINFO.h"

#include <vector>

// Appends the service's templates of that set (all when the set is 0), in
// the server's order, to the list; it does not empty the list first. A row
// without a set belongs to set 1, one without a download mode is fetched by
// HTTP. An unreachable service adds nothing, without a message.
void ReadTemplateList(std::vector<tagTEMPLATEINFO>& templates, int templateSet);
