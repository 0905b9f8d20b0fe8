#pragma once

class QSaveFile;

namespace platform {

// Commits file after writing out the bytes it still buffers. QSaveFile's
// own commit() puts the file in place even when those last bytes could not
// be written (a full disk, a size limit), leaving a cut-off file reported as
// saved. On failure the file is left uncommitted (its temporary goes with
// it) and file.error() tells the cause.
[[nodiscard]] bool CommitSaveFile(QSaveFile& file);

} // namespace platform
