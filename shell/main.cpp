#include "platform/AppPaths.h"
#include "shell/CMainFrame.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::paths::InstallFontConfiguration();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral("1.6.0"));
    CMainFrame frame;
    frame.show();
    return QApplication::exec();
}
