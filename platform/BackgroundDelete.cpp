#include "platform/BackgroundDelete.h"

#include <QDir>
#include <QSet>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>

namespace platform {
namespace {

struct Deletes {
    std::mutex mutex;
    std::condition_variable done;
    QSet<QString> running;
    // A forked copy of a process with threads deletes in place: threads
    // started there are fragile (and unsupported under the thread checker).
    bool forked = false;
};

Deletes* g_deletes = nullptr;

Deletes& deletes()
{
    // Never destroyed: detached deleters may still use it while statics go.
    static Deletes* const d = [] {
        g_deletes = new Deletes;
        // A child forked while a deleter held the lock would wait for it for
        // ever, and the parent's deleters do not run in the child.
        ::pthread_atfork([] { g_deletes->mutex.lock(); }, [] { g_deletes->mutex.unlock(); },
                         [] {
                             g_deletes->running.clear();
                             g_deletes->forked = true;
                             g_deletes->mutex.unlock();
                         });
        return g_deletes;
    }();
    return *d;
}

// A normal end finishes what was handed over rather than leaving it for the
// next start.
struct WaitAtExit {
    WaitAtExit() { (void)deletes(); } // the fork handlers are in place before any fork
    ~WaitAtExit() { WaitForBackgroundDeletes(); }
} g_waitAtExit;

} // namespace

void DeleteFolderInBackground(const QString& path)
{
    Deletes& d = deletes();
    const QString folder = QDir::cleanPath(path);
    bool here = false;
    {
        std::lock_guard lock(d.mutex);
        if (d.running.contains(folder))
            return;
        d.running.insert(folder);
        here = d.forked;
    }
    const auto remove = [&d, folder] {
        QDir(folder).removeRecursively();
        std::lock_guard lock(d.mutex);
        d.running.remove(folder);
        d.done.notify_all();
    };
    if (here) {
        remove();
        return;
    }
    try {
        std::thread(remove).detach();
    } catch (const std::system_error&) {
        remove(); // no thread to be had: deleted here, as before
    }
}

bool IsBeingDeletedInBackground(const QString& path)
{
    Deletes& d = deletes();
    std::lock_guard lock(d.mutex);
    return d.running.contains(QDir::cleanPath(path));
}

void WaitForBackgroundDeletes()
{
    Deletes& d = deletes();
    std::unique_lock lock(d.mutex);
    d.done.wait(lock, [&] { return d.running.isEmpty(); });
}

} // namespace platform
