/*
 * Launches the relay script on a port that it picks itself; the login is passed only with a user
 * name, so a password alone has no effect.
 */
#include "Socks5Proxy.h"

namespace velmora::test {

Socks5Proxy::Socks5Proxy(const QString& user, const QString& password)
{
    QStringList arguments{ServerScriptsDir() + QStringLiteral("/socks5_proxy.py"), QStringLiteral("--port"),
                          QStringLiteral("0")};
    if (!user.isEmpty())
        arguments << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    m_server.StartOnOwnPort(QStringLiteral("/usr/bin/python3"), arguments);
}

} // namespace velmora::test
