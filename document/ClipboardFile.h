#pragma once

#include <QString>

// The clipboard formats of the program ("AlbumPage", "AlbumImage") carry
// only the path of a file in the private temporary folder, as a
// zero-terminated UTF-8 string.
namespace clipboard_file {

// The file's place in the private temporary folder; empty without one.
QString PathInTempFolder(const char* fileName);
// The clipboard holds data of the format.
[[nodiscard]] bool Holds(const char* format);
// Puts the path on the clipboard under the format.
void Offer(const char* format, const QString& path);
// The path the clipboard names under the format, accepted only when it is
// our own file: the clipboard is shared with every program, and a planted
// path must not make a paste read some other file. Empty otherwise.
QString OwnPath(const char* format, const QString& own);
// "黏贴失败!"
void ReportPasteFailed();

} // namespace clipboard_file
