#include "KilledChild.h"

#include "platform/AppPaths.h"
#include "platform/BackgroundDelete.h"
#include "platform/CrashPoint.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

namespace {
int g_toParent = -1;
std::string g_killAt;
int g_passesLeft = 0;
std::string* g_passed = nullptr;

void killHere(std::string_view step)
{
    if (step == g_killAt && --g_passesLeft <= 0)
        ::raise(SIGKILL);
}

void recordStep(std::string_view step)
{
    g_passed->append(step);
    g_passed->push_back('\n');
}
} // namespace

namespace {
ChildRun runChild(const std::function<void()>& body, std::optional<std::chrono::microseconds> killAfter)
{
    // A thread that holds an allocator lock when the process forks leaves
    // the child's copy of that lock held for good (the address sanitizer's
    // allocator has no fork handler here): the deletes of the storages a case
    // released before, the thread usually busy then, end first.
    platform::WaitForBackgroundDeletes();
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    const pid_t child = ::fork();
    if (child < 0)
        std::abort();
    if (child == 0) {
        ::close(fds[0]);
        g_toParent = fds[1];
        body();
        DieNow();
    }
    ::close(fds[1]);
    if (killAfter) {
        // The child's messages are small: the pipe holds them meanwhile.
        std::this_thread::sleep_for(*killAfter);
        ::kill(child, SIGKILL);
    }
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            run.sent.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return run;
}
} // namespace

ChildRun RunInKilledChild(const std::function<void()>& body)
{
    return runChild(body, std::nullopt);
}

ChildRun RunAndKillAfter(const std::function<void()>& body, std::chrono::microseconds delay)
{
    return runChild(body, delay);
}

void DieNow()
{
    ::raise(SIGKILL);
    ::_exit(1);
}

void SendToParent(const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(g_toParent, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

void KillAtCrashPoint(const std::string& step, int pass)
{
    g_killAt = step;
    g_passesLeft = pass;
    platform::SetCrashPointHook(killHere);
}

QByteArray CrashPointsPassed(const std::function<void()>& body)
{
    std::string passed;
    g_passed = &passed;
    platform::SetCrashPointHook(recordStep);
    body();
    platform::SetCrashPointHook(nullptr);
    g_passed = nullptr;
    return QByteArray::fromStdString(passed);
}

ScopedCacheHome::ScopedCacheHome() : m_previous(qgetenv("XDG_CACHE_HOME"))
{
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path()));
}

ScopedCacheHome::~ScopedCacheHome()
{
    platform::WaitForBackgroundDeletes(); // storages released into the folder, before it goes
    qputenv("XDG_CACHE_HOME", m_previous);
}

QString ScopedCacheHome::TempFolder() const
{
    return platform::paths::PrivateTempDir();
}

} // namespace velmora::test
