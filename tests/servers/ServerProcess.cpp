/*
 * Runs a server program as a child process and decides when it is ready for a test. Both start
 * methods go through launch, which ends a previous server first; StartOnOwnPort then reads the
 * port from the output, while Start keeps trying to connect to a given one. Output gathers in
 * m_output and stays readable through Log after the process has ended. UnservedPort is the
 * opposite case, a port held without a server behind it.
 */
#include "ServerProcess.h"

#include "platform/TcpSocket.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

ServerProcess::ServerProcess() : m_folderPath(m_folder.path())
{
    // Servers that drop their rights (nginx workers) still reach the files.
    QFile::setPermissions(m_folderPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

ServerProcess::~ServerProcess()
{
    Stop();
}

int ServerProcess::FreePort()
{
    platform::TcpSocket probe;
    if (!probe.Listen(*platform::TcpSocket::ParseIPv4("127.0.0.1")))
        return 0;
    return probe.LocalPort();
}

bool ServerProcess::launch(const QString& program, const QStringList& arguments, int timeoutMs)
{
    Stop();
    // Cleared only after Stop, which appends the old server's last output; Log then covers the new
    // run alone.
    m_output.clear();
    m_port = 0;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_folderPath);
    m_process->start(program, arguments);
    return m_process->waitForStarted(timeoutMs);
}

bool ServerProcess::StartOnOwnPort(const QString& program, const QStringList& arguments,
                                   const QRegularExpression& portLine, int timeoutMs)
{
    if (!launch(program, arguments, timeoutMs))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    // Offset of the first byte not yet matched. Only whole lines are tested: if "ready 40" arrives
    // first and "123\n" later, the first pass finds no line end and the second matches "ready
    // 40123", never port 40.
    qsizetype scanned = 0;
    for (;;) {
        m_output += m_process->readAll();
        for (qsizetype end; (end = m_output.indexOf('\n', scanned)) >= 0; scanned = end + 1) {
            const QRegularExpressionMatch match =
                portLine.match(QString::fromLocal8Bit(m_output.mid(scanned, end - scanned)).trimmed());
            if (match.hasMatch()) {
                m_port = match.captured(1).toInt();
                return m_port > 0 && running();
            }
        }
        if (!running() || deadline.hasExpired())
            return false;
        // Waits in slices of at most 100 ms, so the loop keeps checking the deadline and the
        // process.
        m_process->waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 0, 100)));
    }
}

bool ServerProcess::Start(const QString& program, const QStringList& arguments, int port, int timeoutMs,
                          const std::function<bool()>& bound)
{
    if (!launch(program, arguments, timeoutMs))
        return false;
    m_port = port;
    const uint32_t loopback = *platform::TcpSocket::ParseIPv4("127.0.0.1");
    QDeadlineTimer deadline(timeoutMs);
    while (running()) {
        if (!bound || bound()) {
            platform::TcpSocket socket;
            // The second running() check matters when another process answers on the port while
            // this server has just ended, for example because it could not bind.
            if (socket.ConnectAddress(loopback, port, 500) && running())
                return true;
        }
        if (deadline.hasExpired())
            return false;
        m_process->waitForFinished(30); // a pause that ends as soon as the server does
    }
    return false;
}

void ServerProcess::Stop()
{
    if (!m_process)
        return;
    // Asks politely first and kills only after five seconds. The remaining output is read before
    // the process object goes, since it cannot be fetched afterwards.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_output += m_process->readAll();
    m_process.reset();
}

// The state is tested first because waitForFinished also returns false for a process that is not
// running. After that, false means still alive and true means it ended just now.
bool ServerProcess::running() const
{
    // Without an event loop QProcess learns of the end only in a wait.
    return m_process && m_process->state() == QProcess::Running && !m_process->waitForFinished(0);
}

bool ServerProcess::IsRunning() const
{
    return running();
}

QString ServerProcess::Log() const
{
    if (m_process)
        m_output += m_process->readAll();
    return QString::fromLocal8Bit(m_output);
}

// Port 0 in the zeroed address lets the kernel choose, and getsockname reads the choice back.
// m_port stays 0 if a step fails. SOCK_CLOEXEC keeps started programs from inheriting the socket
// and holding the port longer than this object.
UnservedPort::UnservedPort() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

UnservedPort::~UnservedPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString ServerScriptsDir()
{
    return QStringLiteral(VELMORA_TEST_SERVERS_DIR);
}

} // namespace velmora::test
