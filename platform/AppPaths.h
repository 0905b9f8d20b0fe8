#pragma once

#include <QString>

// Where the program's files live on Linux. The Windows "program folder" is
// split: read-only installed data, and the user's writable config/data.
namespace platform::paths {

// User settings: $XDG_CONFIG_HOME/Velmora (created on demand).
QString ConfigDir();
// Files the program writes that belong with the installation on Windows
// (downloaded resources, user templates, order list): $XDG_DATA_HOME/Velmora.
QString UserDataDir();
// Installed read-only data: $VELMORA_DATA_DIR, else <exe>/../share/velmora,
// else the source tree's resources/ (running from a build folder).
QString InstallDataDir();
// A private per-user temporary folder (mode 0700): $XDG_CACHE_HOME/Velmora/tmp.
// Empty when it can't be made private (not a folder of this user, a link, or
// its mode can't be set): its fixed file names would then be open to others.
QString PrivateTempDir();
// The program's per-user cache folder (mode 0700): $XDG_CACHE_HOME/Velmora.
// Empty when it can't be made private, as above.
QString PrivateCacheDir();
// Points fontconfig at the program's alias file, which maps the Windows face
// names stored in albums (宋体, 黑体, Arial, ...) to installed faces. Call
// before the application object exists.
void InstallFontConfiguration();
// The user's pictures folder, or the home folder when it does not exist
// (not every account has one): a folder offered for output must be usable.
QString PicturesFolder();
// A file of the user data folder when present, else of the installation.
QString FindDataFile(const QString& relativePath);

} // namespace platform::paths
