#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes bytes to a sibling of path and renames it over path, so that a
// crash leaves the old contents or the new, never a mix. With flush the new
// contents reach the disk before the rename (they survive a power loss);
// without it they live in the page cache, which a killed run leaves intact.
// The sibling is named path + "." and six characters.
[[nodiscard]] bool ReplaceFileContents(const QString& path, const QByteArray& bytes, bool flush);

} // namespace platform
