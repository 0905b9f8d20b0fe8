/*
 * Opens a TCP connection to a SOCKS5 proxy and has it connect on to the server, in up to three
 * exchanges: method choice, login if the proxy picks it, and connect request. Each reply is read
 * to its exact length before the next step, and every failing path closes the socket.
 */
#include "online/Socks5Tunnel.h"

#include "platform/TcpSocket.h"

#include <cstring>

namespace {

// Exactly length bytes, false when the proxy closed, failed or timed out.
[[nodiscard]] bool receiveExact(platform::TcpSocket& socket, unsigned char* into, size_t length)
{
    size_t got = 0;
    while (got < length) {
        // Receive may hand over fewer bytes than asked, so the loop goes on at into + got.
        const long n = socket.Receive(reinterpret_cast<char*>(into) + got, length - got);
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

[[nodiscard]] bool sendBytes(platform::TcpSocket& socket, const std::string& bytes)
{
    return socket.SendAll(bytes.data(), bytes.size());
}

} // namespace

int ConnectThroughProxy(const std::string& proxyHost, const std::string& proxyUser, int proxyPort,
                        const std::string& proxyPassword, uint32_t serverAddress, int serverPort,
                        platform::TcpSocket& socket, int timeoutMs)
{
    using platform::TcpSocket;
    if (socket.Connect(proxyHost, proxyPort, timeoutMs) != TcpSocket::ConnectResult::Ok ||
        !socket.SetReceiveTimeout(timeoutMs) || !socket.SetSendTimeout(timeoutMs))
        return socket.Close(), -1;
    // Large enough for the longest read, a 255-byte bound name plus its 2-byte port, 257 in all.
    unsigned char reply[262];
    if (!sendBytes(socket, std::string("\x05\x02\x00\x02", 4)) || !receiveExact(socket, reply, 2))
        return socket.Close(), -1;
    if (reply[0] != 0x05 || reply[1] == 0xFF)
        return socket.Close(), 1;
    if (reply[1] == 0x02) {
        // One length byte each: longer names cannot be sent and are refused
        // rather than cut.
        if (proxyUser.size() > 255 || proxyPassword.size() > 255)
            return socket.Close(), 1;
        std::string login(1, '\x01');
        login += static_cast<char>(proxyUser.size());
        login += proxyUser;
        login += static_cast<char>(proxyPassword.size());
        login += proxyPassword;
        if (!sendBytes(socket, login) || !receiveExact(socket, reply, 2))
            return socket.Close(), -1;
        if (reply[1] != 0x00)
            return socket.Close(), 1;
    } else if (reply[1] != 0x00) {
        return socket.Close(), 1;
    }
    std::string request("\x05\x01\x00\x01", 4);
    // The four bytes go out as they lie in memory, so serverAddress must already be in network
    // byte order.
    request.append(reinterpret_cast<const char*>(&serverAddress), 4);
    // High byte first: port 1433 is 0x0599 and goes out as 05 99.
    request += static_cast<char>((serverPort >> 8) & 0xFF);
    request += static_cast<char>(serverPort & 0xFF);
    if (!sendBytes(socket, request) || !receiveExact(socket, reply, 4))
        return socket.Close(), -1;
    if (reply[1] != 0x00)
        return socket.Close(), 1;
    // The bound address and port that follow belong to this reply.
    size_t rest = 0;
    // Bytes left unread here would later pass for the server's first data. The length is 6 for
    // IPv4 and 18 for IPv6; for a name it is the length byte plus 2, so 9 gives 11.
    if (reply[3] == 0x01)
        rest = 4 + 2;
    else if (reply[3] == 0x04)
        rest = 16 + 2;
    else if (reply[3] == 0x03 && receiveExact(socket, reply, 1))
        rest = reply[0] + 2u;
    else
        return socket.Close(), -1;
    if (!receiveExact(socket, reply, rest))
        return socket.Close(), -1;
    return 0;
}
