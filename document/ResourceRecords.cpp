/*
 * Copies a resource record as a new value, into an existing record, or onto the end of a list.
 */
#include "document/ResourceRecords.h"

tagRESPARAM CopyResourceRecord(const tagRESPARAM& record)
{
    return record;
}

void AssignResourceRecord(tagRESPARAM& target, const tagRESPARAM& source)
{
    target.strings = source.strings;
    target.numbers = source.numbers;
}

void AppendResourceRecord(std::vector<tagRESPARAM>& list, const tagRESPARAM& record)
{
    list.push_back(record);
}
