#pragma once

#include <QString>

#include <string_view>

// Names that come from outside (pack records, "Resource.ini" lines) and are
// joined below a folder of the program.
namespace library_names {

// True for a name that stays below the folder it is joined to: not absolute
// (no leading "/" or "\\", no drive "x:"), and no "." or ".." part between
// either separator. The empty name is relative (it stands for the folder).
[[nodiscard]] bool IsRelativeBelow(std::string_view name);

// True for a name that is exactly one file or folder name: not empty, not
// "." or "..", no separator, drive colon or control character. Names that
// come from the service (database rows, FTP listings) must pass before they
// are joined to a local folder; they are skipped otherwise, never rewritten.
[[nodiscard]] bool IsOneComponent(const QString& name);

} // namespace library_names
