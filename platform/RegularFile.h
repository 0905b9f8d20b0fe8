#pragma once

#include <QFile>
#include <QString>

// Files that outside input names (pictures referenced by albums, files the
// user picks) are opened only when they are regular files. A FIFO would
// block the open for ever and a device or a /proc entry could be read
// without end; they are refused without waiting on them.
namespace platform {

// Opens file (not yet open) on path for reading; false when path is not a
// regular file or can't be opened.
[[nodiscard]] bool OpenRegularFile(QFile& file, const QString& path);

} // namespace platform
