#pragma once

#include "ServerProcess.h"

#include <QStringList>

// pyftpdlib on loopback: one user with full rights on Root().
namespace velmora::test {

class FtpServer {
public:
    struct Options {
        bool refusePassive = false;
        bool refuseFirstStore = false; // the first STOR is answered 550
        int dropAfterBytes = 0;        // both connections close once the first upload has this many
        // RETR of these file names is answered and then left hanging.
        QStringList stalledFiles = {};
        int sendBytesPerSecond = 0;    // downloads this slow (0: as fast as it goes)
    };
    static constexpr char kUser[] = "album";
    static constexpr char kPassword[] = "s3cret-pass";

    FtpServer();
    explicit FtpServer(Options options);
    bool IsRunning() const { return m_server.IsRunning(); }
    int Port() const { return m_server.Port(); }
    // The folder the user logs in to.
    QString Root() const { return m_server.Folder() + QStringLiteral("/root"); }
    QString Log() const { return m_server.Log(); }
    // Every command line the server received so far ("PASS ***" for the
    // password), in order.
    QStringList Commands() const;

private:
    QString commandLog() const;
    ServerProcess m_server;
};

} // namespace velmora::test
