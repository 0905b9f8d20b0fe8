#pragma once

#include "document/DatabaseConnection.h"
#include "online/DatabaseSettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// One connection to the service's database. Qt SQL lets a connection be used
// only on the thread that made it, so each thread that calls the database
// client has its own (CurrentConnection).
class SqlConnection : public DatabaseConnection {
public:
    explicit SqlConnection(const DatabaseSettings& settings);
    ~SqlConnection() override;
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens it; false with LastError() when the server refuses or is away.
    [[nodiscard]] bool Open();
    [[nodiscard]] bool IsOpen() const;
    QSqlError LastError() const { return m_db.lastError(); }
    QSqlDatabase& Database() { return m_db; }
    DatabaseSettings::Kind Kind() const { return m_settings.kind; }
    // What makes a text comparison exact (letter case counts) on this
    // server: PostgreSQL's is already; SQL Server's default collation is not.
    QString ExactCollation() const;
    // A database message with the login password blotted out, in case a
    // driver quotes the connection text.
    QString Scrub(const QString& message) const;

private:
    DatabaseSettings m_settings;
    QString m_name;
    QSqlDatabase m_db;
};

// The calling thread's connection slot: the environment's connection on the
// application's thread, a thread-local one elsewhere (released when that
// thread ends).
std::unique_ptr<DatabaseConnection>& CurrentConnectionSlot();
// The calling thread's open connection, or null.
SqlConnection* CurrentConnection();
