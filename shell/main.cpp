/*
 * Starts the application: it sets up fonts, message boxes and album progress dialogs, then shows
 * the main frame and runs the Qt event loop. With --stored-classes as the sole argument it prints
 * the registered class names and ends.
 */
#include "document/ui/AlbumFileProgressDialogs.h"
#include "platform/AppPaths.h"
#include "platform/Serializable.h"
#include "platform/ui/MessageBox.h"
#include "shell/CMainFrame.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // Lists the stored classes the loaded libraries registered (a build test).
    if (argc == 2 && std::strcmp(argv[1], "--stored-classes") == 0) {
        for (const std::string& name : platform::ClassRegistry::Names())
            std::printf("%s\n", name.c_str());
        // Leaves before QApplication is created, so the listing works without a display.
        return 0;
    }
    // Comes before QApplication so that the configuration is in place when Qt sets up its fonts.
    platform::paths::InstallFontConfiguration();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral("1.6.0"));
    platform::ui::InstallMessageBox();
    AlbumFileProgressDialogs::Install();
    CMainFrame frame;
    frame.show();
    return QApplication::exec();
}
