#pragma once

#include <QString>

namespace uninstall {

// Removes things below one installation folder and nowhere else. Paths are
// checked with their parent folders resolved, so a link on the way cannot
// lead outside; links themselves are removed, never followed.
class InstallTree {
public:
    // folder must be an existing directory other than the file system root.
    explicit InstallTree(const QString& folder);

    [[nodiscard]] bool IsUsable() const { return !m_root.isEmpty(); }
    QString Root() const { return m_root; }
    // The path with its parent folders resolved, or empty when it does not
    // lie in the installation folder (or names "." or "..").
    [[nodiscard]] QString Resolve(const QString& path) const;
    // Whether something (a file, a link, a folder) is at path.
    [[nodiscard]] static bool Exists(const QString& path);
    // Deletes a file or link in the folder; never a directory.
    [[nodiscard]] bool RemoveFile(const QString& path) const;
    // Deletes the folders below path, and their files when deleteFiles is set,
    // then path itself; true when path itself was removed. A link in place
    // of path is removed as a link when deleteFiles is set.
    [[nodiscard]] bool DeleteDirectoryTree(const QString& path, bool deleteFiles) const;

private:
    QString m_root;
};

} // namespace uninstall
