#include "platform/RecordErrors.h"

#include "platform/ArchiveError.h"
#include "platform/Messages.h"

#include <mutex>

namespace platform {

namespace {
struct LoadFailedHook {
    std::mutex mutex;
    std::function<void()> handler;
};

LoadFailedHook& loadFailedHook()
{
    static LoadFailedHook hook;
    return hook;
}
} // namespace

void ReportRecordError(const ArchiveError& error, const char* archiveMessage)
{
    ShowRecordError(error, archiveMessage);
    MarkLoadFailed();
}

void ShowRecordError(const ArchiveError& error, const char* archiveMessage)
{
    if (error.isFileError()) {
        ShowMessage(error.cause() == ArchiveCause::DiskFull ? QStringLiteral("硬盘空间不足!")
                                                            : QStringLiteral("文件格式出错，请确认后再试。"));
    } else {
        ShowMessage(QString::fromUtf8(archiveMessage));
    }
}

void MarkLoadFailed()
{
    LoadFailedHook& hook = loadFailedHook();
    std::function<void()> handler;
    {
        std::lock_guard lock(hook.mutex);
        handler = hook.handler;
    }
    if (handler)
        handler();
}

void SetLoadFailedHandler(std::function<void()> handler)
{
    LoadFailedHook& hook = loadFailedHook();
    std::lock_guard lock(hook.mutex);
    hook.handler = std::move(handler);
}

} // namespace platform
