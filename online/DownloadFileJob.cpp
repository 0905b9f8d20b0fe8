/*
 * Fetches one remote file to the local disk, over FTP through CftpOp or over HTTP through
 * HttpDownload, and brings both to one yes-or-no result. Once a transfer has run, localPath names
 * its file, and the end of Run removes that file if the transfer failed or was stopped.
 */
#include "online/DownloadFileJob.h"

#include "online/CftpOp.h"
#include "online/HttpClient.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/ProgressState.h"

#include <QFile>

bool DownloadFileJob::Run(platform::ProgressState& progress)
{
    progress.bytesTotal = 0;
    bool success = false;
    if (ftp) {
        // "a/b/c.zip" gives the name c.zip and the folder a/b; without a slash the folder stays
        // empty.
        const int slash = remotePath.lastIndexOf('/');
        const QString name = slash < 0 ? remotePath : remotePath.mid(slash + 1);
        const QString folder = slash < 0 ? QString() : remotePath.left(slash);
        // The name becomes a local file name: it may not leave the folder.
        const QString temp = platform::paths::PrivateTempDir();
        if (temp.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            return false;
        localPath = temp + '/' + name;
        QFile::remove(localPath);
        CftpOp client(&progress);
        client.m_retryPauseMs = retryPauseMs;
        // The retry loop connects again when this failed.
        if (servers.server0Address.empty())
            (void)client.Connect(0);
        else
            (void)client.Connect(servers, 0);
        success = client.DownloadWithRetry(platform::ToGbk(name), localPath, platform::ToGbk(folder), true, true) == 0;
    } else {
        tagHTTPREQUEST request;
        request.url = remotePath.toStdString();
        request.localPath = localPath;
        request.progress = &progress;
        request.retryPauseMs = retryPauseMs;
        success = HttpDownload(request) == 0;
        // HttpDownload fills in a path when none was given; the removal below and the caller both
        // need it.
        localPath = request.localPath;
    }
    // A stop request counts as failure even when the transfer itself returned 0.
    success = success && progress.keepGoing;
    if (!success && !localPath.isEmpty())
        QFile::remove(localPath);
    return success;
}
