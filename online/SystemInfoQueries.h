#pragma once

#include "document/tagSYSTEMINFO.h"

#include <string>

// The service's SYSTEMINFO table: row 1 configures the program (version,
// release date, the two FTP servers), row 11 describes the update pack.
inline constexpr int kSystemInfoConfigurationRow = 1;
inline constexpr int kSystemInfoUpdatePackRow = 11;

// The row with that ID; found flag 0 when it is missing or the database does
// not answer (a failed connection is silent).
tagSYSTEMINFO ReadSystemInfo(int id);
// One column of row 1 by its name (GBK), trailing blanks removed; empty when
// it cannot be read. The name selects a column of the row read, it never
// becomes part of a command.
std::string GetSystemInfoField(const std::string& columnName);
