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
}

QString SilentListener::ConnectionText() const
{
    return QStringLiteral("Provider=PostgreSQL; Server=127.0.0.1,%1; Database=service; uid=velmora; pwd=secret; ")
        .arg(m_port);
}

void SilentListener::Close()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
}

} // namespace velmora::test
