/*
 * Runs a real nginx on loopback for tests. The constructor writes a config into the server
 * process's folder, starts nginx with it and tries again on another port if it doesn't come up.
 * Logs are kept in that folder too, where Log() and AccessLog() read them. The constructor reports
 * no failure itself, so callers check IsRunning() first.
 */
#include "HttpServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

namespace velmora::test {

HttpServer::HttpServer()
{
    const QString folder = m_server.Folder();
    QDir().mkpath(Root());
    QFile::setPermissions(Root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                      QFileDevice::ExeGroup);
    // nginx cannot tell a port it picked itself: a port chosen here may be
    // taken before nginx binds it, and then another is tried.
    const QString pidFile = folder + QStringLiteral("/nginx.pid");
    for (int attempt = 0; attempt < 5 && !m_server.IsRunning(); ++attempt) {
        const int port = ServerProcess::FreePort();
        // With "daemon off" nginx stays the child that was started; otherwise that process would
        // exit at once and leave the server running in the background.
        QByteArray config = "daemon off;\nworker_processes 2;\npid " + QFile::encodeName(pidFile) + ";\n";
        // A master started as root hands its workers to an unprivileged user by default, who may
        // be unable to enter the test's folder.
        if (::geteuid() == 0)
            config += "user root;\n";
        config += "error_log " + QFile::encodeName(folder) + "/error.log;\nevents { worker_connections 64; }\nhttp {\n";
        // The default temp paths may lie in system folders that an ordinary user can't write to.
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            config += QByteArray("  ") + temp + "_temp_path " + QFile::encodeName(folder) + "/" + temp + ";\n";
        config += "  log_format ranges '$status $http_range';\n  access_log " + QFile::encodeName(folder) +
                  "/access.log ranges;\n  sendfile on;\n  server {\n    listen 127.0.0.1:" + QByteArray::number(port) +
                  ";\n    root " + QFile::encodeName(Root()) + ";\n  }\n}\n";
        QFile conf(folder + QStringLiteral("/nginx.conf"));
        if (!conf.open(QIODevice::WriteOnly) || conf.write(config) != config.size())
            return;
        conf.close();
        // A pid file left by an earlier attempt would make the new server look ready before it
        // holds its port.
        QFile::remove(pidFile);
        // nginx writes its pid file only once it holds its port.
        m_server.Start(QStringLiteral("/usr/sbin/nginx"),
                       {QStringLiteral("-e"), folder + QStringLiteral("/error.log"), QStringLiteral("-p"), folder,
                        QStringLiteral("-c"), folder + QStringLiteral("/nginx.conf")},
                       port, 15000, [&] { return QFile::exists(pidFile); });
    }
}

QString HttpServer::Log() const
{
    QFile log(m_server.Folder() + QStringLiteral("/error.log"));
    return m_server.Log() + (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
}

QStringList HttpServer::AccessLog(int expectedLines) const
{
    QStringList lines;
    QDeadlineTimer deadline(5000);
    // The log is read at least once and reopened each round. When the time runs out, the lines
    // found so far are returned, so the result can be shorter than expected.
    do {
        QFile log(m_server.Folder() + QStringLiteral("/access.log"));
        if (log.open(QIODevice::ReadOnly))
            lines = QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() >= expectedLines)
            break;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return lines;
}

QString HttpServer::Url(const QString& path) const
{
    // The path goes in last, so a "%20" in it isn't taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(Port()).arg(path);
}

} // namespace velmora::test
