/*
 * Gives tests a PostgreSQL server and throwaway databases on it. Shared finds or starts one server
 * for the process, and attach reads its port and password from server.env; Execute and Query then
 * go through a cached administrator connection per database. ServiceDatabase builds on this: it
 * creates a database, stores the connection text for the program, and undoes both in its
 * destructor. The Qt connections have to be closed while the application object still exists,
 * whereas a server started here is stopped later, at process exit.
 */
#include "PostgresServer.h"

#include "document/CEnvParam.h"
#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace velmora::test {

namespace {

QString scriptPath()
{
    return QStringLiteral(VELMORA_TEST_SERVERS_DIR "/postgres-server.sh");
}

// Held in a function so that the captureless exit handlers can reach it. The pointer is
// constructed before Shared registers its atexit handler, so that handler runs before the pointer
// itself is destroyed.
std::unique_ptr<PostgresServer>& sharedServer()
{
    static std::unique_ptr<PostgresServer> server;
    return server;
}

} // namespace

PostgresServer* PostgresServer::Shared(QString* why)
{
    static std::mutex mutex;
    static QString failure;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<PostgresServer>& shared = sharedServer();
    // A failure is kept in the static string, so later calls return null with the same reason
    // instead of waiting for another start.
    if (!shared && failure.isEmpty()) {
        std::unique_ptr<PostgresServer> server(new PostgresServer);
        const QString fixtureFolder = qEnvironmentVariable("VELMORA_POSTGRES_DIR");
        // Qt's drivers are closed before the application object goes.
        qAddPostRoutine([] {
            if (PostgresServer* s = sharedServer().get())
                s->closeConnections();
        });
        if (!fixtureFolder.isEmpty()) {
            if (server->attach(fixtureFolder, &failure))
                shared = std::move(server);
        } else {
            const QString folder = QDir::tempPath() + QStringLiteral("/velmora-postgres-%1").arg(::getpid());
            QProcess start;
            start.start(QStringLiteral("/bin/bash"), {scriptPath(), QStringLiteral("start"), folder});
            if (!start.waitForFinished(120000) || start.exitCode() != 0) {
                failure = QStringLiteral("PostgreSQL did not start: ") + QString::fromLocal8Bit(start.readAllStandardError());
            } else {
                // Set before attach, which stores the folder first: if server.env then proves
                // unusable, destroying the local pointer still stops the server just started.
                server->m_owned = true;
                if (server->attach(folder, &failure)) {
                    shared = std::move(server);
                    // Stopped when the program ends.
                    std::atexit([] { sharedServer().reset(); });
                }
            }
        }
    }
    if (why)
        *why = failure;
    return shared.get();
}

bool PostgresServer::attach(const QString& folder, QString* why)
{
    m_folder = folder;
    QFile env(folder + QStringLiteral("/server.env"));
    if (!env.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("no PostgreSQL server at ") + folder;
        return false;
    }
    // For the line PORT=5433, mid(5) skips the key and toInt gives 5433. Text that is no number
    // gives 0, which the check below rejects just like a missing line.
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (line.startsWith("PORT="))
            m_port = line.mid(5).toInt();
        else if (line.startsWith("PASSWORD="))
            m_password = QString::fromLatin1(line.mid(9));
    }
    if (m_port <= 0 || m_password.isEmpty()) {
        *why = QStringLiteral("damaged ") + env.fileName();
        return false;
    }
    return true;
}

void PostgresServer::closeConnections()
{
    for (const QString& name : m_connections) {
        // The handle is a temporary, gone before removeDatabase runs, since Qt wants no
        // QSqlDatabase object left on a connection being removed. Passing false avoids reopening a
        // closed connection here.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    m_connections.clear();
}

PostgresServer::~PostgresServer()
{
    // An attached server is left running for whoever started it. For an owned one this may run
    // from the atexit handler, after main has returned, and std::system needs no application
    // object there.
    if (m_owned) {
        const QByteArray command = "/bin/bash '" + QFile::encodeName(scriptPath()) + "' stop '" +
                                   QFile::encodeName(m_folder) + "' >/dev/null 2>&1";
        [[maybe_unused]] const int ignored = std::system(command.constData());
    }
}

// Returns the name of an open connection, or an empty string. The connection is registered on
// first use and stays registered even when opening fails, so Execute can fetch the error by the
// same name and a later call tries to open it again.
QString PostgresServer::adminConnection(const QString& database)
{
    const QString name = QStringLiteral("velmora-test-admin-") + database;
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_folder); // the server's socket folder: the administrator logs in there
        db.setPort(m_port);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("velmora_admin"));
        m_connections << name;
    }
    QSqlDatabase db = QSqlDatabase::database(name, true);
    return db.isOpen() ? name : QString();
}

bool PostgresServer::Execute(const QString& database, const QString& sql, const QVariantList& values, QString* error)
{
    const QString name = adminConnection(database);
    if (name.isEmpty()) {
        if (error)
            *error = QSqlDatabase::database(QStringLiteral("velmora-test-admin-") + database, false).lastError().text();
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(name, false));
    // Without values the statement is sent directly: PostgreSQL cannot prepare statements such as
    // CREATE DATABASE and DROP DATABASE, which CreateDatabase and DropDatabase pass in.
    bool ok = values.isEmpty() ? query.exec(sql) : query.prepare(sql);
    if (ok && !values.isEmpty()) {
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(static_cast<int>(i), values[i]);
        ok = query.exec();
    }
    if (!ok && error)
        *error = query.lastError().text();
    return ok;
}

// The list is empty after a failed connection, prepare or execution as well as for a statement
// without rows; use Execute where the error text matters.
QList<QVariantList> PostgresServer::Query(const QString& database, const QString& sql, const QVariantList& values)
{
    QList<QVariantList> rows;
    const QString name = adminConnection(database);
    if (name.isEmpty())
        return rows;
    QSqlQuery query(QSqlDatabase::database(name, false));
    if (!query.prepare(sql))
        return rows;
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(static_cast<int>(i), values[i]);
    if (!query.exec())
        return rows;
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << query.value(c);
        rows << row;
    }
    return rows;
}

QString PostgresServer::CreateDatabase()
{
    static std::atomic<int> counter{0};
    // The process id keeps programs that share a server apart, and the counter separates databases
    // within one program: in process 4321 the second is velmora_test_4321_2. An SQL identifier
    // cannot be a bound value, so the name is written into the statement.
    const QString name = QStringLiteral("velmora_test_%1_%2").arg(::getpid()).arg(++counter);
    QString error;
    if (!Execute(QStringLiteral("postgres"),
                 QStringLiteral("CREATE DATABASE %1 TEMPLATE velmora_template OWNER velmora").arg(name), {}, &error))
        return {};
    return name;
}

void PostgresServer::DropDatabase(const QString& database)
{
    const QString name = QStringLiteral("velmora-test-admin-") + database;
    // The administrator's own connection to this database goes first. The drop then runs from the
    // postgres database, because a session cannot drop the database it is connected to; FORCE ends
    // sessions still open on it.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
        m_connections.removeAll(name);
    }
    Execute(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
}

QString PostgresServer::ConnectionText(const QString& database) const
{
    // The port fills %1. The two-argument arg then replaces %2 and %3 in a single pass, so a
    // percent sequence inside the database name is not taken for a place marker.
    return QStringLiteral("Provider=PostgreSQL; Server=127.0.0.1,%1; Database=%2; uid=velmora; pwd=%3; ")
        .arg(m_port)
        .arg(database, m_password);
}

ServiceDatabase::ServiceDatabase() : m_server(PostgresServer::Shared(&m_why))
{
    // m_name stays empty here, so IsReady() is false, and m_why already holds the reason from
    // Shared.
    if (!m_server)
        return;
    m_name = m_server->CreateDatabase();
    if (m_name.isEmpty()) {
        m_why = QStringLiteral("could not make a test database");
        return;
    }
    if (!DatabaseSettings::StoreConnectionText(m_server->ConnectionText(m_name)))
        m_why = QStringLiteral("could not store the connection text");
}

ServiceDatabase::~ServiceDatabase()
{
    // The program's connection is released and its stored text cleared before the database they
    // refer to is dropped.
    Env().m_database.reset();
    (void)DatabaseSettings::StoreConnectionText(QString()); // the next fixture stores its own
    if (m_server && !m_name.isEmpty())
        m_server->DropDatabase(m_name);
}

QVariant ServiceDatabase::Value(const QString& sql, const QVariantList& values)
{
    const QList<QVariantList> rows = Query(sql, values);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

} // namespace velmora::test
