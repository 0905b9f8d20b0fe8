#include "Fifo.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velmora::test {

Fifo::Fifo(const QString& path) : m_path(path)
{
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
}

Fifo::~Fifo()
{
    QFile::remove(m_path);
}

bool Fifo::ReturnsWithoutWaiting(const std::function<void()>& call)
{
    // The call runs here (it may show dialogs); a watchdog lets a reader
    // stuck in the FIFO go after a while and notes that it had to.
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (returned.wait_for(lock, std::chrono::seconds(20), [&] { return done; }))
            return;
        released = true;
        while (!returned.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    call();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    return !released;
}

} // namespace velmora::test
