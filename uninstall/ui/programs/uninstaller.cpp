// The uninstaller: removes the installation named by the list appended to
// its own file.
#include "platform/ui/MessageBox.h"
#include "uninstall/ui/CuninstallerDlg.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora系统卸载程序"));
    platform::ui::InstallMessageBox();
    uninstall::CuninstallerDlg dialog(QCoreApplication::applicationFilePath(),
                                      uninstall::UninstallPlaces::FromEnvironment());
    dialog.exec();
    return 0;
}
