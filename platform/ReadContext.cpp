/*
 * Gathers the outcome of one read or write: the first report noted fixes the cause and message,
 * and ShowMessageOnce shows that message later. The failed flag is separate from the note, so work
 * can fail without words, or hold words without having failed. Nothing here locks the marks or the
 * renames.
 */
#include "platform/ReadContext.h"

#include "platform/Messages.h"
#include "platform/ProgressState.h"

#include <algorithm>

namespace platform {

void RecordContext::SetPosition(int position) const
{
    if (m_progress)
        m_progress->SetPosition(position);
}

void RecordContext::note(std::optional<ArchiveCause> cause, QString message)
{
    // A report without words counts too: after MarkFailed(nullptr), a later message is dropped.
    if (m_noted)
        return;
    m_noted = true;
    m_cause = cause;
    m_message = std::move(message);
}

void RecordContext::MarkFailed()
{
    // Leaves m_noted alone, so a later report can still give the cause and message.
    m_failed = true;
}

void RecordContext::MarkFailed(const char* message, std::optional<ArchiveCause> cause)
{
    note(cause, message ? QString::fromUtf8(message) : QString());
    m_failed = true;
}

void RecordContext::MarkFailed(const ArchiveError& error, const char* archiveMessage)
{
    NoteError(error, archiveMessage);
    m_failed = true;
}

void RecordContext::NoteError(const ArchiveError& error, const char* archiveMessage)
{
    if (error.isFileError())
        note(error.cause(), error.cause() == ArchiveCause::DiskFull ? QStringLiteral("硬盘空间不足!")
                                                                    : QStringLiteral("文件格式出错，请确认后再试。"));
    else
        note(error.cause(), QString::fromUtf8(archiveMessage));
}

void RecordContext::ClearFailed(QString message)
{
    m_failed = false;
    // Later damage can fail the work again but not replace this message; m_cause stays as first
    // noted.
    m_noted = true;
    m_message = std::move(message);
}

void RecordContext::ShowMessageOnce()
{
    if (m_shown || m_message.isEmpty())
        return;
    m_shown = true;
    ShowMessage(m_message);
}

void ReadContext::AddImageRename(const std::string& streamName, const std::string& oldName)
{
    // Stream names are unique here, old names need not be: with a and b both from x,
    // FindImageRename("x") gives a, the first added.
    const auto it = std::find_if(m_renames.begin(), m_renames.end(),
                                 [&](const auto& entry) { return entry.first == streamName; });
    if (it != m_renames.end())
        it->second = oldName;
    else
        m_renames.emplace_back(streamName, oldName);
}

std::string ReadContext::FindImageRename(const std::string& oldName) const
{
    if (oldName.empty())
        return {};
    const auto it =
        std::find_if(m_renames.begin(), m_renames.end(), [&](const auto& entry) { return entry.second == oldName; });
    return it != m_renames.end() ? it->first : std::string();
}

} // namespace platform
