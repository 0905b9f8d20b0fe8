#include "Socks5Proxy.h"

namespace velmora::test {

Socks5Proxy::Socks5Proxy(const QString& user, const QString& password)
{
    const int port = ServerProcess::FreePort();
    QStringList arguments{ServerScriptsDir() + QStringLiteral("/socks5_proxy.py"), QStringLiteral("--port"),
                          QString::number(port)};
    if (!user.isEmpty())
        arguments << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    m_server.Start(QStringLiteral("/usr/bin/python3"), arguments, port);
}

} // namespace velmora::test
