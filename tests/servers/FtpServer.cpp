/*
 * Runs ftp_server.py as a child process and turns the chosen Options into its command line. The
 * served root and the command log both lie in the server process's folder; the script is told
 * where to log, and Commands() reads that file back, so a test can check what a client sent.
 */
#include "FtpServer.h"

#include <QDir>
#include <QFile>

namespace velmora::test {

FtpServer::FtpServer() : FtpServer(Options{}) {}

FtpServer::FtpServer(Options options)
{
    QDir().mkpath(Root());
    // Port 0 lets the system pick a free port, so servers running side by side don't collide.
    QStringList arguments{ServerScriptsDir() + QStringLiteral("/ftp_server.py"),
                          QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--root"),
                          Root(),
                          QStringLiteral("--user"),
                          QString::fromLatin1(kUser),
                          QStringLiteral("--password"),
                          QString::fromLatin1(kPassword)};
    if (options.refusePassive)
        arguments << QStringLiteral("--no-pasv");
    if (options.refuseFirstStore)
        arguments << QStringLiteral("--refuse-first-stor");
    if (options.dropAfterBytes > 0)
        arguments << QStringLiteral("--drop-after") << QString::number(options.dropAfterBytes);
    arguments << QStringLiteral("--command-log") << commandLog();
    for (const QString& name : options.stalledFiles)
        arguments << QStringLiteral("--stall") << name;
    if (options.sendBytesPerSecond > 0)
        arguments << QStringLiteral("--send-limit") << QString::number(options.sendBytesPerSecond);
    m_server.StartOnOwnPort(QStringLiteral("/usr/bin/python3"), arguments);
}

QString FtpServer::commandLog() const
{
    return m_server.Folder() + QStringLiteral("/commands.log");
}

QStringList FtpServer::Commands() const
{
    // A log that can't be opened gives an empty list, the same as a server that has received
    // nothing.
    QFile log(commandLog());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace velmora::test
