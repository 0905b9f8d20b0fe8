/*
 * Deletes files and folders whose place resolves to one root folder or somewhere below it. Both
 * removal methods pass their path through Resolve, which answers with an empty string for places
 * outside, and then act on the entry itself, not on a link's target. If the root is unusable it
 * stays empty and every removal is refused.
 */
#include "uninstall/InstallTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace uninstall {

namespace {
// Empties the open directory dirFd (taking it over) without following links:
// every step opens the next folder relative to the last one, refusing links.
void clearDirectory(int dirFd, bool deleteFiles)
{
    // On success the stream owns the descriptor and closedir releases it; on failure it must be
    // closed here.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    // Names are collected first, since deleting entries while readdir is still running leaves open
    // which ones it reports.
    std::vector<std::pair<std::string, bool>> entries; // name, is a real directory
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.emplace_back(name, S_ISDIR(st.st_mode));
    }
    const int fd = dirfd(dir);
    // Without deleteFiles, files and links stay, and so do the folders holding them; only empty
    // branches go.
    for (const auto& [name, isDir] : entries) {
        if (isDir) {
            const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0)
                continue;
            clearDirectory(sub, deleteFiles);
            unlinkat(fd, name.c_str(), AT_REMOVEDIR); // fails, and stays, when not empty
        } else if (deleteFiles) {
            unlinkat(fd, name.c_str(), 0);
        }
    }
    closedir(dir);
}

[[nodiscard]] bool lstatPath(const QString& path, struct stat& st)
{
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}
} // namespace

InstallTree::InstallTree(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty() && canonical != QLatin1String("/") && QFileInfo(canonical).isDir())
        m_root = canonical;
}

QString InstallTree::Resolve(const QString& path) const
{
    if (m_root.isEmpty() || path.isEmpty())
        return {};
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : m_root + '/' + path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString name = clean.mid(slash + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    // Only the parent is canonicalised, so a link as last part keeps its own place. With root
    // /opt/app and lib linked to /usr, "lib/x" becomes /usr/x and is refused.
    const QString parent = QFileInfo(slash == 0 ? QStringLiteral("/") : clean.left(slash)).canonicalFilePath();
    if (parent.isEmpty())
        return {};
    const QString resolved = (parent == QLatin1String("/") ? QString() : parent) + '/' + name;
    // The added slash keeps /opt/app2 from passing as part of /opt/app.
    if (resolved == m_root || resolved.startsWith(m_root + '/'))
        return resolved;
    return {};
}

// Looks at the entry itself, so a dangling link also counts as existing.
bool InstallTree::Exists(const QString& path)
{
    struct stat st;
    return lstatPath(path, st);
}

bool InstallTree::RemoveFile(const QString& path) const
{
    const QString p = Resolve(path);
    struct stat st;
    if (p.isEmpty() || !lstatPath(p, st) || S_ISDIR(st.st_mode))
        return false;
    return unlink(QFile::encodeName(p).constData()) == 0;
}

bool InstallTree::DeleteDirectoryTree(const QString& path, bool deleteFiles) const
{
    const QString p = Resolve(path);
    struct stat st;
    if (p.isEmpty() || !lstatPath(p, st))
        return false;
    const QByteArray local = QFile::encodeName(p);
    // A link is removed as a single entry, and its target is left alone.
    if (S_ISLNK(st.st_mode))
        return deleteFiles && unlink(local.constData()) == 0;
    if (!S_ISDIR(st.st_mode))
        return false;
    const int fd = open(local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    clearDirectory(fd, deleteFiles);
    // True only if the whole tree went; on false, some of its contents may already be deleted.
    return rmdir(local.constData()) == 0;
}

} // namespace uninstall
