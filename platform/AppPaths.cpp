#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#ifndef VELMORA_SOURCE_DATA_DIR
#define VELMORA_SOURCE_DATA_DIR ""
#endif

namespace platform::paths {

namespace {
QString ensureDir(const QString& path, bool privateDir)
{
    QDir().mkpath(path);
    if (privateDir) {
        // Fixed temporary names must not be plantable by another user.
        ::chmod(QFile::encodeName(path).constData(), 0700);
    }
    return path;
}
} // namespace

QString ConfigDir()
{
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Velmora", true);
}

QString UserDataDir()
{
    return ensureDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Velmora", false);
}

QString InstallDataDir()
{
    const QString env = qEnvironmentVariable("VELMORA_DATA_DIR");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance()) {
        const QString installed = QCoreApplication::applicationDirPath() + "/../share/velmora";
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
    return QStringLiteral(VELMORA_SOURCE_DATA_DIR);
}

QString PrivateTempDir()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Velmora";
    ensureDir(cache, true);
    return ensureDir(cache + "/tmp", true);
}

QString FindDataFile(const QString& relativePath)
{
    const QString user = UserDataDir() + '/' + relativePath;
    if (QFileInfo::exists(user))
        return user;
    return InstallDataDir() + '/' + relativePath;
}

} // namespace platform::paths
