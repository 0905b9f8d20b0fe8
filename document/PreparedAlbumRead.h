#pragma once

#include "document/tagRESPARAM.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CAlbumData;
class WorkingStorage;

// An album file read on a thread of its own into a fresh album and working
// storage while the program makes its window, so that the start does not
// wait for the album as well. The document takes it when the open comes
// (CFolvexDoc::OnOpenDocument). Every picture is listed by the read, and what
// the read tells the user is kept until it is taken, as behind the open's
// progress dialog. A read never taken is cancelled and its storage released.
class PreparedAlbumRead {
public:
    // nullptr when no working storage could be made: the open then reads the
    // file itself.
    [[nodiscard]] static std::unique_ptr<PreparedAlbumRead> Start(const QString& path);
    ~PreparedAlbumRead();
    PreparedAlbumRead(const PreparedAlbumRead&) = delete;
    PreparedAlbumRead& operator=(const PreparedAlbumRead&) = delete;

    const QString& Path() const { return m_path; }
    [[nodiscard]] bool Ended() const { return m_ended; }
    // Waits for the read's end: IDOK. When keepGoing is cleared first the
    // read is cancelled and waited for: IDCANCEL. Meanwhile the read's
    // position is copied into progress, when given. Any thread.
    [[nodiscard]] int Wait(const std::atomic<bool>& keepGoing, platform::ProgressState* progress = nullptr);
    // Waits at most that long for the read's end; whether it has ended.
    [[nodiscard]] bool WaitFor(std::chrono::milliseconds most);

    // Once ended: whether the album may be taken (read whole, not damaged,
    // not cancelled).
    [[nodiscard]] bool Succeeded() const { return m_succeeded; }
    // Once ended: what the read told, in order; the list is emptied.
    std::vector<platform::ScopedMessageDeferral::Message> TakeMessages();

    // Once ended, taken by the document (the read then owns neither).
    std::unique_ptr<CAlbumData> TakeAlbum();
    std::unique_ptr<WorkingStorage> TakeStorage();
    std::array<std::string, 7> m_properties;
    int32_t m_fileVersion = 0;
    std::vector<tagRESPARAM> m_missingResources;

private:
    PreparedAlbumRead(QString path, std::unique_ptr<WorkingStorage> storage);
    void run();
    void cancel();

    const QString m_path;
    std::unique_ptr<CAlbumData> m_album;
    std::unique_ptr<WorkingStorage> m_storage;
    platform::ProgressState m_progress;
    std::atomic<bool> m_keepGoing{true};
    std::atomic<bool> m_ended{false};
    bool m_succeeded = false; // set before the end
    std::vector<platform::ScopedMessageDeferral::Message> m_messages;
    std::mutex m_mutex;
    std::condition_variable m_endedSignal;
    std::mutex m_joinMutex;
    std::thread m_thread;
};
