#include "FtpServer.h"

#include <QDir>

namespace velmora::test {

FtpServer::FtpServer() : FtpServer(Options{}) {}

FtpServer::FtpServer(Options options)
{
    QDir().mkpath(Root());
    const int port = ServerProcess::FreePort();
    QStringList arguments{ServerScriptsDir() + QStringLiteral("/ftp_server.py"),
                          QStringLiteral("--port"),
                          QString::number(port),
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
    m_server.Start(QStringLiteral("/usr/bin/python3"), arguments, port);
}

} // namespace velmora::test
