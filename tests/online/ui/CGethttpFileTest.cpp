/*
 * Runs the modal download dialog against loopback HTTP and FTP servers and compares the bytes that
 * land in the private temp folder with those put on the server. A case writes a file under the
 * server's root, hands the dialog a ProgressState of its own and a remote path, then calls DoModal
 * and reads m_localPath. The FTP cases pass address and login through the global
 * Env().m_systemInfo, so pointAt has to run before DoModal, and they reset that record when they
 * end.
 */
#include "FtpServer.h"
#include "HttpServer.h"

#include "document/CEnvParam.h"
#include "online/ui/CGethttpFile.h"
#include "platform/AppPaths.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using velmora::test::FtpServer;
using velmora::test::HttpServer;

namespace {

// True only when the whole of data was written and the permissions were set, so callers can assert
// on it. Missing parent folders are made first, because QFile::open does not create them.
bool writeTo(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
}

QByteArray contentOf(const QString& path)
{
    // The marker text keeps a file that is not there apart from an empty one, which would read as
    // an empty array too.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void pointAt(const FtpServer& server)
{
    tagSYSTEMINFO info;
    info.server0Address = "127.0.0.1:" + std::to_string(server.Port());
    info.server0Login = FtpServer::kUser;
    info.server0Password = FtpServer::kPassword;
    Env().m_systemInfo = info;
}

} // namespace

TEST(CGethttpFile, DownloadsByHttp)
{
    HttpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    const QByteArray data(700 * 1024, 's');
    ASSERT_TRUE(writeTo(server.Root() + QStringLiteral("/samples/sample.vlm"), data));
    platform::ProgressState state;
    state.SetStatus(QStringLiteral("正在下载画册样册......"));
    CGethttpFile dialog(nullptr, &state);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("正在保存画册......"));
    dialog.m_remotePath = server.Url(QStringLiteral("samples/sample.vlm"));
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.m_localPath, platform::paths::PrivateTempDir() + QStringLiteral("/sample.vlm"));
    EXPECT_EQ(contentOf(dialog.m_localPath), data);
    // The text set by the caller stays in front and the byte counts follow it: 700 * 1024 bytes is
    // shown as 700K.
    EXPECT_EQ(state.Status(), QStringLiteral("正在下载画册样册......(700K/700K)......"));
    QFile::remove(dialog.m_localPath);
}

TEST(CGethttpFile, DownloadsFromTheFtpServerWithOrWithoutAFolder)
{
    FtpServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    pointAt(server);
    ASSERT_TRUE(writeTo(server.Root() + QStringLiteral("/template/t1.tpl"), "template pack"));
    ASSERT_TRUE(writeTo(server.Root() + QStringLiteral("/top.pak"), "login folder"));
    for (const auto& [remote, local, data] : {std::tuple{"template/t1.tpl", "/t1.tpl", "template pack"},
                                              std::tuple{"top.pak", "/top.pak", "login folder"}}) {
        platform::ProgressState state;
        CGethttpFile dialog(nullptr, &state);
        dialog.m_remotePath = QString::fromLatin1(remote);
        // Selects FTP; the HTTP case leaves this field alone and gives a full URL as the remote
        // path.
        dialog.m_ftp = 1;
        EXPECT_EQ(dialog.DoModal(), platform::IDOK) << remote;
        EXPECT_EQ(dialog.m_localPath, platform::paths::PrivateTempDir() + QLatin1String(local));
        EXPECT_EQ(contentOf(dialog.m_localPath), QByteArray(data));
        QFile::remove(dialog.m_localPath);
    }
    Env().m_systemInfo = tagSYSTEMINFO{};
}

TEST(CGethttpFile, ShowsTheStatusAsTitleAndCancelLeavesNoFile)
{
    // A download slow enough to be under way when Cancel comes.
    FtpServer::Options slow;
    // The 400000 bytes below then take about 8 seconds, so the click after 800 ms falls early in
    // the transfer.
    slow.sendBytesPerSecond = 50000;
    FtpServer server(slow);
    ASSERT_TRUE(server.IsRunning()) << server.Log().toStdString();
    pointAt(server);
    QDir().mkpath(server.Root() + QStringLiteral("/update"));
    QFile remote(server.Root() + QStringLiteral("/update/slow.pak"));
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write(QByteArray(400000, 's'));
    remote.close();
    platform::ProgressState state;
    state.SetStatus(QStringLiteral("正在下载模板......"));
    CGethttpFile dialog(nullptr, &state);
    dialog.m_remotePath = QStringLiteral("update/slow.pak");
    dialog.m_ftp = 1;
    dialog.m_retryPauseMs = 50;
    const QString local = platform::paths::PrivateTempDir() + QStringLiteral("/slow.pak");
    bool sawPartial = false;
    QString title;
    // Fires inside DoModal's own event loop, which blocks this function until the dialog ends.
    QTimer::singleShot(800, &dialog, [&] {
        // Noted so that the later check for a missing file proves a removal, not a download that
        // had not begun.
        sawPartial = QFile::exists(local);
        title = dialog.windowTitle();
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
    EXPECT_TRUE(sawPartial);
    // The transfer's own status by then.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^文件下载中\\(\\d+K/390K\\)......$")).match(title).hasMatch())
        << title.toStdString();
    EXPECT_FALSE(QFile::exists(local));
    Env().m_systemInfo = tagSYSTEMINFO{};
}
