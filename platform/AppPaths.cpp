/*
 * Turns the standard desktop locations, environment variables and the running executable's place
 * into the folders the program uses. Nothing is kept between calls: each one works its path out
 * again and may create the folder. Settings and user data get their path back whatever mkpath
 * reports, while the cache and temporary folders come back empty unless their checks pass. The
 * temporary folder lies inside the cache folder, so it is tried only once that one is private.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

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

// Makes the folder if missing and gives it mode 0700. True only when it is a
// real folder (no link) of this user that no one else can reach.
bool makePrivateDir(const QString& path)
{
    QDir().mkpath(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow a link, so a link is refused even when it leads to a proper folder.
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 07777) != 0700 && ::chmod(name.constData(), 0700) != 0)
        return false;
    // Asked again, since the mode set may not be the mode kept: 0750 & 077 leaves 050 and is
    // refused.
    return ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0;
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
    // Found from the running executable, so it works before the application object exists.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // For /opt/v/bin/app this gives /opt/v/bin/../share/velmora, cleaned below to
    // /opt/v/share/velmora.
    const QString installed = QFileInfo(exe.symLinkTarget()).absolutePath() + "/../share/velmora";
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
    return QStringLiteral(VELMORA_SOURCE_DATA_DIR);
}

QString PrivateCacheDir()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Velmora";
    return makePrivateDir(cache) ? cache : QString();
}

QString PrivateTempDir()
{
    const QString cache = PrivateCacheDir();
    if (cache.isEmpty())
        return {};
    const QString tmp = cache + "/tmp";
    return makePrivateDir(tmp) ? tmp : QString();
}

QString PicturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void InstallFontConfiguration()
{
    // A value that is already set stays, even an empty one.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return;
    const QString conf = InstallDataDir() + "/fonts/velmora-fonts.conf";
    if (QFileInfo::exists(conf))
        qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
}

QString FindDataFile(const QString& relativePath)
{
    const QString user = UserDataDir() + '/' + relativePath;
    if (QFileInfo::exists(user))
        return user;
    // Not checked for existence: the caller must expect a path with no file behind it.
    return InstallDataDir() + '/' + relativePath;
}

} // namespace platform::paths
