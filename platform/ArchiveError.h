#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Why an archive or file operation failed. Callers show different messages
// by cause, so the cause travels with the exception.
enum class ArchiveCause {
    // file errors
    BadPath,
    NotFound,
    InvalidFile,
    DiskFull,
    ReadWrite,
    // archive errors
    BadFormat,
    BadSchema,
    BadClass,
    EndOfFile,
};

class ArchiveError : public std::runtime_error {
public:
    ArchiveError(ArchiveCause cause, const std::string& detail);

    ArchiveCause cause() const { return m_cause; }
    [[nodiscard]] bool isFileError() const { return m_cause <= ArchiveCause::ReadWrite; }

    // The user-facing message for this cause ("文件格式错误!" and its siblings), UTF-8.
    const char* userMessage() const;

private:
    ArchiveCause m_cause;
};

const char* UserMessageFor(ArchiveCause cause);

} // namespace platform
