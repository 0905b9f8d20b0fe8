#pragma once

#include <QString>

#include <functional>

namespace uninstall {

// Writes a copy of the uninstaller with the installation list of the
// launcher's own file into a private temporary folder and starts it, so the
// copy can delete the installation folder with the launcher in it.
class UninstallLauncher {
public:
    // Starts program in workingDir without waiting; false when it did not start.
    using Starter = std::function<bool(const QString& program, const QString& workingDir)>;

    UninstallLauncher(QString ownFile, QString uninstallerFile, QString tempBase, Starter starter);

    // 1 when the launch was done or not attempted, 0 on a failure the user
    // must see (also a copy that was written but did not start: it is
    // removed again).
    [[nodiscard]] int ExtractAndRunUninstaller();
    // The copy written by the last call (empty when none).
    QString CopyPath() const { return m_copyPath; }

private:
    QString m_ownFile;
    QString m_uninstallerFile;
    QString m_tempBase;
    Starter m_starter;
    QString m_copyPath;
};

} // namespace uninstall
