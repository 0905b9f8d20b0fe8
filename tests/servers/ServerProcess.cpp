#include "ServerProcess.h"

#include "platform/TcpSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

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

bool ServerProcess::Start(const QString& program, const QStringList& arguments, int port, int timeoutMs)
{
    Stop();
    m_port = port;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_folderPath);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(timeoutMs))
        return false;
    const uint32_t loopback = *platform::TcpSocket::ParseIPv4("127.0.0.1");
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running)
            return false;
        platform::TcpSocket socket;
        if (socket.ConnectAddress(loopback, port, 500))
            return true;
        QThread::msleep(30);
    }
    return false;
}

void ServerProcess::Stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool ServerProcess::IsRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString ServerProcess::Log() const
{
    return m_process ? QString::fromLocal8Bit(m_process->readAll()) : QString();
}

QString ServerScriptsDir()
{
    return QStringLiteral(VELMORA_TEST_SERVERS_DIR);
}

} // namespace velmora::test
