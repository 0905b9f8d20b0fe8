// The uninstaller's launcher: starts a copy of the uninstaller from a
// private temporary folder, so that the copy can remove this program too.
#include "platform/ui/MessageBox.h"
#include "uninstall/UninstallLauncher.h"
#include "uninstall/ui/CUninstDlg.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::ui::InstallMessageBox();
    uninstall::UninstallLauncher launcher(QCoreApplication::applicationFilePath(),
                                          QCoreApplication::applicationDirPath() + QStringLiteral("/uninstaller"),
                                          QDir::tempPath(), [](const QString& program, const QString& workingDir) {
                                              return QProcess::startDetached(program, {}, workingDir);
                                          });
    if (launcher.ExtractAndRunUninstaller() == 0) {
        uninstall::CUninstDlg dialog;
        dialog.exec();
    }
    return 0;
}
