#pragma once

#include <cstdint>
#include <string>

namespace platform {
class TcpSocket;
}

// A TCP connection to serverAddress:serverPort through a SOCKS5 proxy,
// offering no authentication and user/password. 0 with the tunnel in
// socket, 1 when the proxy refused, -1 when it could not be reached or
// broke off. Replies are read whole, so the tunnel starts clean.
[[nodiscard]] int ConnectThroughProxy(const std::string& proxyHost, const std::string& proxyUser, int proxyPort,
                                      const std::string& proxyPassword, uint32_t serverAddress, int serverPort,
                                      platform::TcpSocket& socket, int timeoutMs = 30000);
