/*
 * Runs one prepared SQL statement over a connection, steps through its rows and turns column
 * values into GBK strings and numbers. Run has to succeed first; each true answer of Next then
 * puts the query on a row, where columns are looked up by name. The typed readers share one path:
 * the value becomes text, and the database_text helpers trim or parse that text. Driver errors and
 * unknown column names leave as a DatabaseFailure exception, while a NULL column is an ordinary
 * false answer.
 */
#include "online/DatabaseQuery.h"

#include "online/SqlConnection.h"
#include "platform/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>
#include <QTime>

#include <charconv>
#include <limits>

namespace database_text {

// Dates and times get fixed formats, so the result does not depend on Qt's default conversion, and
// fractions of a second are dropped. Byte arrays are read as UTF-8.
QString ValueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// Leading blanks stay: " ab \r\n" becomes " ab". A text of blanks alone becomes empty.
QString TrimTrailing(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text[end - 1];
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\v') && c != QLatin1Char('\f'))
            break;
        --end;
    }
    return text.left(end);
}

namespace {

// Leading blanks and an optional sign skipped; the rest of the text.
QByteArray afterBlanksAndSign(const QString& text, bool& negative)
{
    QByteArray bytes = text.toLatin1();
    qsizetype at = 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n' ||
                                 bytes[at] == '\v' || bytes[at] == '\f'))
        ++at;
    negative = false;
    // One sign at most is taken. Of "+-5" the rest is "-5", which both parsers turn into 0 because
    // it does not start with a digit.
    if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-')) {
        negative = bytes[at] == '-';
        ++at;
    }
    return bytes.mid(at);
}

} // namespace

// Reads digits up to the first other character: "12abc" gives 12, "3.9" gives 3, and an empty text
// or "abc" gives 0.
int64_t ParseInt64(const QString& text)
{
    bool negative = false;
    const QByteArray digits = afterBlanksAndSign(text, negative);
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            break;
        // Tested before multiplying, because signed overflow is undefined. Up to
        // 922337203685477579 any further digit still fits; above that the result is clamped to the
        // end of the range on the side of the sign.
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10)
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Clamps instead of wrapping: "3000000000" gives 2147483647, where a plain cast would give
// -1294967296.
int32_t ParseInt(const QString& text)
{
    const int64_t value = ParseInt64(text);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double ParseFraction(const QString& text)
{
    bool negative = false;
    const QByteArray rest = afterBlanksAndSign(text, negative);
    // std::from_chars would also accept "inf", "nan" and a second minus sign; this check turns
    // them into 0.
    if (rest.isEmpty() || !((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.'))
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(rest.constData(), rest.constData() + rest.size(), value,
                                        std::chars_format::fixed | std::chars_format::scientific);
    // A lone "." and a number beyond the range of double, such as "1e999", also give 0. Text
    // behind the number is ignored.
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// The way in for GBK text: the result can go into the values of Run, and the text readers convert
// back with ToGbk.
QString Bind(const std::string& gbk)
{
    return platform::FromGbk(gbk);
}

} // namespace database_text

// The code may hold several codes separated by blanks. Whole parts are compared, so "12627" does
// not match "2627".
bool DatabaseFailure::IsDuplicateKey() const
{
    // PostgreSQL's SQLSTATE; SQL Server's unique index and primary key errors.
    for (const QString& part : code.split(QLatin1Char(' ')))
        if (part == QLatin1String("23505") || part == QLatin1String("2627") || part == QLatin1String("2601"))
            return true;
    return false;
}

DatabaseQuery::DatabaseQuery(SqlConnection& connection) : m_connection(connection), m_query(connection.Database())
{
    // Has to be set before the statement is prepared. Rows can then be visited once, in order,
    // with no way back.
    m_query.setForwardOnly(true);
}

namespace {

// A NUL cuts a text short inside the drivers: the statement that reaches
// the server is broken and its error quotes the values behind the cut (a
// typed password among them). Such a text is never sent.
[[nodiscard]] bool holdsNul(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().contains(QChar(0));
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().contains('\0');
    return false;
}

// A driver message that quotes a value of the statement is not shown.
QString shownMessage(const SqlConnection& connection, const QSqlError& error, const QVariantList& values)
{
    const QString text = error.text();
    for (const QVariant& value : values) {
        if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
            continue;
        const QString v = database_text::ValueText(value);
        // A single character would turn up in almost any message and an empty text in every one,
        // so values that short do not hide the message.
        if (v.size() >= 2 && text.contains(v))
            return QStringLiteral("数据库命令执行失败（%1）。").arg(error.nativeErrorCode());
    }
    return connection.Scrub(text);
}

} // namespace

// Values are bound by position, values[0] to the first placeholder. A failed prepare skips binding
// and execution and ends in the same exception as a failed execution.
void DatabaseQuery::Run(const QString& sql, const QVariantList& values)
{
    for (const QVariant& value : values)
        if (holdsNul(value))
            throw DatabaseFailure{QStringLiteral("数据中含有无效的字符。")};
    bool ok = m_query.prepare(sql);
    if (ok) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            // An empty text is a text, not NULL (Qt binds a null QString as NULL).
            const QVariant& value = values[i];
            // This also catches a null QVariant of string type, so a null text cannot be used to
            // store NULL.
            if (value.typeId() == QMetaType::QString && value.toString().isNull())
                m_query.bindValue(static_cast<int>(i), QStringLiteral(""));
            else
                m_query.bindValue(static_cast<int>(i), value);
        }
        ok = m_query.exec();
    }
    if (!ok)
        throw DatabaseFailure{shownMessage(m_connection, m_query.lastError(), values),
                              m_query.lastError().nativeErrorCode()};
}

// Call it once before reading the first row, since a fresh result stands in front of it. False
// means the rows ended normally.
bool DatabaseQuery::Next()
{
    if (m_query.next())
        return true;
    // A lost connection ends the rows with an error rather than quietly.
    if (m_query.lastError().isValid())
        throw DatabaseFailure{m_connection.Scrub(m_query.lastError().text())};
    return false;
}

// Throwing keeps a misspelt column name from passing for a NULL column, which the readers report
// with a plain false.
int DatabaseQuery::columnIndex(const char* column) const
{
    const int index = m_query.record().indexOf(QString::fromUtf8(column));
    if (index < 0)
        throw DatabaseFailure{QStringLiteral("列名 '%1' 无效。").arg(QString::fromUtf8(column))};
    return index;
}

bool DatabaseQuery::IsNull(const char* column) const
{
    return m_query.isNull(columnIndex(column));
}

QVariant DatabaseQuery::Value(const char* column) const
{
    return m_query.value(columnIndex(column));
}

// On NULL the target keeps its old content, so a caller can set a default beforehand. Trailing
// blanks are kept here, unlike in ReadText.
bool DatabaseQuery::ReadRawText(const char* column, std::string& target) const
{
    const QVariant value = Value(column);
    if (value.isNull())
        return false;
    target = platform::ToGbk(database_text::ValueText(value));
    return true;
}

// A column of blanks alone gives true and an empty target, which tells it apart from NULL.
bool DatabaseQuery::ReadText(const char* column, std::string& target) const
{
    const QVariant value = Value(column);
    if (value.isNull())
        return false;
    target = platform::ToGbk(database_text::TrimTrailing(database_text::ValueText(value)));
    return true;
}

// Going through text lets a character column holding " 42 " be read as 42. Text without a leading
// number stores 0 and still returns true.
bool DatabaseQuery::ReadInt(const char* column, int32_t& target) const
{
    const QVariant value = Value(column);
    if (value.isNull())
        return false;
    target = database_text::ParseInt(database_text::ValueText(value));
    return true;
}

bool DatabaseQuery::ReadFloat(const char* column, float& target) const
{
    const QVariant value = Value(column);
    if (value.isNull())
        return false;
    // Parsed as double and then narrowed, so digits beyond float precision are lost: 16777217
    // becomes 16777216.
    target = static_cast<float>(database_text::ParseFraction(database_text::ValueText(value)));
    return true;
}
