#pragma once

#include "document/tagRESPARAM.h"

#include <QString>

#include <string>
#include <vector>

// "Resource.ini": what the program downloaded, one line per resource,
// "menu<category>=<name>,<local folder>,<update date>" (GBK, CR LF). A line
// belongs to a resource when it contains the resource's category and its
// local folder. Written to the user's data folder; read from there, else
// from the installation.

// 1 when the file records the resource with an update date (a text with
// "/") not older than the record's; 1 too when the record has no category
// or file name (nothing to fetch). Creates the file empty when there is none.
int IsResourceCurrent(const tagRESPARAM& record);
// Records the update date of a fetched resource: a newer date replaces the
// resource's lines, a resource without one gets its line at the end.
void RecordResourceVersion(const tagRESPARAM& record);

namespace resource_ini {
QString WritablePath();
// Makes the file empty in the user's folder when there is none; true when
// one was there.
bool EnsureFile();
// The file's lines (GBK, without line ends); empty when there is none.
std::vector<std::string> ReadLines();
int IsCurrentIn(const std::vector<std::string>& lines, const tagRESPARAM& record);
} // namespace resource_ini
