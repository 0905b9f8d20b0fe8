/*
 * Commits a QSaveFile only after its buffered bytes were flushed successfully.
 */
#include "platform/SaveFile.h"

#include <QSaveFile>

namespace platform {

bool CommitSaveFile(QSaveFile& file)
{
    return file.flush() && file.commit();
}

} // namespace platform
