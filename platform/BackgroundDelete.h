#pragma once

#include <QString>

// Deleting a large folder (an album's pack of a gigabyte and more) costs the
// file system hundreds of milliseconds: a folder nobody reads any more goes
// on a thread of its own. The program ending or killed mid-delete leaves
// part of the folder, so callers first give it a name that their next start
// recognises and removes.
namespace platform {

void DeleteFolderInBackground(const QString& path);
// Whether this process is still deleting the folder.
[[nodiscard]] bool IsBeingDeletedInBackground(const QString& path);
// Until every folder this process handed over is gone (a normal end of the
// program waits too).
void WaitForBackgroundDeletes();

} // namespace platform
