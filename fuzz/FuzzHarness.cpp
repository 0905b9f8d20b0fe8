/*
 * Prepares the process for Qt without a display or the user's folders, and handles the input files
 * of a run.
 */
#include "FuzzHarness.h"

#include "platform/Messages.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

void InitFuzzTarget()
{
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static const auto app = [] {
        // Completed before app is, so at exit the application is destroyed first and its folders
        // are removed after it.
        static QTemporaryDir home;
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString dir = home.path() + '/' + var;
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            ::setenv(var, QFile::encodeName(dir).constData(), 1);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        platform::SetMessageHandler(
            [](const QString&, unsigned type, const QString&) { return platform::DefaultResult(type); });
        // The variables must be set by now, since the constructor reads QT_QPA_PLATFORM to choose
        // its plugin.
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    (void)app;
}

void WriteInputFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

void ClearFolder(const QString& folder)
{
    // Subfolders and their contents stay.
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}
