/*
 * Connects to the service's database and gives the query code one place where database errors are
 * caught. ConnectDatabase puts an open SqlConnection into the current-connection slot;
 * WithConnected takes the current connection, hands it to a body and turns a thrown
 * DatabaseFailure into false; WithDatabase chains the two. The daily counters skip the connecting
 * step, so without a current connection they return having counted nothing.
 */
#include "online/RemoteDatabase.h"

#include "online/DatabaseQuery.h"
#include "online/SqlConnection.h"
#include "platform/Messages.h"

namespace {

// Pads a month or day: "7" becomes "07", "12" stays as it is.
QString twoDigits(const QString& text)
{
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

// The column is one of the two fixed counter names, never a value from outside.
void countToday(const char* column)
{
    SqlConnection* connection = CurrentConnection();
    if (!connection)
        return;
    try {
        const QString day = database_client::ServerDayText(*connection);
        DatabaseQuery find(*connection);
        find.Run(QStringLiteral(R"(SELECT "汇总日期" FROM "SUMMARY" WHERE "汇总日期" = ?)"), {day});
        // The day's first count makes its row. The INSERT fills in the day alone and leaves the
        // counters to the UPDATE below.
        if (!find.Next()) {
            DatabaseQuery add(*connection);
            add.Run(QStringLiteral(R"(INSERT INTO "SUMMARY" ("汇总日期") VALUES (?))"), {day});
        }
        DatabaseQuery count(*connection);
        const QString name = QString::fromUtf8(column);
        // A bound value cannot stand for a column name, so the name goes into the text, at both
        // "%1" places, while the day stays bound. COALESCE is needed because NULL + 1 is NULL: a
        // counter that was never set goes to 1.
        count.Run(QStringLiteral(R"(UPDATE "SUMMARY" SET "%1" = COALESCE("%1", 0) + 1 WHERE "汇总日期" = ?)").arg(name),
                  {day});
    } catch (const DatabaseFailure&) {
        // The user is not told of the counters.
    }
}

} // namespace

int ConnectDatabase(int showErrors)
{
    std::unique_ptr<DatabaseConnection>& slot = CurrentConnectionSlot();
    // The old connection goes first, so each failing return below leaves the slot empty instead of
    // holding a stale connection.
    slot.reset();
    // Without a connection text the service is not configured: the program
    // works offline, as when the connection object cannot be made.
    const QString text = DatabaseSettings::StoredConnectionText();
    const std::optional<DatabaseSettings> settings = DatabaseSettings::Parse(text);
    if (!settings) {
        // An empty text stays silent even with showErrors; a message appears only for a text that
        // is there but does not parse.
        if (showErrors && !text.isEmpty())
            platform::ShowMessage(QStringLiteral("数据库连接设置无效。"), platform::MB_OK);
        return 0;
    }
    auto connection = std::make_unique<SqlConnection>(*settings);
    if (!connection->Open()) {
        const QSqlError error = connection->LastError();
        // The message must be built before the reset below, since Scrub is a method of the
        // connection.
        const QString message = connection->Scrub(error.driverText() + error.databaseText());
        connection.reset();
        if (showErrors)
            platform::ShowMessage(message, platform::MB_OK);
        return 0;
    }
    slot = std::move(connection);
    return 1;
}

void CountDailyLogin()
{
    countToday("登陆小计");
}

void CountDailyProduction()
{
    countToday("制作小计");
}

namespace database_client {

bool WithDatabase(Errors connectErrors, Errors queryErrors, const std::function<void(SqlConnection&)>& body)
{
    return ConnectDatabase(connectErrors == Errors::Shown ? 1 : 0) && WithConnected(queryErrors, body);
}

bool WithConnected(Errors queryErrors, const std::function<void(SqlConnection&)>& body)
{
    SqlConnection* connection = CurrentConnection();
    if (!connection)
        return false;
    try {
        body(*connection);
        // A body that returns early also counts as a success; only a DatabaseFailure gives false.
        // Other exceptions pass through to the caller.
        return true;
    } catch (const DatabaseFailure& failure) {
        if (queryErrors == Errors::Shown)
            platform::ShowMessage(failure.message, platform::MB_OK);
        return false;
    }
}

QString Placeholders(qsizetype count)
{
    // 3 gives "?, ?, ?"; 0 gives an empty text.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString ServerDayText(SqlConnection& connection)
{
    DatabaseQuery today(connection);
    // Both dialects name their columns yt, mt and dt, so the reading below is shared. Year 2024,
    // month 3, day 7 becomes "2024/03/07"; the fixed width matters because countToday finds its
    // row by comparing this text for equality.
    today.Run(connection.Kind() == DatabaseSettings::Kind::SqlServer
                  ? QStringLiteral("SELECT YEAR(GETDATE()) AS yt, MONTH(GETDATE()) AS mt, DAY(GETDATE()) AS dt")
                  : QStringLiteral("SELECT CAST(EXTRACT(YEAR FROM CURRENT_DATE) AS INTEGER) AS yt, "
                                   "CAST(EXTRACT(MONTH FROM CURRENT_DATE) AS INTEGER) AS mt, "
                                   "CAST(EXTRACT(DAY FROM CURRENT_DATE) AS INTEGER) AS dt"));
    if (!today.Next())
        throw DatabaseFailure{QStringLiteral("服务器没有返回日期。")};
    const QString year = database_text::ValueText(today.Value("yt"));
    const QString month = database_text::ValueText(today.Value("mt"));
    const QString day = database_text::ValueText(today.Value("dt"));
    return year + QLatin1Char('/') + twoDigits(month) + QLatin1Char('/') + twoDigits(day);
}

} // namespace database_client
