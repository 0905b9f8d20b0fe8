/*
 * Blocking IPv4 TCP over one descriptor, m_fd, with an optional TLS client session, m_tls, on top.
 * Connect (through ConnectAddress) or Listen and Accept provide the descriptor; StartTls may then
 * wrap a connected one, after which Receive, WaitReadable and SendAll go through the session.
 * Close undoes both and leaves -1 and null, the empty state that moved-from sockets are also left
 * in. Addresses are in network byte order throughout, ports in host order.
 */
#include "platform/TcpSocket.h"

#include "platform/LoadedLibrary.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace platform {

namespace {

sockaddr_in makeAddress(uint32_t networkOrder, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = networkOrder;
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// 1500 ms becomes 1 s and 500000 µs; 0 means no time limit to the kernel.
bool setTimeout(int fd, int option, int ms)
{
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// Waits for the descriptor; false on time-out or failure.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // A hang-up or error ends the wait as success too: the call that follows, such as the
        // SO_ERROR query in ConnectAddress, finds out which it was.
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

} // namespace

TcpSocket::~TcpSocket()
{
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_tls(std::exchange(other.m_tls, nullptr))
{
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_tls = std::exchange(other.m_tls, nullptr);
    }
    return *this;
}

// Owns the context and the session but not the descriptor, which Close closes afterwards. lib is a
// reference, so the library must outlive the session.
struct TcpSocket::Tls {
    explicit Tls(const TlsLibrary& library) : lib(library) {}
    const TlsLibrary& lib;
    SSL_CTX* context = nullptr;
    SSL* session = nullptr;
    bool established = false;
    ~Tls()
    {
        if (session) {
            if (established)
                lib.SSL_shutdown(session);
            lib.SSL_free(session);
        }
        if (context)
            lib.SSL_CTX_free(context);
    }
};

// Runs the client handshake on the connected descriptor. With no descriptor, or with TLS already
// on, it returns false and changes nothing; the later failures close the socket, so that a caller
// can't carry on in plain text by mistake. Until the release at the end, the unique_ptr frees the
// half-built session on an early return.
bool TcpSocket::StartTls(const std::string& host, const std::string& caFile)
{
    if (m_fd < 0 || m_tls)
        return false;
    // The TLS library writes with write(): a peer that went away must give
    // an error, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    const TlsLibrary* lib = LoadedTls();
    if (!lib) {
        Close();
        return false;
    }
    auto tls = std::make_unique<Tls>(*lib);
    tls->context = lib->SSL_CTX_new(lib->TLS_client_method());
    if (!tls->context) {
        Close();
        return false;
    }
    // SSL_CTX_set_min_proto_version, spelt out.
    lib->SSL_CTX_ctrl(tls->context, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    // With SSL_VERIFY_PEER a client handshake fails when the server's chain doesn't lead to one of
    // the anchors loaded next.
    lib->SSL_CTX_set_verify(tls->context, SSL_VERIFY_PEER, nullptr);
    const bool anchors = caFile.empty()
                             ? lib->SSL_CTX_set_default_verify_paths(tls->context) == 1
                             : lib->SSL_CTX_load_verify_locations(tls->context, caFile.c_str(), nullptr) == 1;
    tls->session = anchors ? lib->SSL_new(tls->context) : nullptr;
    if (!tls->session) {
        Close();
        return false;
    }
    // The certificate must name the host: its DNS name, or the address when
    // the host is given as one.
    const bool numeric = ParseIPv4(host).has_value();
    // Server name indication carries DNS names only, so none is sent for an address.
    if (numeric) {
        lib->X509_VERIFY_PARAM_set1_ip_asc(lib->SSL_get0_param(tls->session), host.c_str());
    } else {
        // SSL_set_tlsext_host_name, spelt out.
        lib->SSL_ctrl(tls->session, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                      const_cast<char*>(host.c_str()));
        lib->SSL_set1_host(tls->session, host.c_str());
    }
    if (lib->SSL_set_fd(tls->session, m_fd) != 1 || lib->SSL_connect(tls->session) != 1 ||
        lib->SSL_get_verify_result(tls->session) != X509_V_OK) {
        Close();
        return false;
    }
    tls->established = true;
    m_tls = tls.release();
    return true;
}

void TcpSocket::Close()
{
    // The session goes first: its SSL_shutdown still writes to the descriptor.
    delete std::exchange(m_tls, nullptr);
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

std::optional<uint32_t> TcpSocket::ParseIPv4(const std::string& dotted)
{
    in_addr address{};
    if (::inet_pton(AF_INET, dotted.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

// An address in dotted form skips the lookup. For a name, the first IPv4 result is taken; the
// lookup isn't covered by Connect's timeoutMs.
std::optional<uint32_t> TcpSocket::ResolveIPv4(const std::string& host)
{
    if (host.empty())
        return std::nullopt;
    if (auto numeric = ParseIPv4(host))
        return numeric;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

std::string TcpSocket::FormatIPv4(uint32_t networkOrder)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = networkOrder;
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

TcpSocket::ConnectResult TcpSocket::Connect(const std::string& host, int port, int timeoutMs)
{
    const auto address = ResolveIPv4(host);
    if (!address)
        return ConnectResult::Unresolved;
    return ConnectAddress(*address, port, timeoutMs) ? ConnectResult::Ok : ConnectResult::Failed;
}

bool TcpSocket::ConnectAddress(uint32_t networkOrder, int port, int timeoutMs)
{
    Close();
    if (port <= 0 || port > 65535)
        return false;
    // Non-blocking during the connect only, so that timeoutMs can bound it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = makeAddress(networkOrder, port);
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc != 0 && errno == EINPROGRESS && waitFor(fd, POLLOUT, timeoutMs)) {
        // Writable only means that the attempt is over; SO_ERROR says how it ended. On a time-out
        // this is skipped and rc stays -1.
        int error = 0;
        socklen_t length = sizeof error;
        rc = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    }
    // Back to blocking mode: Receive and SendAll treat EAGAIN as a failure, not as a reason to
    // wait.
    if (rc != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    return true;
}

bool TcpSocket::SetReceiveTimeout(int ms)
{
    return m_fd >= 0 && setTimeout(m_fd, SO_RCVTIMEO, ms);
}

bool TcpSocket::SetSendTimeout(int ms)
{
    return m_fd >= 0 && setTimeout(m_fd, SO_SNDTIMEO, ms);
}

// Gives the number of bytes read, 0 when the peer ended the stream in order, and -1 on failure or
// when the receive timeout runs out.
long TcpSocket::Receive(char* buffer, size_t capacity)
{
    if (m_fd < 0)
        return -1;
    if (m_tls) {
        const int n = m_tls->lib.SSL_read(m_tls->session, buffer, int(std::min<size_t>(capacity, 1 << 30)));
        if (n > 0)
            return n;
        // Only the peer's closing alert counts as the end; a connection cut without it gives -1,
        // so a truncated stream can be told from a complete one.
        return m_tls->lib.SSL_get_error(m_tls->session, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
    }
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, capacity, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 ? -1 : static_cast<long>(n);
    }
}

bool TcpSocket::WaitReadable(int timeoutMs) const
{
    if (m_fd < 0)
        return false;
    // Bytes TLS already decrypted wait in the session, not on the socket.
    if (m_tls && m_tls->session && m_tls->lib.SSL_pending(m_tls->session) > 0)
        return true;
    pollfd entry{m_fd, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&entry, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // True also on hang-up or error, which the next Receive then reports.
        return n > 0;
    }
}

// With TLS the first loop uses up length and leaves the second nothing; without TLS only the
// second runs. After false, part of the data may already have been sent.
bool TcpSocket::SendAll(const char* data, size_t length)
{
    if (m_fd < 0)
        return false;
    while (m_tls && length > 0) {
        const int n = m_tls->lib.SSL_write(m_tls->session, data, int(std::min<size_t>(length, 1 << 30)));
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    while (length > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer an error instead of a SIGPIPE, as a plain
        // connection never went through StartTls.
        const ssize_t n = ::send(m_fd, data, length, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool TcpSocket::Listen(uint32_t networkOrder, int backlog)
{
    Close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Port 0 lets the system choose a free port; LocalPort tells which.
    const sockaddr_in address = makeAddress(networkOrder, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

TcpSocket TcpSocket::Accept(int timeoutMs)
{
    if (m_fd < 0 || !waitFor(m_fd, POLLIN, timeoutMs))
        return {};
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? TcpSocket() : TcpSocket(fd);
}

int TcpSocket::LocalPort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

std::optional<uint32_t> TcpSocket::LocalAddress() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::nullopt;
    return address.sin_addr.s_addr;
}

// Gives nothing for a listening socket, as getpeername fails without a peer.
std::optional<uint32_t> TcpSocket::PeerAddress() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::nullopt;
    return address.sin_addr.s_addr;
}

} // namespace platform
