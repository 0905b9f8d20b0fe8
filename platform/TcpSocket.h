#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The network clients' sockets: blocking IPv4 TCP over POSIX (optionally
// TLS after a STARTTLS), every wait bounded by a time-out, closed by the
// destructor. Move-only.
namespace platform {

class TcpSocket {
public:
    enum class [[nodiscard]] ConnectResult { Ok, Unresolved, Failed };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // The first IPv4 address of a host name or dotted address (network order).
    static std::optional<uint32_t> ResolveIPv4(const std::string& host);
    // A dotted IPv4 address only, never a name lookup.
    static std::optional<uint32_t> ParseIPv4(const std::string& dotted);
    static std::string FormatIPv4(uint32_t networkOrder);

    // Connects to the first IPv4 address of the host (name or dotted form).
    ConnectResult Connect(const std::string& host, int port, int timeoutMs);
    [[nodiscard]] bool ConnectAddress(uint32_t networkOrder, int port, int timeoutMs);

    // Turns the connection into TLS (a STARTTLS): the server's certificate
    // must chain to the system's trust store (or to the certificates in
    // caFile when given) and name host. False, the socket closed, when the
    // handshake or the check fails; what goes on is then never in the clear.
    [[nodiscard]] bool StartTls(const std::string& host, const std::string& caFile = {});
    [[nodiscard]] bool IsTls() const { return m_tls != nullptr; }

    [[nodiscard]] bool SetReceiveTimeout(int ms);
    [[nodiscard]] bool SetSendTimeout(int ms);

    // Bytes received (at most capacity), 0 when the peer closed, -1 on a
    // failure or when the receive time-out passed.
    long Receive(char* buffer, size_t capacity);
    // True when bytes (or the peer's close) can be received now or arrive
    // within timeoutMs.
    [[nodiscard]] bool WaitReadable(int timeoutMs) const;
    // True when every byte went out (partial sends are repeated).
    [[nodiscard]] bool SendAll(const char* data, size_t length);
    [[nodiscard]] bool SendAll(const std::string& data) { return SendAll(data.data(), data.size()); }

    // Binds to the address with a port the system picks and listens.
    [[nodiscard]] bool Listen(uint32_t networkOrder, int backlog = 5);
    // The next connection, or a closed socket after the time-out.
    TcpSocket Accept(int timeoutMs);

    int LocalPort() const;
    std::optional<uint32_t> LocalAddress() const;
    std::optional<uint32_t> PeerAddress() const;

private:
    struct Tls;
    explicit TcpSocket(int fd) : m_fd(fd) {}
    int m_fd = -1;
    Tls* m_tls = nullptr; // owned
};

} // namespace platform
