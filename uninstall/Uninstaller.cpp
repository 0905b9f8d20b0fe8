#include "uninstall/Uninstaller.h"

#include "platform/ArchiveError.h"
#include "platform/Gbk.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "uninstall/InstallTree.h"
#include "uninstall/UninstallList.h"
#include "uninstall/UninstallTrailer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace uninstall {

namespace {
const char* const kShortcut = "QXLirvane.desktop";
const char* const kGroupShortcuts[] = {"QXLirvane.desktop", "卸载QXLirvane.desktop", "帮助文档.desktop"};

// A single folder name: no separator, not "." or "..".
[[nodiscard]] bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Removes a named entry file of the desktop (a file or a link, never what a
// link points to).
[[nodiscard]] bool removeEntry(const QString& path)
{
    return InstallTree::Exists(path) && !QFileInfo(path).isDir() && unlink(QFile::encodeName(path).constData()) == 0;
}

[[nodiscard]] bool hasEntries(const QString& dir)
{
    return !QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}
} // namespace

Uninstaller::Uninstaller(QString ownFile, UninstallPlaces places)
    : m_ownFile(std::move(ownFile)), m_places(std::move(places))
{
}

QString Uninstaller::Status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

QStringList Uninstaller::Skipped() const
{
    std::lock_guard lock(m_mutex);
    return m_skipped;
}

void Uninstaller::setStatus(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_status = text;
}

void Uninstaller::skip(const QString& what)
{
    std::lock_guard lock(m_mutex);
    m_skipped << what;
}

Uninstaller::Outcome Uninstaller::Run()
{
    // The whole list is read before anything goes, so that a missing,
    // invalid or damaged list leaves everything in place.
    QFile own;
    if (!platform::OpenRegularFile(own, m_ownFile))
        return Outcome::ListUnreadable;
    const auto trailer = UninstallTrailer::ReadFrom(own);
    if (!trailer || !trailer->IsValid())
        return Outcome::ListUnreadable;
    UninstallList list;
    try {
        list = UninstallList::ReadAt(own, trailer->listOffset);
    } catch (const platform::ArchiveError&) {
        return Outcome::ListUnreadable;
    }
    own.close();

    // Without a usable folder (gone, or the file system root) every listed
    // path is passed over; the desktop entries still go.
    const InstallTree tree(platform::StoredPathToLocal(list.installFolder));
    if (tree.IsUsable()) {
        removeResourceFolders(tree);
        // One that cannot go stays, like any listed file.
        (void)tree.RemoveFile(tree.Root() + QStringLiteral("/Resource.ini"));
    }
    // Downloads go to the user's data folder, with the list that names them.
    if (!m_places.userDataDir.isEmpty()) {
        const InstallTree user(m_places.userDataDir);
        if (user.IsUsable()) {
            removeResourceFolders(user);
            (void)user.RemoveFile(user.Root() + QStringLiteral("/Resource.ini")); // stays when it cannot go
        }
    }

    int deleted = 0;
    for (const UninstallList::Directory& dir : list.directories) {
        for (const std::string& stored : dir.files) {
            const QString path = platform::StoredPathToLocal(stored);
            if (!InstallTree::Exists(path))
                continue;
            if (tree.Resolve(path).isEmpty()) {
                skip(path);
                continue;
            }
            setStatus(QStringLiteral("正在删除文件：%1").arg(path));
            (void)tree.RemoveFile(path); // one that stays (in use, no rights) still counts
            ++deleted;
            m_progress = std::min<int64_t>(kProgressMax, int64_t(kProgressMax) * deleted / trailer->fileCount);
        }
    }
    if (!list.extraFile.empty())
        (void)tree.RemoveFile(platform::StoredPathToLocal(list.extraFile)); // stays when it cannot go

    for (auto it = list.directories.rbegin(); it != list.directories.rend(); ++it) {
        const QString path = platform::StoredPathToLocal(it->path);
        if (tree.Resolve(path).isEmpty()) {
            skip(path);
            continue;
        }
        setStatus(QStringLiteral("正在删除目录：%1").arg(path));
        // A folder that still holds a file (kept, or not removable) stays.
        (void)tree.DeleteDirectoryTree(path, m_deleteAll);
    }

    removeShortcuts(platform::FromGbk(list.groupName));
    return Outcome::Complete;
}

void Uninstaller::removeResourceFolders(const InstallTree& tree)
{
    QFile ini(tree.Root() + QStringLiteral("/Resource.ini"));
    if (!platform::OpenRegularFile(ini, ini.fileName()))
        return;
    while (!ini.atEnd()) {
        const QString line = platform::FromGbk(ini.readLine().toStdString());
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).mid(4);
        if (!isPlainName(name)) {
            skip(name);
            continue;
        }
        // Downloaded resources go whatever the user answered.
        (void)tree.DeleteDirectoryTree(tree.Root() + '/' + name, true); // what cannot go stays
    }
}

void Uninstaller::removeShortcuts(const QString& groupName)
{
    // A shortcut that is not there (or cannot go) is passed over.
    if (!m_places.desktopDir.isEmpty())
        (void)removeEntry(m_places.desktopDir + '/' + QLatin1String(kShortcut));
    if (!isPlainName(groupName)) {
        if (!groupName.isEmpty())
            skip(groupName);
        return;
    }
    QString group = m_places.userProgramsDir + '/' + groupName;
    if ((m_places.userProgramsDir.isEmpty() || !hasEntries(group)) && !m_places.allUsersProgramsDir.isEmpty())
        group = m_places.allUsersProgramsDir + '/' + groupName;
    for (const char* name : kGroupShortcuts)
        (void)removeEntry(group + '/' + QString::fromUtf8(name));
    const QFileInfo info(group);
    if (info.isDir() && !info.isSymLink() && !hasEntries(group))
        QDir().rmdir(group);
}

void Uninstaller::RemoveSettings()
{
    platform::SettingsStore::Remove(QStringLiteral("Velmora"));
    if (m_places.userProgramsDir.isEmpty() || m_places.mimeDir.isEmpty())
        return;
    (void)removeEntry(m_places.userProgramsDir + QStringLiteral("/velmora.desktop")); // passed over when missing
    if (removeEntry(m_places.mimeDir + QStringLiteral("/packages/velmora.xml"))) {
        const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (!update.isEmpty())
            QProcess::execute(update, {m_places.mimeDir});
    }
}

} // namespace uninstall
