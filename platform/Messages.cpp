#include "platform/Messages.h"

#include "platform/CrossThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

namespace {
QMutex g_handlerMutex;
MessageHandler g_handler;
thread_local ScopedMessageCapture* t_capture = nullptr;
thread_local ScopedMessageDeferral* t_deferral = nullptr;

// Counts what waiting GUI threads should look at: a message posted by a
// worker, a condition become true.
struct MessageWaiters {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t events = 0;
};

MessageWaiters& messageWaiters()
{
    static MessageWaiters waiters;
    return waiters;
}

uint64_t waiterEvents()
{
    MessageWaiters& waiters = messageWaiters();
    std::lock_guard lock(waiters.mutex);
    return waiters.events;
}

// Lets a waiting worker go once its posted call ran, or was dropped unrun
// (the application ended first): the call holds the only reference.
class ReleaseWhenGone {
public:
    explicit ReleaseWhenGone(QSemaphore& semaphore) : m_semaphore(semaphore) {}
    ~ReleaseWhenGone()
    {
        // What the call did comes before the worker's next step.
        CrossThreadRelease(&m_semaphore);
        m_semaphore.release();
    }
    ReleaseWhenGone(const ReleaseWhenGone&) = delete;
    ReleaseWhenGone& operator=(const ReleaseWhenGone&) = delete;

private:
    QSemaphore& m_semaphore;
};

MessageHandler& messageBox()
{
    static MessageHandler box;
    return box;
}

// Without a message box (no window layer, or no application object) the
// text goes to the error output and the box's default answer is given.
int showBox(const QString& text, unsigned type, const QString& caption)
{
    MessageHandler box;
    {
        QMutexLocker lock(&g_handlerMutex);
        box = messageBox();
    }
    if (box)
        return box(text, type, caption);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    return DefaultResult(type);
}

int showOnThisThread(const QString& text, unsigned type, const QString& caption)
{
    MessageHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        handler = g_handler;
    }
    return handler ? handler(text, type, caption) : showBox(text, type, caption);
}
} // namespace

int DefaultResult(unsigned type)
{
    switch (type & 0x0F) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

int ShowMessage(const QString& text, unsigned type, const QString& caption)
{
    if (t_capture) {
        t_capture->m_messages.append(text);
        return DefaultResult(type);
    }
    if (t_deferral && (type & 0x0F) == MB_OK) {
        t_deferral->m_messages.push_back({text, type, caption});
        return IDOK;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return showOnThisThread(text, type, caption);

    // A worker waits for the answer; the GUI thread keeps its loop running
    // while workers are active (progress dialogs pump events), so this cannot
    // deadlock.
    // A GUI thread waiting for this worker is woken to show the message.
    int result = DefaultResult(type);
    QSemaphore answered;
    {
        auto release = std::make_shared<ReleaseWhenGone>(answered);
        PostTo(app, [&result, &text, &caption, type, release] { result = showOnThisThread(text, type, caption); });
    }
    WakeMessageWaiters();
    answered.acquire();
    CrossThreadAcquire(&answered);
    return result;
}

void WakeMessageWaiters()
{
    MessageWaiters& waiters = messageWaiters();
    {
        std::lock_guard lock(waiters.mutex);
        ++waiters.events;
    }
    waiters.changed.notify_all();
}

void WaitShowingWorkerMessages(const std::function<bool()>& done)
{
    MessageWaiters& waiters = messageWaiters();
    for (;;) {
        // Counted before looking: whatever comes after is a new event.
        const uint64_t seen = waiterEvents();
        if (QCoreApplication* app = QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
        if (done())
            return;
        std::unique_lock lock(waiters.mutex);
        waiters.changed.wait(lock, [&] { return waiters.events != seen; });
    }
}

void SetMessageHandler(MessageHandler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    g_handler = std::move(handler);
}

void SetMessageBox(MessageHandler box)
{
    QMutexLocker lock(&g_handlerMutex);
    messageBox() = std::move(box);
}

ScopedMessageCapture::ScopedMessageCapture() : m_outer(t_capture) { t_capture = this; }

ScopedMessageCapture::~ScopedMessageCapture() { t_capture = m_outer; }

ScopedMessageDeferral::ScopedMessageDeferral() : m_outer(t_deferral) { t_deferral = this; }

ScopedMessageDeferral::~ScopedMessageDeferral() { t_deferral = m_outer; }

std::vector<ScopedMessageDeferral::Message> ScopedMessageDeferral::Take()
{
    return std::exchange(m_messages, {});
}

} // namespace platform
