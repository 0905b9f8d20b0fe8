#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ProgressState;

// What one read of a file or container (an album, a page, a clipboard
// container) keeps for itself, made by whoever starts the read and reached
// by every record reader through its archive: whether to go on, where the
// read's progress goes, and the pictures the read renamed.
class ReadContext {
public:
    ReadContext() = default;
    // keepGoing: cleared to cancel (nullptr: the read is never cancelled);
    // progress: where the position of the read is shown (may be nullptr).
    explicit ReadContext(const std::atomic<bool>* keepGoing, ProgressState* progress = nullptr)
        : m_keepGoing(keepGoing), m_progress(progress)
    {
    }
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    bool KeepGoing() const { return !m_keepGoing || m_keepGoing->load(); }
    // 0..200, for the read's progress dialog when it has one.
    void SetPosition(int position) const;

    // Picture rename map: an embedded picture that became a new stream is
    // found again by its old name later in the same read.
    void AddImageRename(const std::string& streamName, const std::string& oldName);
    // The stream an old name became; empty when none (and for an empty name).
    std::string FindImageRename(const std::string& oldName) const;

private:
    const std::atomic<bool>* m_keepGoing = nullptr;
    ProgressState* m_progress = nullptr;
    std::vector<std::pair<std::string, std::string>> m_renames; // stream name, old name
};

} // namespace platform
