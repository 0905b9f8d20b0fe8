#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real server started for a test: its own temporary folder, a free
// loopback port, stopped (and its folder deleted) with the object.
namespace velmora::test {

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // A port nothing listens on right now (127.0.0.1).
    static int FreePort();
    // Starts the program and waits until the port accepts connections; false
    // (with the server's output in Log()) when it did not come up.
    bool Start(const QString& program, const QStringList& arguments, int port, int timeoutMs = 15000);
    void Stop();

    bool IsRunning() const;
    const QString& Folder() const { return m_folderPath; }
    int Port() const { return m_port; }
    QString Log() const;

private:
    QTemporaryDir m_folder;
    QString m_folderPath;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// Folder of the server scripts (tests/servers).
QString ServerScriptsDir();

} // namespace velmora::test
