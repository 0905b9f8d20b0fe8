#pragma once

#include "platform/CrossThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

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
    template <class Result> void Run(std::function<Result()> work, std::function<void(const Result&)> deliver)
    {
        start([this, work = std::move(work), deliver = std::move(deliver)] {
            Result result = work();
            platform::PostTo(this, [deliver, result = std::move(result)] { deliver(result); });
        });
    }
    // The last run's work has ended (its result may still be on its way).
    [[nodiscard]] bool Finished() const { return m_finished; }

    // Runs work on a worker of its own that outlives receiver, so that a
    // window closed while the service is slow does not wait for it:
    // deliver runs only while receiver exists, and the worker goes once its
    // result came back.
    template <class Result>
    static void RunFor(QObject* receiver, std::function<Result()> work, std::function<void(const Result&)> deliver)
    {
        auto* worker = new ServiceWorker(QCoreApplication::instance());
        worker->setObjectName(QString::fromLatin1(kDetachedName));
        QPointer<QObject> guard(receiver);
        worker->Run<Result>(std::move(work), [worker, guard, deliver = std::move(deliver)](const Result& result) {
            worker->deleteLater();
            if (guard)
                deliver(result);
        });
    }
    // The workers of RunFor whose result has not come back yet.
    static int DetachedCount();
    static constexpr char kDetachedName[] = "detachedServiceWorker";

private:
    void start(std::function<void()> body);
    void wait();

    std::thread m_thread;
    std::atomic<bool> m_finished{true};
};
