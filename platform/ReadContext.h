#pragma once

#include "platform/ArchiveError.h"

#include <QString>

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ProgressState;

// What one read or write of a file or container keeps for itself, made by
// whoever starts it and reached by every record reader or writer through its
// archive: whether to go on, where its progress goes, and whether a record
// met damage (the first cause and the message it asks for). Records only
// mark; the one who started the work decides what to tell the user, once.
class RecordContext {
public:
    RecordContext() = default;
    // keepGoing: cleared to cancel (nullptr: never cancelled); progress:
    // where the position is shown (may be nullptr).
    explicit RecordContext(const std::atomic<bool>* keepGoing, ProgressState* progress = nullptr)
        : m_keepGoing(keepGoing), m_progress(progress)
    {
    }
    // Layers above keep more per read in contexts of their own.
    virtual ~RecordContext() = default;
    RecordContext(const RecordContext&) = delete;
    RecordContext& operator=(const RecordContext&) = delete;

    [[nodiscard]] bool KeepGoing() const { return !m_keepGoing || m_keepGoing->load(); }
    // 0..200, for the progress dialog when there is one.
    void SetPosition(int position) const;

    // The work failed; the first report's cause and message are kept.
    // Without words: a record this program refuses (an unknown kind).
    void MarkFailed();
    // With the message the record gives (UTF-8; nullptr: none), and the
    // cause when an archive error was behind it.
    void MarkFailed(const char* message, std::optional<ArchiveCause> cause = std::nullopt);
    // An archive error: a file error by its cause ("硬盘空间不足!" for a full
    // disk, "文件格式出错，请确认后再试。" otherwise), else the record's own
    // message (UTF-8, e.g. "文件格式错误!").
    void MarkFailed(const ArchiveError& error, const char* archiveMessage);
    // The same message without failing the work: records whose damage the
    // enclosing reader judges (the style record).
    void NoteError(const ArchiveError& error, const char* archiveMessage);
    // Old albums keep what was read before the damage: the failure is taken
    // back, and what the user is told says what was kept.
    void ClearFailed(QString message);

    [[nodiscard]] bool Failed() const { return m_failed; }
    std::optional<ArchiveCause> FirstCause() const { return m_cause; }
    // The first message a record asked for; empty when none did.
    const QString& Message() const { return m_message; }
    // At the edge: the first message, shown once however often this is
    // called; nothing when no record asked for one.
    void ShowMessageOnce();

private:
    void note(std::optional<ArchiveCause> cause, QString message);

    const std::atomic<bool>* m_keepGoing = nullptr;
    ProgressState* m_progress = nullptr;
    bool m_failed = false;
    bool m_shown = false;
    bool m_noted = false;
    std::optional<ArchiveCause> m_cause;
    QString m_message;
};

// One read: also the pictures the read renamed.
class ReadContext : public RecordContext {
public:
    using RecordContext::RecordContext;

    // Picture rename map: an embedded picture that became a new stream is
    // found again by its old name later in the same read.
    void AddImageRename(const std::string& streamName, const std::string& oldName);
    // The stream an old name became; empty when none (and for an empty name).
    std::string FindImageRename(const std::string& oldName) const;

private:
    std::vector<std::pair<std::string, std::string>> m_renames; // stream name, old name
};

// One write.
class WriteContext : public RecordContext {
public:
    using RecordContext::RecordContext;
};

} // namespace platform
