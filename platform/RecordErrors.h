#pragma once

#include "platform/ArchiveError.h"

#include <functional>
#include <optional>

namespace platform {

// How a record reader or writer reports a failure: a file error by its cause
// ("硬盘空间不足!" for a full disk, "文件格式出错，请确认后再试。" otherwise), an
// archive error with the record's own message (UTF-8, e.g. "文件格式错误!");
// either marks the load as failed.
void ReportRecordError(const ArchiveError& error, const char* archiveMessage);
// The same messages without marking the load, for the records whose damage
// the enclosing reader judges (the style record).
void ShowRecordError(const ArchiveError& error, const char* archiveMessage);

// Marks the current load as failed. The album model installs the handler
// (it sets the environment's load-failed flag), so readers below the model
// report damage without knowing the environment.
void MarkLoadFailed();
void SetLoadFailedHandler(std::function<void()> handler);

// While one is alive, record errors raised on the thread that made it are
// kept here instead of shown, and the load is not marked failed: a reader of
// a file of its own (a template) judges the damage and says it once, and a
// worker reading one does not fail an album being read elsewhere.
class ScopedRecordErrorWatch {
public:
    ScopedRecordErrorWatch();
    ~ScopedRecordErrorWatch();
    ScopedRecordErrorWatch(const ScopedRecordErrorWatch&) = delete;
    ScopedRecordErrorWatch& operator=(const ScopedRecordErrorWatch&) = delete;

    bool Failed() const { return m_failed; }
    // The cause of the first error reported, when one was.
    std::optional<ArchiveCause> FirstCause() const { return m_cause; }
    // Called by the reporting functions; true when a watch on this thread
    // took the error.
    static bool Take(const ArchiveError* error);

private:
    bool m_failed = false;
    std::optional<ArchiveCause> m_cause;
    ScopedRecordErrorWatch* m_outer;
};

} // namespace platform
