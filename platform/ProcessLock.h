#pragma once

#include <QString>

namespace platform {

// A lock file held by a running process: the kernel drops the hold when the
// process ends however it ends, so a run that is gone never leaves a lock
// behind, whatever the file holds (empty, half written, a pid reused by
// another process). The file names the holder's pid, program and host for
// people; Qt's QLockFile takes the same kind of hold, so the two exclude
// each other. Not for sharing between threads.
class ProcessLock {
public:
    explicit ProcessLock(QString path);
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock, waiting up to timeoutMs for a living holder; false
    // when it is still held then or the file can't be made.
    [[nodiscard]] bool TryLock(int timeoutMs = 0);
    // Lets it go and removes the file.
    void Unlock();
    [[nodiscard]] bool IsLocked() const { return m_fd >= 0; }
    QString Path() const { return m_path; }

    // Whether a living process holds the lock at that path.
    [[nodiscard]] static bool IsHeld(const QString& path);

private:
    [[nodiscard]] bool tryOnce();

    QString m_path;
    int m_fd = -1;
};

} // namespace platform
