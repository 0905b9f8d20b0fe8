/*
 * Resolves a library path to the user's copy if that exists, else to the program folder's path,
 * which is returned unchecked.
 */
#include "document/LibraryResourceFile.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>

QString FindLibraryFile(const QString& programFolder, const QString& path)
{
    QString relative = path;
    // Tested before isAbsolutePath, as a joined path is usually absolute too and would skip the
    // user's folder.
    if (!programFolder.isEmpty() && path.startsWith(programFolder))
        relative = path.mid(programFolder.size());
    else if (QDir::isAbsolutePath(path))
        return path;
    const QString user = platform::paths::UserDataDir() + QLatin1Char('/') + relative;
    if (QFileInfo::exists(user))
        return user;
    return programFolder + relative;
}
