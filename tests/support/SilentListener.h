#pragma once

#include <QString>

namespace velmora::test {

// A loopback server that takes connections and never answers, as an
// unreachable host does until the connect time-out. Close() makes the
// waiting clients fail at once.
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
    int m_port = 0;
};

} // namespace velmora::test
