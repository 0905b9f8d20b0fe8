/*
 * Creates folder paths and removes folder trees depth first, because rmdir succeeds only on an
 * empty folder.
 */
#include "document/FolderHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool CreateFolderPath(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

bool DeleteFolderTree(const QString& path, bool deleteFiles)
{
    QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir() is also true for a link to a folder; without the second test the recursion would
        // empty the link's target.
        if (entry.isDir() && !entry.isSymLink())
            (void)DeleteFolderTree(entry.filePath(), deleteFiles); // what it leaves keeps this folder, told by the result
        else if (deleteFiles)
            QFile::remove(entry.filePath());
    }
    return QDir().rmdir(path);
}
