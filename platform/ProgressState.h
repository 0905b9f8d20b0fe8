#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>

// What a worker thread and its progress dialog share: the worker writes,
// the dialog's timer reads, Cancel clears the continue flag.
namespace platform {

class ProgressState {
public:
    static constexpr int kMaxPosition = 200;

    std::atomic<int> position{0};          // 0..kMaxPosition
    std::atomic<bool> running{false};      // the worker is alive
    std::atomic<bool> keepGoing{true};     // cleared by Cancel
    std::atomic<bool> failed{false};       // the worker met an error (load-failed flag)
    std::atomic<int64_t> bytesDone{0};
    std::atomic<int64_t> bytesTotal{0};

    void SetStatus(const QString& text)
    {
        QMutexLocker lock(&m_mutex);
        m_status = text;
    }
    QString Status() const
    {
        QMutexLocker lock(&m_mutex);
        return m_status;
    }
    void SetPosition(int p) { position = p < 0 ? 0 : (p > kMaxPosition ? kMaxPosition : p); }
    void Reset()
    {
        position = 0;
        running = false;
        keepGoing = true;
        failed = false;
        bytesDone = 0;
        bytesTotal = 0;
        SetStatus({});
    }

private:
    mutable QMutex m_mutex;
    QString m_status;
};

} // namespace platform
