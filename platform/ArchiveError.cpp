/*
 * Pairs a failure's detail text, kept as the exception's what(), with a cause that selects one of
 * a few fixed messages for the user.
 */
#include "platform/ArchiveError.h"

namespace platform {

ArchiveError::ArchiveError(ArchiveCause cause, const std::string& detail)
    : std::runtime_error(detail), m_cause(cause)
{
}

const char* ArchiveError::userMessage() const
{
    return UserMessageFor(m_cause);
}

const char* UserMessageFor(ArchiveCause cause)
{
    switch (cause) {
    case ArchiveCause::BadPath: return "文件路径不正确!";
    case ArchiveCause::NotFound: return "文件并不存在!";
    case ArchiveCause::InvalidFile: return "无效的文件!";
    case ArchiveCause::DiskFull: return "磁盘已满!";
    case ArchiveCause::ReadWrite: return "文件读写错误!";
    case ArchiveCause::BadFormat:
    case ArchiveCause::BadSchema:
    case ArchiveCause::BadClass:
    case ArchiveCause::EndOfFile: return "文件格式错误!";
    }
    // Reached only by a value outside the enumeration, as every named cause returns above.
    return "文件格式错误!";
}

} // namespace platform
