// Shared main of every test program: a private home for settings and
// temporary files, Qt's offscreen platform, message boxes recorded instead of
// shown, and every case starting from the same program state.
#include "MessageRecorder.h"

#include "canvas/CanvasTemplateReaders.h"
#include "document/AlbumFileDialogs.h"
#include "document/CEnvParam.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ui/AlbumFileProgressDialogs.h"
#include "platform/AppPaths.h"
#include "platform/CrashPoint.h"
#include "platform/InterfaceFont.h"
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

namespace {

const char* const kHomeFolders[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};

void makeHomeFolder(const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// After each case the environment is as constructed and no hook a case
// installed is left behind, so that a case passes alone, among the others
// and in any order (./test.sh also runs each program as one process).
class ResetAfterEachCase : public testing::EmptyTestEventListener {
public:
    ResetAfterEachCase(QString home) : m_home(std::move(home)), m_dialogs(InstalledAlbumFileDialogs()) {}

    void OnTestEnd(const testing::TestInfo&) override
    {
        // Settings, data and temporary files a case wrote.
        for (const char* var : kHomeFolders) {
            QDir folder(m_home + '/' + var);
            folder.removeRecursively();
            makeHomeFolder(folder.path());
        }
        Env().ResetToConstructed();
        SetCanvasTemplateReaders({});
        SetAlbumFileDialogs(m_dialogs);
        SetDocumentWorkingStorage(nullptr);
        platform::SetCrashPointHook(nullptr);
        velmora::test::MessageRecorder::InstallGlobal();
    }

private:
    QString m_home;
    AlbumFileDialogs* m_dialogs;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    for (const char* var : kHomeFolders) {
        const QByteArray dir = QFile::encodeName(home.path() + '/' + var);
        makeHomeFolder(QString::fromUtf8(dir));
        ::setenv(var, dir.constData(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

    platform::paths::InstallFontConfiguration();
    QApplication app(argc, argv);
    platform::InstallInterfaceFont();
    platform::ui::InstallMessageBox();
    AlbumFileProgressDialogs::Install();
    testing::InitGoogleTest(&argc, argv);
    velmora::test::MessageRecorder::InstallGlobal();
    testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterEachCase(home.path()));
    return RUN_ALL_TESTS();
}
