// Shared main of every test program: a private home for settings and
// temporary files, Qt's offscreen platform, and message boxes recorded
// instead of shown.
#include "MessageRecorder.h"

#include "platform/AppPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray dir = QFile::encodeName(home.path() + '/' + var);
        QDir().mkpath(QString::fromUtf8(dir));
        ::setenv(var, dir.constData(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    platform::paths::InstallFontConfiguration();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    velmora::test::MessageRecorder::InstallGlobal();
    return RUN_ALL_TESTS();
}
