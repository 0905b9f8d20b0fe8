/*
 * Looks at the disk on each call, so a user's copy written later wins at the next lookup; the
 * fallback path is returned unchecked.
 */
#include "library/LibraryFiles.h"

#include "document/CEnvParam.h"
#include "platform/AppPaths.h"

#include <QFileInfo>

namespace library_files {

QString UserFilePath(const char* name)
{
    return platform::paths::UserDataDir() + '/' + QString::fromLatin1(name);
}

QString FindFile(const char* name)
{
    const QString user = UserFilePath(name);
    if (QFileInfo::exists(user))
        return user;
    QString folder = Env().m_programFolder;
    if (folder.isEmpty())
        folder = platform::paths::InstallDataDir();
    // A configured folder may lack the closing slash.
    if (!folder.endsWith('/'))
        folder += '/';
    return folder + QString::fromLatin1(name);
}

} // namespace library_files
