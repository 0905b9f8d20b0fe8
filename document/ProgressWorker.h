#pragma once

#include "platform/ProgressState.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

// The worker side of the progress protocol: one job on its own thread, the
// progress fields shared with a modal dialog, Cancel, and the end reported
// to the dialog on the GUI thread. Plain, so that it is tested without any
// window; the progress dialogs are thin widgets over it.
class ProgressWorker {
public:
    static constexpr int kStartPosition = 5;

    // A job returns the command that ends its dialog: IDOK or IDCANCEL. A job
    // that throws ends with IDCANCEL and the failed flag, and its cause is
    // shown.
    using Job = std::function<int(ProgressWorker&)>;
    using Finished = std::function<void(int command)>;

    explicit ProgressWorker(platform::ProgressState& state);
    ~ProgressWorker();
    ProgressWorker(const ProgressWorker&) = delete;
    ProgressWorker& operator=(const ProgressWorker&) = delete;

    // Resets the shared fields (position 5, running, keep going, no failure)
    // and starts the job. finished runs on the thread that called Start,
    // from its event loop, once the job has ended.
    void Start(Job job, Finished finished);

    // Cancel: keep going is cleared here and in the shared fields, then the
    // job is waited for.
    void Cancel();
    // Keeps the GUI thread's events flowing (the job's messages and its end
    // arrive that way) until the job has ended; always true.
    bool WaitForProgressThread();

    // What the user is told of a job that threw.
    static QString FailureCause(const std::exception_ptr& thrown);

    [[nodiscard]] bool IsRunning() const { return m_running; }
    // The command the last job ended with; 0 until a job has ended. Set
    // before running is cleared, so it is known as soon as the wait ends,
    // while the posted end may still be queued.
    int Command() const { return m_command; }
    [[nodiscard]] bool IsWaiting() const { return m_waiting; }
    [[nodiscard]] bool KeepGoing() const { return m_keepGoing; }
    const std::atomic<bool>& KeepGoingFlag() const { return m_keepGoing; }
    platform::ProgressState& State() { return m_state; }

private:
    void join();
    void fail(const QString& cause);

    platform::ProgressState& m_state;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<bool> m_keepGoing{false};
    std::atomic<int> m_command{0};
    std::thread m_thread;
    // Lives on the starting thread and outlives the job, so the job's end
    // can always be posted to it.
    std::unique_ptr<QObject> m_relay;
};
