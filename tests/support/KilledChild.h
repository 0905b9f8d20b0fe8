#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <string>

namespace velmora::test {

// What a child run left: the bytes it sent, and whether it died by SIGKILL.
struct ChildRun {
    QByteArray sent;
    bool killed = false;
};

// Runs body in a forked copy of this test process that then dies by SIGKILL,
// as a killed program would (no destructor, no release), unless a crash
// point killed it earlier. The parent waits for it, so its locks are stale.
ChildRun RunInKilledChild(const std::function<void()>& body);
// Runs body (which should not end by itself) in a forked copy of this test
// process and kills it by SIGKILL after delay, wherever it then is.
ChildRun RunAndKillAfter(const std::function<void()>& body, std::chrono::microseconds delay);
// From inside body: dies by SIGKILL here, before body's locals are released.
[[noreturn]] void DieNow();
// From inside body: bytes for the parent, written at once.
void SendToParent(const QByteArray& bytes);
// From inside body: the process is killed when it reaches that crash point
// (the pass-th time).
void KillAtCrashPoint(const std::string& step, int pass = 1);
// The names of the crash points body passes, one per line, in order.
QByteArray CrashPointsPassed(const std::function<void()>& body);

// Points the private temporary folder (and so working storages and the
// recovery list) at a folder of its own while alive.
class ScopedCacheHome {
public:
    ScopedCacheHome();
    ~ScopedCacheHome();
    QString TempFolder() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace velmora::test
