#include "platform/ProcessLock.h"

#include "platform/CrashPoint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

ProcessLock::ProcessLock(QString path) : m_path(std::move(path)) {}

ProcessLock::~ProcessLock()
{
    Unlock();
}

bool ProcessLock::tryOnce()
{
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    CrashPoint("process lock: opened");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The holder before us may have removed the file after we opened it:
    // the hold is good only on the file that the path still names.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) != 0 || ::stat(name.constData(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        ::close(fd);
        errno = EAGAIN;
        return false;
    }
    CrashPoint("process lock: held");
    const QByteArray info = QByteArray::number(qint64(::getpid())) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    // Written, then cut to its length: a file cut to nothing and written
    // again is flushed by some file systems when it is closed, which on a
    // busy disk cost an album open tens of milliseconds.
    if (::pwrite(fd, info.constData(), static_cast<size_t>(info.size()), 0) == info.size())
        [[maybe_unused]] const int cut = ::ftruncate(fd, info.size());
    m_fd = fd;
    return true;
}

bool ProcessLock::TryLock(int timeoutMs)
{
    if (m_fd >= 0)
        return true;
    QElapsedTimer clock;
    clock.start();
    for (int wait = 5;; wait = qMin(wait * 2, 100)) {
        if (tryOnce())
            return true;
        if (errno != EWOULDBLOCK && errno != EAGAIN)
            return false;
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(wait, timeoutMs - clock.elapsed() + 1)));
    }
}

void ProcessLock::Unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so that no one takes a file on its way out.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool ProcessLock::IsHeld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace platform
