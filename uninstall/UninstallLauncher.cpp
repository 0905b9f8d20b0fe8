#include "uninstall/UninstallLauncher.h"

#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/RegularFile.h"
#include "uninstall/UninstallList.h"
#include "uninstall/UninstallTrailer.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace uninstall {

UninstallLauncher::UninstallLauncher(QString ownFile, QString uninstallerFile, QString tempBase, Starter starter)
    : m_ownFile(std::move(ownFile)), m_uninstallerFile(std::move(uninstallerFile)), m_tempBase(std::move(tempBase)),
      m_starter(std::move(starter))
{
}

int UninstallLauncher::ExtractAndRunUninstaller()
{
    m_copyPath.clear();
    QFile own;
    if (!platform::OpenRegularFile(own, m_ownFile))
        return 1;
    const auto trailer = UninstallTrailer::ReadFrom(own);
    if (!trailer || !trailer->IsValid())
        return 0;
    UninstallList list;
    try {
        list = UninstallList::ReadAt(own, trailer->listOffset);
    } catch (const platform::ArchiveError&) {
        return 0;
    }
    own.close();

    QFile program;
    QByteArray programBytes;
    if (platform::OpenRegularFile(program, m_uninstallerFile))
        programBytes = program.readAll();
    if (programBytes.isEmpty()) {
        platform::ShowMessage(QStringLiteral("系统资源缺失，请重新安装!"), platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }

    // A fresh private folder each time: a fixed name in a shared folder could
    // be planted or swapped by another user.
    QByteArray pattern = QFile::encodeName(QDir(m_tempBase).filePath(QStringLiteral("velmora-uninst-XXXXXX")));
    if (!mkdtemp(pattern.data()))
        return 1;
    const QString folder = QFile::decodeName(pattern);
    // A copy that is not run leaves no folder behind.
    const auto dropFolder = [&folder] { QDir(folder).removeRecursively(); };
    const QString copyPath = folder + QStringLiteral("/~uninst");
    QFile copy(copyPath);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        dropFolder();
        return 1;
    }
    try {
        copy.write(programBytes);
        platform::ArchiveWriter out(copy);
        list.Write(out);
        copy.write(UninstallTrailer::ForCopy(static_cast<uint32_t>(programBytes.size()), trailer->fileCount).ToBytes());
    } catch (const platform::ArchiveError&) {
        copy.close();
        dropFolder();
        return 1;
    }
    if (!copy.flush() || copy.error() != QFileDevice::NoError) {
        copy.close();
        dropFolder();
        return 1;
    }
    copy.close();
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A copy that does not start would end the launcher as if the uninstall
    // were under way: the user is told instead, and the copy goes.
    if (!m_starter(copyPath, folder)) {
        dropFolder();
        return 0;
    }
    m_copyPath = copyPath;
    return 1;
}

} // namespace uninstall
