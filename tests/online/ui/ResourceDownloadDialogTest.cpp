/*
 * Checks that library pictures missing on disk are fetched by FTP, stored in the user's data
 * folder and recorded. A fetch needs two things: a row in the service database telling which
 * server folder holds the file, and the file itself on the FTP server, whose address travels
 * through Env().m_systemInfo. The tests leave out one or both, stall the transfer, or go the whole
 * way from opening an album to drawing the fetched background. Setup and teardown both clear the
 * download folder and its record, because a leftover would count as found.
 */
#include "FtpServer.h"
#include "MessageRecorder.h"
#include "PostgresServer.h"

#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CurrentWorkingStorage.h"
#include "document/ImageLoader.h"
#include "online/ResourceIni.h"
#include "online/ui/CGetnetResDlg.h"
#include "online/ui/OnlineLibraryDialogs.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/support/ScopedEnvPointer.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::Gbk;
using velmora::test::FtpServer;
using velmora::test::MessageRecorder;
using velmora::test::ServiceDatabase;

namespace {

// Puts a file under the server's root and makes its folders; false if it was not written whole.
bool put(const FtpServer& server, const QString& path, const QByteArray& data)
{
    const QString full = server.Root() + '/' + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The download reads its server from the environment, so this must come before the dialog runs. A
// second call replaces the server, which the stalling case uses to turn away from the fixture's
// own.
void pointAt(const FtpServer& server)
{
    tagSYSTEMINFO info;
    info.server0Address = "127.0.0.1:" + std::to_string(server.Port());
    info.server0Login = FtpServer::kUser;
    info.server0Password = FtpServer::kPassword;
    Env().m_systemInfo = info;
}

class ResourceDownloadDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
        ASSERT_TRUE(db.IsReady()) << db.Why().toStdString();
        pointAt(server);
        QFile::remove(resource_ini::WritablePath());
        QDir(platform::paths::UserDataDir() + "/background").removeRecursively();
    }
    void TearDown() override
    {
        Env().m_systemInfo = tagSYSTEMINFO{};
        QFile::remove(resource_ini::WritablePath());
        QDir(platform::paths::UserDataDir() + "/background").removeRecursively();
    }
    // Adds a row that links a file and its library folder with the folder on the server. Only
    // those three vary; the title is the same in every row.
    bool addResourceRow(const char* file, const char* folder, const char* serverFolder)
    {
        return db.Execute(QStringLiteral(R"(INSERT INTO "RESOURCEMAN" VALUES ('background', ?, ?, ?, '2020/01/01',
                                              '', ?, NULL, '1', '100', '0', '1'))"),
                          {QString::fromUtf8("春景"), QString::fromUtf8(file), QString::fromUtf8(folder),
                           QString::fromUtf8(serverFolder)});
    }

    FtpServer server;
    ServiceDatabase db;
    MessageRecorder messages;
};

// Describes a background the disk lacks: index 0 is the kind, 2 the file and 3 the library folder,
// the last two converted to GBK.
tagRESPARAM missing(const char* file, const char* folder)
{
    tagRESPARAM record;
    record.strings[0] = "background";
    record.strings[2] = Gbk(file);
    record.strings[3] = Gbk(folder);
    return record;
}

TEST_F(ResourceDownloadDialog, CompletesTheRecordsOnItsWorkerAndTellsWhatFailedOnce)
{
    // Three outcomes in one run: a.jpg has both row and file, b.jpg has a row but no file, and
    // c.jpg has neither. The last two must fail without stopping the first.
    ASSERT_TRUE(put(server, "res/bg/a.jpg", doctest::JpegBytes(Qt::red)));
    ASSERT_TRUE(addResourceRow("a.jpg", "春", "res/bg"));
    ASSERT_TRUE(addResourceRow("b.jpg", "秋", "res/bg"));
    // Given no progress, the dialog keeps its own: another job's is left alone.
    Env().m_progress.SetStatus(QStringLiteral("other job"));
    Env().m_progress.position = 123;
    CGetnetResDlg dialog({missing("a.jpg", "春"), missing("b.jpg", "秋"), missing("c.jpg", "冬")});
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("正在下载资源文件......"));
    for (int id : {1138, 1140, 1142}) {
        auto* value = dialog.findChild<QLabel*>(QStringLiteral("static%1").arg(id));
        ASSERT_NE(value, nullptr) << id;
        EXPECT_TRUE(value->text().isEmpty());
    }

    EXPECT_EQ(dialog.DoModal(), platform::IDOK);

    EXPECT_TRUE(QFile::exists(platform::paths::UserDataDir() + QString::fromUtf8("/background/春/a.jpg")));
    EXPECT_EQ(dialog.Outcome().recorded, 1);
    EXPECT_EQ(dialog.ProgressBar()->maximum(), 200);
    // Both failures share one message, shown once the run is over, not one box for each file.
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("以下资源文件未能获取:\nb.jpg\nc.jpg")});
    EXPECT_EQ(Env().m_progress.Status(), QStringLiteral("other job"));
    EXPECT_EQ(Env().m_progress.position, 123);
    EXPECT_FALSE(Env().m_progress.running);
}

TEST_F(ResourceDownloadDialog, CancelEndsTheDialogWhileTheServerStalls)
{
    // This server takes the request for slow.jpg but holds the data back, so the transfer hangs
    // until it is cancelled.
    FtpServer stalling(FtpServer::Options{.stalledFiles = {"slow.jpg"}});
    ASSERT_TRUE(stalling.IsRunning()) << stalling.Log().toStdString();
    ASSERT_TRUE(put(stalling, "res/bg/slow.jpg", "never sent"));
    pointAt(stalling);
    ASSERT_TRUE(addResourceRow("slow.jpg", "春", "res/bg"));
    platform::ProgressState state;
    // The same record twice: if Cancel ended only the current file, the second would bring another
    // RETR, and the count below would be 2.
    CGetnetResDlg dialog({missing("slow.jpg", "春"), missing("slow.jpg", "春")}, nullptr, &state);
    dialog.Job().timeoutMs = 60000; // only Cancel ends the stalled transfer in time
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits for the request to show up in the server's log instead of a fixed delay, so the
        // click comes when the transfer has begun, however slow the machine.
        if (stalling.Commands().contains("RETR slow.jpg")) {
            poll.stop();
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        }
    });
    poll.start();
    dialog.DoModal();
    EXPECT_EQ(stalling.Commands().filter("RETR").size(), 1);
    // Data arrives under a .part name first; a cancelled transfer must remove it and record
    // nothing.
    EXPECT_FALSE(QFile::exists(platform::paths::UserDataDir() + QString::fromUtf8("/background/春/slow.jpg.part")));
    EXPECT_EQ(resource_ini::ReadLines(), std::vector<std::string>{});
}

// The whole way: an album naming a library background the disk lacks asks,
// fetches it on Yes, draws it, and does not ask again.
TEST_F(ResourceDownloadDialog, AnAlbumsMissingBackgroundIsFetchedShownAndFoundNextTime)
{
    ASSERT_TRUE(put(server, "res/bg/a.jpg", doctest::JpegBytes(Qt::red)));
    ASSERT_TRUE(addResourceRow("a.jpg", "春", "res/bg"));
    QTemporaryDir installed;
    const QString programFolder = Env().m_programFolder;
    // Points the program folder at an empty one, so an installed library cannot supply the
    // picture. The old value is put back on the last line.
    Env().m_programFolder = installed.path() + '/';
    Env().m_chooseAlbumTypeAtStart = 0;
    QTemporaryDir albums;
    const QString path = albums.filePath("library.vlm");
    {
        CFolvexDoc doc;
        doc.GetAlbum()->ResetPages();
        doctest::PutPage(*doc.GetAlbum(), 0, doctest::Photo("x.jpg", kImageFromStorage));
        CResImage& base = doc.GetAlbum()->GetCurrentPage(0)->m_basePicture;
        // The name joins kind, folder and file with backslashes, the form the missing file is
        // looked up by.
        base.m_name = Gbk("background\\春\\a.jpg");
        base.m_mode = CResImage::kLibraryMode;
        base.m_number = 4;
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    OnlineLibraryDialogs dialogs;
    // Declared after dialogs and so destroyed before it, when the test ends.
    ScopedEnvPointer<LibraryServices> guard(Env().m_pLibraryServices, &dialogs);

    messages.Clear();
    // OpenAlbumFile asks in the middle of loading, so the reply has to be waiting before the call.
    messages.QueueReply(platform::IDYES);
    {
        CFolvexDoc doc;
        ASSERT_TRUE(doc.OpenAlbumFile(path, false));
        EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("资源文件缺失，是否从服务器上获取?(Y/N)")});
        CResImage& base = doc.GetAlbum()->GetCurrentPage(0)->m_basePicture;
        const QImage shown = LoadResImageBitmap(base, CurrentWorkingStorage(), Env().m_programFolder);
        ASSERT_FALSE(shown.isNull());
        // JPEG does not keep colours exact, so red is tested by limits and not by equality.
        EXPECT_GT(qRed(shown.pixel(4, 4)), 200);
        EXPECT_LT(qGreen(shown.pixel(4, 4)), 60);
    }
    messages.Clear();
    {
        // A new document reads the same album again; the picture is on disk now, so nothing is
        // asked and nothing is listed as missing.
        CFolvexDoc doc;
        ASSERT_TRUE(doc.OpenAlbumFile(path, false));
        EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
        EXPECT_TRUE(Env().m_missingResources.empty());
    }
    Env().m_programFolder = programFolder;
}

} // namespace
