#pragma once

#include "ServerProcess.h"

// nginx on loopback serving Root() with range support.
namespace velmora::test {

class HttpServer {
public:
    HttpServer();
    bool IsRunning() const { return m_server.IsRunning(); }
    int Port() const { return m_server.Port(); }
    QString Root() const { return m_server.Folder() + QStringLiteral("/www"); }
    QString Log() const;
    // One line per answered request: the status and the Range header ("-"
    // without one). nginx logs a request after answering it, so this waits
    // (a few seconds at most) for the lines expected.
    QStringList AccessLog(int expectedLines) const;
    // "http://127.0.0.1:<port>/<path>"
    QString Url(const QString& path) const;

private:
    ServerProcess m_server;
};

} // namespace velmora::test
