/*
 * Picks the message by the kind of error; the reporting variant shows it first, then marks the
 * load as failed in the environment.
 */
#include "document/RecordErrors.h"

#include "document/CEnvParam.h"
#include "platform/ArchiveError.h"
#include "platform/Messages.h"

void ReportRecordError(const platform::ArchiveError& error, const char* archiveMessage)
{
    ShowRecordError(error, archiveMessage);
    Env().m_loadFailed = true;
}

void ShowRecordError(const platform::ArchiveError& error, const char* archiveMessage)
{
    // File errors ignore archiveMessage; only the other branch decodes it.
    if (error.isFileError()) {
        platform::ShowMessage(error.cause() == platform::ArchiveCause::DiskFull
                                  ? QStringLiteral("硬盘空间不足!")
                                  : QStringLiteral("文件格式出错，请确认后再试。"));
    } else {
        platform::ShowMessage(QString::fromUtf8(archiveMessage));
    }
}
