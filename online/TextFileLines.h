#pragma once

#include <QString>

#include <string>
#include <vector>

// The program's small text lists ("orderinfo.txt", "Resource.ini"): GBK
// lines ended by CR LF, rewritten whole through a temporary sibling and a
// rename, so a failure never leaves half a list.
namespace text_file {

// The file's lines without their ends; true (and no lines) when the file
// does not exist, false when it cannot be read.
[[nodiscard]] bool ReadLines(const QString& path, std::vector<std::string>& lines);
// Writes the lines, each followed by CR LF, over the file (its folder made
// when missing). False when it could not be written whole.
[[nodiscard]] bool WriteLines(const QString& path, const std::vector<std::string>& lines);
// Appends the lines to the file by writing it anew (existing content first).
[[nodiscard]] bool AppendLines(const QString& path, const std::vector<std::string>& lines);
// A value as one line: CR and LF dropped, so it cannot break the list apart.
std::string OneLine(const std::string& value);
// "文件读写错误!"
void ReportFileError();

} // namespace text_file
