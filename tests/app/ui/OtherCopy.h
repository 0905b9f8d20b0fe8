/*
 * Forks a child process that takes an album's lock and reports over one pipe whether it got it,
 * then blocks reading a second pipe. The constructor waits for that report in the parent, so
 * Holding() is settled as soon as the object exists. Closing the second pipe's write end gives the
 * child end-of-file, and it exits and is waited for.
 */
#pragma once

#include "app/AlbumLock.h"

#include <QString>

#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

// Another running copy of the program that holds an album's lock until it
// is told to end.
class OtherCopy {
public:
    explicit OtherCopy(const QString& album)
    {
        int ready[2], end[2];
        if (pipe(ready) != 0 || pipe(end) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(end[1]);
            AlbumLock lock;
            const char ok = lock.Take(album) ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            char c;
            (void)!::read(end[0], &c, 1);
            // _exit ends the child without running the exit handlers it inherited from the test
            // process.
            _exit(0);
        }
        ::close(ready[1]);
        ::close(end[0]);
        m_end = end[1];
        char ok = 0;
        m_holding = ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~OtherCopy() { End(); }
    bool Holding() const { return m_holding; }
    void End()
    {
        if (m_end >= 0)
            ::close(m_end);
        // Both members are reset so that the destructor's End() does nothing after an explicit
        // one.
        m_end = -1;
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_end = -1;
    bool m_holding = false;
};

} // namespace velmora::test
