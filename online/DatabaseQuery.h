#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

class SqlConnection;

// A database error inside an operation of the client; the operation catches
// it, tells the user (or not) and returns its default result.
struct DatabaseFailure {
    QString message; // the database's text, with the login password blotted out
    QString code = {}; // the server's own error code ("23505": a duplicate key on PostgreSQL)

    // An insert refused because its key is taken.
    [[nodiscard]] bool IsDuplicateKey() const;
};

// One command on a connection, with the reading conventions of the service's
// rows: a NULL column leaves its target as it was; any other value is text
// without trailing blanks (fixed-width columns come padded); integers and
// fractions are read from that text as their leading decimal number.
// Every value from outside is a bound parameter; column names are fixed
// strings of the code. Errors throw DatabaseFailure.
class DatabaseQuery {
public:
    explicit DatabaseQuery(SqlConnection& connection);

    // Runs a command with "?" placeholders bound to values in order.
    void Run(const QString& sql, const QVariantList& values = {});
    // Moves to the next row; false after the last.
    [[nodiscard]] bool Next();
    // Rows the last command changed (UPDATE, INSERT, DELETE).
    int RowsAffected() const { return m_query.numRowsAffected(); }

    [[nodiscard]] bool IsNull(const char* column) const;
    QVariant Value(const char* column) const;
    // Each returns false, leaving the target, when the column is NULL.
    bool ReadText(const char* column, std::string& target) const;
    // Text as the server sends it, trailing blanks kept.
    bool ReadRawText(const char* column, std::string& target) const;
    bool ReadInt(const char* column, int32_t& target) const;
    bool ReadFloat(const char* column, float& target) const;

    SqlConnection& Connection() { return m_connection; }

private:
    int columnIndex(const char* column) const;

    SqlConnection& m_connection;
    QSqlQuery m_query;
};

// The conversions of the reading conventions, on their own for the tests.
namespace database_text {
// The value as text: dates and times as "yyyy-MM-dd HH:mm:ss".
QString ValueText(const QVariant& value);
// Trailing blanks (spaces, tabs, line ends) removed.
QString TrimTrailing(const QString& text);
// Optional leading blanks and sign, then the leading digits; 0 when there
// are none; clamped to the 32-bit range.
int32_t ParseInt(const QString& text);
int64_t ParseInt64(const QString& text);
// The leading decimal fraction (digits, point, digits, exponent); 0 when none.
double ParseFraction(const QString& text);
// Text of a trailing-trimmed GBK string, for binding.
QString Bind(const std::string& gbk);
} // namespace database_text
