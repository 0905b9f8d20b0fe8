#include "online/UpdatePackDownload.h"

#include "document/CEnvParam.h"
#include "online/CftpOp.h"
#include "platform/AppPaths.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"
#include "platform/SignedFile.h"

#include <QFile>

UpdatePackJob UpdatePackJob::Installed()
{
    UpdatePackJob job;
    job.tempFolder = platform::paths::PrivateTempDir();
    job.destination = platform::paths::UserDataDir();
    job.publicKey = platform::SignedFile::InstalledPublicKey();
    job.servers = Env().m_systemInfo;
    return job;
}

UpdatePackResult DownloadUpdatePackThread(const UpdatePackJob& job)
{
    if (job.tempFolder.isEmpty())
        return UpdatePackResult::NotFetched;
    const QString pack = job.tempFolder + '/' + QLatin1String(kUpdatePackName);
    const QString signature = pack + QStringLiteral(".sig");
    QFile::remove(pack);
    QFile::remove(signature);

    // Its own transfer fields: a Cancel in a dialog does not break it. A
    // caller's fields keep the caller's keep-going flag, so that a stop
    // asked before this thread ran still holds.
    platform::ProgressState ownProgress;
    ownProgress.keepGoing = true;
    platform::ProgressState& progress = job.progress ? *job.progress : ownProgress;
    progress.running = true;
    CftpOp ftp(&progress);
    ftp.m_retryPauseMs = job.retryPauseMs;
    ftp.m_maxAttempts = job.maxAttempts;
    // The retry loop connects again when this failed.
    if (job.servers.server0Address.empty())
        (void)ftp.Connect(0);
    else
        (void)ftp.Connect(job.servers, 0);
    const std::string name = kUpdatePackName;
    if (ftp.DownloadWithRetry(name, pack, kUpdatePackFolder, true, true) != 0 ||
        ftp.RetrieveFile(name + ".sig", signature, false) != 0) {
        QFile::remove(pack);
        QFile::remove(signature);
        return UpdatePackResult::NotFetched;
    }
    if (!platform::SignedFile::Verify(pack, signature, job.publicKey)) {
        QFile::remove(pack);
        QFile::remove(signature);
        platform::ShowMessage(QStringLiteral("下载的更新包没有通过签名校验，已删除，没有安装。"),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return UpdatePackResult::BadSignature;
    }
    // Unpacked or not, the package has served: it does not stay behind.
    const bool unpacked = job.unpack && job.unpack(pack, job.destination);
    QFile::remove(pack);
    QFile::remove(signature);
    if (!unpacked)
        return UpdatePackResult::NotUnpacked;
    // The same version is not fetched again.
    Env().WriteRegistrySettings(0, 1);
    return UpdatePackResult::Installed;
}
