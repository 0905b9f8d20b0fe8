#pragma once

#include <QString>

#include <optional>

// Where the service's database is and how to log in, parsed from the
// connection text of the installation: entries "Key=value" ended by ";"
// ("Provider=SQLOLEDB; Server=host,1433; Database=db; uid=login; pwd=secret; ").
// Provider SQLOLEDB (and the other SQL Server providers) connects through
// ODBC with FreeTDS; Provider PostgreSQL through the PostgreSQL driver.
struct DatabaseSettings {
    enum class Kind { PostgreSql, SqlServer };

    Kind kind = Kind::PostgreSql;
    QString host;
    int port = 0; // 0: the driver's default
    QString database;
    QString user;
    QString password; // a secret: never shown, logged or written in the clear

    // Nullopt when the text names no known provider or no server.
    static std::optional<DatabaseSettings> Parse(const QString& connectionText);

    // The Qt SQL driver that speaks to the server.
    QString DriverName() const;
    // The ODBC connection string for a SQL Server (DSN-less, FreeTDS); every
    // value is braced, so a ';' or '}' in a password cannot add an entry.
    QString OdbcConnectionString() const;

    // The connection text setting of the installation, kept sealed with the
    // user's key; a value written by hand in the clear is sealed on first read.
    static QString StoredConnectionText();
    // False when the setting could not be written or no key is usable.
    [[nodiscard]] static bool StoreConnectionText(const QString& connectionText);
};
