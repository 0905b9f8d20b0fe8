#pragma once

#include "document/tagRESPARAM.h"

#include <vector>

// Copying resource records (the eleven strings and four numbers).
tagRESPARAM CopyResourceRecord(const tagRESPARAM& record);
void AssignResourceRecord(tagRESPARAM& target, const tagRESPARAM& source);
void AppendResourceRecord(std::vector<tagRESPARAM>& list, const tagRESPARAM& record);
