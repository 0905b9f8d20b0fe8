/*
 * Opens a loopback socket that listens but never accepts: the system completes the connections
 * from the backlog, and clients then wait for an answer.
 */
#include "SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

SilentListener::SilentListener()
{
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0 in the address, so the system picks a free one and getsockname reads
    // it back.
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_socket, 4) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Close();
        return;
    }
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    Close();
    if (m_holder >= 0)
        close(m_holder);
}

QString SilentListener::ConnectionText() const
{
    return QStringLiteral("Provider=PostgreSQL; Server=127.0.0.1,%1; Database=service; uid=velmora; pwd=secret; ")
        .arg(m_port);
}

void SilentListener::Close()
{
    // Makes a second call harmless, as when the destructor follows an explicit Close.
    if (m_socket < 0)
        return;
    close(m_socket); // resets the clients it holds
    m_socket = -1;
    // Still 0 when the constructor failed half-way: there is no port to hold then.
    if (m_port == 0)
        return;
    // Bound without listening: a connect to the port is refused.
    m_holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_port));
    if (m_holder >= 0 && bind(m_holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(m_holder);
        m_holder = -1;
    }
}

} // namespace velmora::test
