// Shared main of every test program: a private home for settings and
// temporary files, Qt's offscreen platform, and message boxes recorded
// instead of shown.
#include "MessageRecorder.h"

#include "document/ui/AlbumFileProgressDialogs.h"
#include "platform/AppPaths.h"
#include "platform/Serializable.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Every stored class that the sources register resolves in this program:
// the static initialisers of each layer's library ran when it was loaded.
TEST(StoredClasses, EveryStoredClassResolves)
{
    QFile list(QStringLiteral(VELMORA_STORED_CLASSES));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << VELMORA_STORED_CLASSES;
    int count = 0;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const std::string name = line.trimmed().toStdString();
        if (name.empty())
            continue;
        ++count;
        const platform::ClassInfo* info = platform::ClassRegistry::Find(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(std::string(info->name), name);
    }
    EXPECT_GT(count, 0);
}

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
    platform::ui::InstallMessageBox();
    AlbumFileProgressDialogs::Install();
    testing::InitGoogleTest(&argc, argv);
    velmora::test::MessageRecorder::InstallGlobal();
    return RUN_ALL_TESTS();
}
