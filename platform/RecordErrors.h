#pragma once

#include <functional>

namespace platform {

class ArchiveError;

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

} // namespace platform
