#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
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

    // A port nothing listens on right now (127.0.0.1). Anyone may take it
    // the moment after: a server should rather bind a port of its own
    // choosing and tell it (StartOnOwnPort).
    static int FreePort();
    // Starts a server that binds a free port itself and writes a line that
    // portLine matches, its first group the port; false (with the server's
    // output in Log()) when it ended or wrote no such line in time.
    bool StartOnOwnPort(const QString& program, const QStringList& arguments,
                        const QRegularExpression& portLine = QRegularExpression(QStringLiteral("^ready (\\d+)$")),
                        int timeoutMs = 15000);
    // Starts a server on a port chosen beforehand and waits until the port
    // accepts connections while the server runs and bound (a sign of its own,
    // such as its pid file: a port taken by someone else accepts too); false
    // (with the server's output in Log()) when it did not come up.
    bool Start(const QString& program, const QStringList& arguments, int port, int timeoutMs = 15000,
               const std::function<bool()>& bound = {});
    void Stop();

    bool IsRunning() const;
    const QString& Folder() const { return m_folderPath; }
    int Port() const { return m_port; }
    QString Log() const;

private:
    bool launch(const QString& program, const QStringList& arguments, int timeoutMs);
    // False once the server has ended (its end is noticed here, not only by
    // an event loop).
    bool running() const;

    QTemporaryDir m_folder;
    QString m_folderPath;
    std::unique_ptr<QProcess> m_process;
    mutable QByteArray m_output;
    int m_port = 0;
};

// A loopback port that refuses connections while the object lives: bound,
// never listening, so that no one else can start serving it meanwhile.
class UnservedPort {
public:
    UnservedPort();
    ~UnservedPort();
    UnservedPort(const UnservedPort&) = delete;
    UnservedPort& operator=(const UnservedPort&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Folder of the server scripts (tests/servers).
QString ServerScriptsDir();

} // namespace velmora::test
