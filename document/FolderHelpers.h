#pragma once

#include <QString>

// Making and removing folder trees (downloaded resources, templates).

// Creates every missing folder along the path; true when the folder exists
// afterwards.
[[nodiscard]] bool CreateFolderPath(const QString& path);
// Removes the folder's sub-folders the same way and, when deleteFiles is set,
// its files; then the folder itself. The result is whether the folder itself
// was removed (a folder that still holds files is not). Symbolic links are
// removed as files, never followed.
[[nodiscard]] bool DeleteFolderTree(const QString& path, bool deleteFiles);
