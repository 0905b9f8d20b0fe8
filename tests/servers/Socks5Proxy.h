#pragma once

#include "ServerProcess.h"

// A SOCKS5 relay on loopback; with a login it demands user and password.
namespace velmora::test {

class Socks5Proxy {
public:
    explicit Socks5Proxy(const QString& user = {}, const QString& password = {});
    bool IsRunning() const { return m_server.IsRunning(); }
    int Port() const { return m_server.Port(); }
    QString Log() const { return m_server.Log(); }

private:
    ServerProcess m_server;
};

} // namespace velmora::test
