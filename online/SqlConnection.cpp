#include "online/SqlConnection.h"

#include "document/CEnvParam.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadStorage>

#include <atomic>
#include <mutex>

namespace {

// Seconds before an unreachable server counts as down.
constexpr int kConnectTimeoutSeconds = 5;

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("velmora-service-%1").arg(++counter);
}

// The application's connection goes before the application object does:
// Qt's drivers cannot be closed after it.
void releaseAtApplicationEnd()
{
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine([] { Env().CloseDatabase(); }); });
}

struct ThreadConnection {
    std::unique_ptr<DatabaseConnection> slot;
};

} // namespace

SqlConnection::SqlConnection(const DatabaseSettings& settings) : m_settings(settings), m_name(nextConnectionName())
{
    m_db = QSqlDatabase::addDatabase(settings.DriverName(), m_name);
    if (settings.kind == DatabaseSettings::Kind::SqlServer) {
        m_db.setDatabaseName(settings.OdbcConnectionString());
        m_db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds));
    } else {
        m_db.setHostName(settings.host);
        if (settings.port > 0)
            m_db.setPort(settings.port);
        m_db.setDatabaseName(settings.database);
        m_db.setUserName(settings.user);
        m_db.setPassword(settings.password);
        // No Kerberos: the service logs in by password, and asking for GSS
        // encryption first costs a round trip.
        m_db.setConnectOptions(QStringLiteral("connect_timeout=%1;gssencmode=disable").arg(kConnectTimeoutSeconds));
    }
}

SqlConnection::~SqlConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool SqlConnection::Open()
{
    return m_db.isValid() && m_db.open();
}

bool SqlConnection::IsOpen() const
{
    return m_db.isOpen();
}

QString SqlConnection::ExactCollation() const
{
    return m_settings.kind == DatabaseSettings::Kind::SqlServer ? QStringLiteral("COLLATE Chinese_PRC_BIN2") : QString();
}

QString SqlConnection::Scrub(const QString& message) const
{
    QString text = message;
    if (!m_settings.password.isEmpty())
        text.replace(m_settings.password, QStringLiteral("******"));
    return text;
}

std::unique_ptr<DatabaseConnection>& CurrentConnectionSlot()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        releaseAtApplicationEnd();
        return Env().m_database;
    }
    // Qt's per-thread storage, not a thread_local: a QThread empties it
    // before its wait() returns, while a thread_local goes after that, and
    // a connection closed then can take the process down.
    static QThreadStorage<ThreadConnection*> connections;
    if (!connections.hasLocalData())
        connections.setLocalData(new ThreadConnection);
    return connections.localData()->slot;
}

SqlConnection* CurrentConnection()
{
    auto* connection = dynamic_cast<SqlConnection*>(CurrentConnectionSlot().get());
    return connection && connection->IsOpen() ? connection : nullptr;
}
