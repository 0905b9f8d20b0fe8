#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

// Qt is not built with ThreadSanitizer, so the sanitizer does not see the
// locks of Qt's event queues: a call queued to another thread would look
// unordered with what the sender did before queuing it, and a blocking
// call's answer with the caller's read of it. These mark that order for the
// sanitizer; in other builds they are nothing.
inline void CrossThreadRelease([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void CrossThreadAcquire([[maybe_unused]] const void* token)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

// A callable queued to another thread: whatever the sender did before it
// was made (or last moved) comes before its call and its destruction on the
// receiving thread, and what the call did before its destruction.
template <class F>
class CrossThreadCall {
public:
    explicit CrossThreadCall(F f) : m_f(std::move(f)) { CrossThreadRelease(this); }
    CrossThreadCall(CrossThreadCall&& other) noexcept : m_f(std::move(other.m_f)) { CrossThreadRelease(this); }
    CrossThreadCall(const CrossThreadCall& other) : m_f(other.m_f) { CrossThreadRelease(this); }
    CrossThreadCall& operator=(const CrossThreadCall&) = delete;
    ~CrossThreadCall() { CrossThreadAcquire(this); }

    template <class... Args>
    decltype(auto) operator()(Args&&... args) const
    {
        CrossThreadAcquire(this);
        struct Done {
            const CrossThreadCall* call;
            ~Done() { CrossThreadRelease(call); }
        } done{this};
        return m_f(std::forward<Args>(args)...);
    }

private:
    mutable F m_f;
};

// Queues f to context's thread.
template <class F>
void PostTo(QObject* context, F f)
{
    QMetaObject::invokeMethod(context, CrossThreadCall<F>(std::move(f)), Qt::QueuedConnection);
}

// Runs f on context's thread and waits for it: what f did comes before
// what the caller does next.
template <class F>
void RunAndWait(QObject* context, F f)
{
    char token = 0;
    auto call = [&] {
        f();
        CrossThreadRelease(&token);
    };
    QMetaObject::invokeMethod(context, CrossThreadCall<decltype(call)>(std::move(call)),
                              Qt::BlockingQueuedConnection);
    CrossThreadAcquire(&token);
}

// A QThread running f: what f did comes before what follows a
// WaitForThread that saw the thread end (Qt's wait is not seen by the
// sanitizer either).
template <class F>
QThread* CreateThread(F f)
{
    return QThread::create([f = std::move(f)]() mutable {
        f();
        CrossThreadRelease(QThread::currentThread());
    });
}

[[nodiscard]] inline bool WaitForThread(QThread& thread, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
{
    const bool ended = thread.wait(deadline);
    if (ended)
        CrossThreadAcquire(&thread);
    return ended;
}

} // namespace platform
