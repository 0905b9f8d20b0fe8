#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace velmora::test {

// The loopback PostgreSQL server that stands in for the online service's
// database (postgres-server.sh). Under CTest one server serves the whole run
// (the fixture tests postgres_server_start/stop, VELMORA_POSTGRES_DIR);
// a test program run by hand starts its own and stops it when it ends.
class PostgresServer {
public:
    // The server of this run, started on first use; null when it cannot run
    // (the reason in why).
    static PostgresServer* Shared(QString* why = nullptr);

    ~PostgresServer();

    // A new database with the service's tables and sample rows.
    QString CreateDatabase();
    void DropDatabase(const QString& database);
    // The program's connection text for a database.
    QString ConnectionText(const QString& database) const;
    int Port() const { return m_port; }

    // Administration of a database for tests: statements and their rows.
    // Values bind to "?" in order. A failure ends the test program's check
    // with the database's message (returned as an empty result).
    bool Execute(const QString& database, const QString& sql, const QVariantList& values = {},
                 QString* error = nullptr);
    QList<QVariantList> Query(const QString& database, const QString& sql, const QVariantList& values = {});

private:
    PostgresServer() = default;
    bool attach(const QString& folder, QString* why);
    void closeConnections();
    QString adminConnection(const QString& database);

    QString m_folder;
    bool m_owned = false; // started by this program: stopped at its end
    int m_port = 0;
    QString m_password;
    QStringList m_connections;
};

// One test's own service database: made from the sample, set as the
// program's connection text, dropped at the end (the calling thread's
// connection closed first).
class ServiceDatabase {
public:
    ServiceDatabase();
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase&) = delete;
    ServiceDatabase& operator=(const ServiceDatabase&) = delete;

    bool IsReady() const { return !m_name.isEmpty(); }
    const QString& Why() const { return m_why; }
    const QString& Name() const { return m_name; }
    PostgresServer& Server() { return *m_server; }

    bool Execute(const QString& sql, const QVariantList& values = {}) { return m_server->Execute(m_name, sql, values); }
    QList<QVariantList> Query(const QString& sql, const QVariantList& values = {})
    {
        return m_server->Query(m_name, sql, values);
    }
    // The first column of the first row, or an invalid value.
    QVariant Value(const QString& sql, const QVariantList& values = {});

private:
    QString m_why; // before m_server: its start fills it
    PostgresServer* m_server = nullptr;
    QString m_name;
};

} // namespace velmora::test
