#include "document/ui/AlbumFileProgressDialogs.h"
#include "online/DatabaseSettings.h"
#include "online/OnlineServiceClient.h"
#include "online/ServiceSettingsInput.h"
#include "app/ShellPictures.h"
#include "online/ui/OnlineLibraryDialogs.h"
#include "platform/AppPaths.h"
#include "platform/InterfaceFont.h"
#include "platform/Serializable.h"
#include "platform/ui/MessageBox.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CMainFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Lists the stored classes the loaded libraries registered (a build test).
    if (argc == 2 && std::strcmp(argv[1], "--stored-classes") == 0) {
        for (const std::string& name : platform::ClassRegistry::Names())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    // Stores the online service's connection text, read from the standard
    // input so that its password shows in no process list; kept sealed.
    if (argc == 2 && std::strcmp(argv[1], "--set-service-connection") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        std::string line;
        std::getline(std::cin, line);
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty() && !DatabaseSettings::Parse(text)) {
            std::fprintf(stderr, "velmora: not a connection text (Provider=...; Server=...; Database=...; uid=...; pwd=...;)\n");
            return 1;
        }
        if (!DatabaseSettings::StoreConnectionText(text)) {
            std::fprintf(stderr, "velmora: the connection text could not be stored\n");
            return 1;
        }
        return 0;
    }
    // Stores the service's mail account, contact and payee details, given
    // as name=value lines on the standard input (the mail password among them).
    if (argc == 2 && std::strcmp(argv[1], "--set-service-settings") == 0) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        const auto result = service_settings_input::Apply(QString::fromStdString(input));
        if (!result.ok) {
            std::fprintf(stderr, "velmora: %s\nnames:\n%s\n", qPrintable(result.error),
                         qPrintable(service_settings_input::Names()));
            return 1;
        }
        return 0;
    }
    platform::paths::InstallFontConfiguration();
    platform::LoadFontConfiguration();
    // Qt scales by the screen's device pixel ratio; fractional factors are kept.
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    platform::InstallInterfaceFont();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral("1.6.0"));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    platform::ui::InstallMessageBox();
    AlbumFileProgressDialogs::Install();
    OnlineLibraryDialogs::Install(&ShellPictures::ButtonPicture);
    OnlineServiceClient::Install();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // VELMORA_STARTUP_TIME=1 prints the time from start to the main window's
    // first paint; VELMORA_QUIT_AFTER_START=1 ends the program right after it.
    const bool timing = qEnvironmentVariableIntValue("VELMORA_STARTUP_TIME") == 1;
    const bool quitAfterStart = qEnvironmentVariableIntValue("VELMORA_QUIT_AFTER_START") == 1;

    CFolvexApp velmora;
    // The first paint may come inside the start-up sequence, in the loop of
    // a page-initialisation dialog: a quit there would end that loop and the
    // main loop started afterwards would run on, so it waits for the latter.
    bool started = false;
    bool quitPending = false;
    if (timing || quitAfterStart) {
        velmora.SetFirstPaintObserver([&] {
            if (timing) {
                std::fprintf(stderr, "velmora: main window painted %lld ms after start\n",
                             static_cast<long long>(sinceStart.elapsed()));
                const QStringList steps = velmora.Steps();
                for (qsizetype i = 0; i < steps.size(); ++i)
                    std::fprintf(stderr, "  %-14s %lld ms\n", qPrintable(steps[i]),
                                 static_cast<long long>(velmora.StepTimes().value(i)));
            }
            if (quitAfterStart && started)
                QTimer::singleShot(0, &app, &QApplication::quit);
            else if (quitAfterStart)
                quitPending = true;
        });
    }
    if (!velmora.InitInstance(arguments))
        return 1;
    started = true;
    // The icon once the window is painted: the first picture read loads
    // every image-format plugin, whatever the format.
    const auto setIcon = [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.png"))); };
    if (velmora.MainFrame()->IsPainted())
        setIcon();
    else
        QObject::connect(velmora.MainFrame(), &CMainFrame::firstPainted, velmora.MainFrame(), setIcon);
    if (quitPending)
        QTimer::singleShot(0, &app, &QApplication::quit);
    const int code = QApplication::exec();
    velmora.ExitInstance();
    return code;
}
