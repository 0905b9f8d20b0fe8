#include "ServerProcess.h"

#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

using velmora::test::ServerProcess;
using velmora::test::ServerScriptsDir;

// A server that ends at start is seen as ended, with what it said, and is
// never taken for running: a test would otherwise wait for it and then talk
// to whoever else holds its port.
TEST(TestServers, AServerThatEndsAtStartIsNotTakenForRunning)
{
    const velmora::test::UnservedPort taken;
    ASSERT_GT(taken.Port(), 0);
    const struct {
        const char* name;
        QStringList arguments;
        const char* said;
    } cases[] = {
        {"ends", {QStringLiteral("-c"), QStringLiteral("print('no port today'); raise SystemExit(3)")}, "no port today"},
        {"its port is taken",
         {ServerScriptsDir() + QStringLiteral("/socks5_proxy.py"), QStringLiteral("--port"),
          QString::number(taken.Port())},
         "in use"},
    };
    for (const auto& c : cases) {
        ServerProcess server;
        EXPECT_FALSE(server.StartOnOwnPort(QStringLiteral("/usr/bin/python3"), c.arguments)) << c.name;
        EXPECT_FALSE(server.IsRunning()) << c.name;
        EXPECT_TRUE(server.Log().contains(QLatin1String(c.said), Qt::CaseInsensitive))
            << c.name << ": " << server.Log().toStdString();
    }
}

// What the tests of unreachable servers connect to.
TEST(TestServers, AnUnservedPortRefusesConnections)
{
    const velmora::test::UnservedPort nobody;
    platform::TcpSocket socket;
    EXPECT_FALSE(socket.ConnectAddress(*platform::TcpSocket::ParseIPv4("127.0.0.1"), nobody.Port(), 3000));
}
