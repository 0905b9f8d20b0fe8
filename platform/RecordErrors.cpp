/*
 * Sends a record's failure to the innermost watch on the calling thread or, when there is none, to
 * ShowMessage and the process-wide load-failed handler. Watches nest through a thread-local
 * pointer, each remembering the one it covers.
 */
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

thread_local ScopedRecordErrorWatch* t_watch = nullptr;

LoadFailedHook& loadFailedHook()
{
    static LoadFailedHook hook;
    return hook;
}
} // namespace

void ReportRecordError(const ArchiveError& error, const char* archiveMessage)
{
    if (ScopedRecordErrorWatch::Take(&error))
        return;
    ShowRecordError(error, archiveMessage);
    MarkLoadFailed();
}

void ShowRecordError(const ArchiveError& error, const char* archiveMessage)
{
    if (ScopedRecordErrorWatch::Take(&error))
        return;
    if (error.isFileError()) {
        ShowMessage(error.cause() == ArchiveCause::DiskFull ? QStringLiteral("硬盘空间不足!")
                                                            : QStringLiteral("文件格式出错，请确认后再试。"));
    } else {
        ShowMessage(QString::fromUtf8(archiveMessage));
    }
}

void MarkLoadFailed()
{
    if (ScopedRecordErrorWatch::Take(nullptr))
        return;
    LoadFailedHook& hook = loadFailedHook();
    std::function<void()> handler;
    {
        // The handler is copied under the lock and run outside it, so it may itself call
        // SetLoadFailedHandler without deadlocking.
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

ScopedRecordErrorWatch::ScopedRecordErrorWatch() : m_outer(t_watch)
{
    t_watch = this;
}

ScopedRecordErrorWatch::~ScopedRecordErrorWatch()
{
    // Puts back the outer watch unchecked, so watches must end in reverse order, on the thread
    // that made them.
    t_watch = m_outer;
}

bool ScopedRecordErrorWatch::Take(const ArchiveError* error)
{
    ScopedRecordErrorWatch* watch = t_watch;
    if (!watch)
        return false;
    // Marks the innermost watch alone; outer ones learn nothing of the error.
    watch->m_failed = true;
    // A null error, as from MarkLoadFailed, leaves the cause open for a later report to fill.
    if (error && !watch->m_cause)
        watch->m_cause = error->cause();
    return true;
}

} // namespace platform
