#pragma once

#include <QString>

namespace velmora::test {

// A loopback server that takes connections and never answers, as an
// unreachable host does until the connect time-out. Close() makes the
// waiting clients fail at once, and those still to connect: the port stays
// taken by a socket that does not listen, so that no other program's server
// (tests run side by side) gets it and keeps a late client waiting.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool IsListening() const { return m_port != 0; }
    int Port() const { return m_port; }
    // The program's database connection text for a service at this listener.
    QString ConnectionText() const;
    void Close();

private:
    int m_socket = -1;
    int m_holder = -1; // the port's own, once closed
    int m_port = 0;
};

} // namespace velmora::test
