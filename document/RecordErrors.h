#pragma once

namespace platform {
class ArchiveError;
}

// How a record reader or writer reports a failure: a file error by its cause
// ("硬盘空间不足!" for a full disk, "文件格式出错，请确认后再试。" otherwise), an
// archive error with the record's own message (UTF-8, e.g. "文件格式错误!");
// either sets the environment's load-failed flag.
void ReportRecordError(const platform::ArchiveError& error, const char* archiveMessage);
// The same messages without touching the load-failed flag, for the records
// whose damage the enclosing reader judges (the style record).
void ShowRecordError(const platform::ArchiveError& error, const char* archiveMessage);
