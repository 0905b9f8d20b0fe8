#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

// Runs calls to the online service on a thread of its own, so that a slow
// or unreachable service never holds up the windows; the thread has its own
// database connection (one per thread), released when the thread ends. The
// result comes back as a queued call on this object's thread, dropped when
// this object is gone by then. The destructor waits for the thread (at most
// the service's connect time-out).
class ServiceWorker : public QObject {
public:
    explicit ServiceWorker(QObject* parent = nullptr);
    ~ServiceWorker() override;
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // Starts work on the worker thread (after a previous run ended); deliver
    // then runs on this object's thread with what work returned.
    template <class Result>
    void Run(std::function<Result()> work, std::function<void(const Result&)> deliver)
    {
        start([this, work = std::move(work), deliver = std::move(deliver)] {
            Result result = work();
            QMetaObject::invokeMethod(
                this, [deliver, result = std::move(result)] { deliver(result); }, Qt::QueuedConnection);
        });
    }
    // The last run's work has ended (its result may still be on its way).
    bool Finished() const { return m_finished; }

private:
    void start(std::function<void()> body);
    void wait();

    std::thread m_thread;
    std::atomic<bool> m_finished{true};
};
