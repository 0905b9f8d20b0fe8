/*
 * Keeps order rows in the ORDERINFO table: creating them under day-based numbers, changing single
 * columns, reading the status and removing reservations. Creation runs in one database session: it
 * looks for an open reservation first, and without one asks the server for its date, finds the
 * day's highest number and inserts under the next one until a number is free. The record passed in
 * is both input and output along that path, so later steps read what earlier ones wrote into it.
 * The other functions run one statement each, selected by order number.
 */
#include "online/OrderQueries.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"
#include "online/SqlConnection.h"
#include "platform/Gbk.h"

#include <QDate>

using database_client::Errors;
using U = tagUSERINFO;

namespace {

// Numbers taken by other clients between our look and our insert are
// skipped this many times at most.
constexpr int kInsertAttempts = 1000;

QString text(const std::string& gbk)
{
    return platform::FromGbk(gbk);
}

// Month and day come back as plain integers, so "5" becomes "05" while "12" passes unchanged.
// Without the padding the day prefix would fall short of eight digits.
QString twoDigits(const QString& value)
{
    return value.size() < 2 ? QLatin1Char('0') + value : value;
}

// The open reservation of the same account, album type and page count.
[[nodiscard]] bool reuseReservation(SqlConnection& connection, tagUSERINFO& record)
{
    DatabaseQuery open(connection);
    // The status condition keeps an order that has moved on to "预定" from being taken again;
    // submitting the same album later then gets a new number.
    open.Run(QStringLiteral(R"(SELECT "OrderID", "OrderDate" FROM "ORDERINFO" WHERE "UserID" = ? AND "AlbumType" = ? )"
                            R"(AND "OrderStatus" = ? AND "PageNum" = ?)"),
             {text(record[U::AccountId]), text(record[U::AlbumType]), QStringLiteral("预约单"),
              QString::number(record.pageCount)});
    if (!open.Next())
        return false;
    // The record is touched on a match, so without one the insert path starts from the caller's
    // values. Number and date come from the existing row; the record's status is left as the
    // caller set it.
    open.ReadText("OrderID", record[U::OrderNumber]);
    open.ReadRawText("OrderDate", record[U::SubmitDate]);
    return true;
}

// A reservation taken again carries this submission's recipient, prices and
// payment, not those of the first one.
void updateReservation(SqlConnection& connection, const tagUSERINFO& record)
{
    DatabaseQuery update(connection);
    // Placeholders are filled by position: the values must follow the order of the SET list, with
    // the order number last for the WHERE. Account, album type, page count and status are not set,
    // because the row was found by exactly these.
    update.Run(QStringLiteral(R"(UPDATE "ORDERINFO" SET "UserEmail" = ?, "FullName" = ?, "Address" = ?, )"
                              R"("OfficePhone" = ?, "HomePhone" = ?, "Mobile" = ?, "Zipcode" = ?, "AlbumNum" = ?, )"
                              R"("SinglePrice" = ?, "TotalPrice" = ?, "DiscountRate" = ?, "Paymode" = ?, )"
                              R"("代理人" = ?, "Receipt" = ?, "ImagefileName" = ? WHERE "OrderID" = ?)"),
               {text(record[U::Email]), text(record[U::FullName]), text(record[U::Address]),
                text(record[U::OfficePhone]), text(record[U::HomePhone]), text(record[U::Mobile]),
                text(record[U::Zipcode]), QString::number(record.quantity), record.unitPrice, record.totalPrice,
                record.discountRate, text(record[U::PayMode]), text(record[U::AgentId]),
                QString::number(record.invoice), text(record[U::OrderNumber]) + QStringLiteral(".smt"),
                text(record[U::OrderNumber])});
}

// The server's date and time into the submit date; the day prefix.
std::string serverDayPrefix(SqlConnection& connection, tagUSERINFO& record)
{
    DatabaseQuery now(connection);
    // Both dialects return the same aliases st, mt and dt, so the reading below serves either
    // server. The server's clock is used because clients with differing clocks must still number
    // within the same day.
    now.Run(connection.Kind() == DatabaseSettings::Kind::SqlServer
                ? QStringLiteral("SELECT GETDATE() AS st, MONTH(GETDATE()) AS mt, DAY(GETDATE()) AS dt")
                : QStringLiteral("SELECT LOCALTIMESTAMP(0) AS st, CAST(EXTRACT(MONTH FROM LOCALTIMESTAMP) AS INTEGER) "
                                 "AS mt, CAST(EXTRACT(DAY FROM LOCALTIMESTAMP) AS INTEGER) AS dt"));
    // Without a date no number can be formed, so the exception ends the creation before any row is
    // inserted.
    if (!now.Next())
        throw DatabaseFailure{QStringLiteral("服务器没有返回日期。")};
    now.ReadRawText("st", record[U::SubmitDate]);
    const QString stamp = text(record[U::SubmitDate]);
    // The year is cut from the stamp's text, which must therefore begin with it: "2010-05-03
    // 14:20:00" with month 5 and day 3 gives "20100503".
    const QString prefix = stamp.left(4) + twoDigits(database_text::ValueText(now.Value("mt"))) +
                           twoDigits(database_text::ValueText(now.Value("dt")));
    return prefix.toStdString();
}

// The day's highest number. Longer numbers (a counter past 999999) sort
// above shorter ones, as their counters are larger.
std::string lastNumberSince(SqlConnection& connection, const std::string& submitDate)
{
    const QString stamp = text(submitDate);
    // Drops the time at the first space, so the search starts at the beginning of the day and not
    // at the present moment; a stamp without a space is taken whole.
    const QString day =
        stamp.left(stamp.indexOf(QLatin1Char(' ')) < 0 ? stamp.size() : stamp.indexOf(QLatin1Char(' ')));
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    const bool sqlServer = connection.Kind() == DatabaseSettings::Kind::SqlServer;
    DatabaseQuery last(connection);
    // Order numbers are text, so length has to be compared first: by text alone "20100503999999"
    // would beat "201005031000000", and the counter would stay stuck at a number already passed. A
    // day text that is no valid date is bound as it stands.
    last.Run(sqlServer ? QStringLiteral(R"(SELECT TOP 1 "OrderID" FROM "ORDERINFO" WHERE "OrderDate" >= ? )"
                                        R"(ORDER BY LEN("OrderID") DESC, "OrderID" DESC)")
                       : QStringLiteral(R"(SELECT "OrderID" FROM "ORDERINFO" WHERE "OrderDate" >= ? )"
                                        R"(ORDER BY LENGTH("OrderID") DESC, "OrderID" DESC LIMIT 1)"),
             {date.isValid() ? QVariant(date) : QVariant(day)});
    // Stays empty when the day has no order yet, which NextCounter turns into counter 1.
    std::string number;
    if (last.Next())
        last.ReadText("OrderID", number);
    return number;
}

// Builds the column and value lists side by side, so a column added to one needs its value at the
// same place in the other. With reservation zero just the five basic columns are written.
// OrderDate is in neither list, yet lastNumberSince selects by it: the table itself has to supply
// it.
void insertOrder(SqlConnection& connection, int reservation, const tagUSERINFO& record)
{
    QStringList columns{QStringLiteral("OrderID"), QStringLiteral("UserID"), QStringLiteral("AlbumType"),
                        QStringLiteral("PageNum"), QStringLiteral("OrderStatus")};
    QVariantList values{text(record[U::OrderNumber]), text(record[U::AccountId]), text(record[U::AlbumType]),
                        QString::number(record.pageCount), text(record[U::OrderStatus])};
    if (reservation) {
        columns << QStringLiteral("UserEmail") << QStringLiteral("FullName") << QStringLiteral("Address")
                << QStringLiteral("OfficePhone") << QStringLiteral("HomePhone") << QStringLiteral("Mobile")
                << QStringLiteral("Zipcode") << QStringLiteral("AlbumNum") << QStringLiteral("SinglePrice")
                << QStringLiteral("TotalPrice") << QStringLiteral("DiscountRate") << QStringLiteral("Paymode")
                << QStringLiteral("代理人") << QStringLiteral("Receipt") << QStringLiteral("ImagefileName");
        values << text(record[U::Email]) << text(record[U::FullName]) << text(record[U::Address])
               << text(record[U::OfficePhone]) << text(record[U::HomePhone]) << text(record[U::Mobile])
               << text(record[U::Zipcode]) << QString::number(record.quantity) << record.unitPrice << record.totalPrice
               << record.discountRate << text(record[U::PayMode]) << text(record[U::AgentId])
               << QString::number(record.invoice) << text(record[U::OrderNumber]) + QStringLiteral(".smt");
    }
    // The column names are the fixed names above; values are bound.
    DatabaseQuery insert(connection);
    // The template holds the outermost quotes and the join adds those between the names, so A and
    // B become ("A", "B"). There is one placeholder for each column.
    insert.Run(QStringLiteral(R"(INSERT INTO "ORDERINFO" ("%1") VALUES (%2))")
                   .arg(columns.join(QStringLiteral("\", \"")), database_client::Placeholders(columns.size())),
               values);
}

// The statement must have exactly two placeholders, the new value first and the order number
// second. An unknown order number matches no row and changes nothing.
void putOrderColumn(const std::string& orderNumber, const QString& sql, const QVariant& value)
{
    // A failure is shown; the column keeps its value.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery put(connection);
        put.Run(sql, {value, text(orderNumber)});
    });
}

} // namespace

namespace order_numbers {

// Counter 42 on "20100503" gives "20100503000042". A counter of seven digits is kept whole, not
// cut, so the number grows by one character.
std::string Make(const std::string& dayPrefix, int64_t counter)
{
    std::string digits = std::to_string(counter);
    if (digits.size() < 6)
        digits.insert(0, 6 - digits.size(), '0');
    return dayPrefix + digits;
}

// "20100503000041" with prefix "20100503" leaves "000041", hence 42; a number from another day, or
// an empty one, gives 1. The fixed cut at 8 relies on the prefix having eight digits.
int64_t NextCounter(const std::string& lastNumber, const std::string& dayPrefix)
{
    if (lastNumber.size() > 8 && lastNumber.compare(0, 8, dayPrefix) == 0)
        return database_text::ParseInt64(QString::fromLatin1(lastNumber.substr(8))) + 1;
    return 1;
}

} // namespace order_numbers

std::string CreateOrder(int reservation, tagUSERINFO& record)
{
    std::string number;
    // An empty number is the caller's failure.
    (void)database_client::WithDatabase(Errors::Silent, Errors::Shown, [&](SqlConnection& connection) {
        if (reuseReservation(connection, record)) {
            // With reservation zero the row found is left unchanged and just its number and date
            // are handed back.
            if (reservation)
                updateReservation(connection, record);
            number = record[U::OrderNumber];
            return;
        }
        // Must come before lastNumberSince, which searches from the submit date that this call
        // writes into the record.
        const std::string prefix = serverDayPrefix(connection, record);
        int64_t counter = order_numbers::NextCounter(lastNumberSince(connection, record[U::SubmitDate]), prefix);
        record[U::OrderStatus] = platform::Gbk(reservation ? "预约单" : "自制");
        // Two clients may read the same highest number. If both try 42, the later insert fails on
        // the duplicate key and goes on with 43. Any other failure is thrown on at once, as a new
        // number would not cure it.
        for (int attempt = 1;; ++attempt, ++counter) {
            record[U::OrderNumber] = order_numbers::Make(prefix, counter);
            try {
                insertOrder(connection, reservation, record);
                break;
            } catch (const DatabaseFailure& failure) {
                // Another client took the number since we looked: the next.
                if (!failure.IsDuplicateKey() || attempt == kInsertAttempts)
                    throw;
            }
        }
        // Set after the insert has succeeded: a failure leaves the result empty even though the
        // record already holds the last number tried.
        number = record[U::OrderNumber];
    });
    return number;
}

void SetOrderStatus(const std::string& orderNumber, const std::string& status)
{
    putOrderColumn(orderNumber, QStringLiteral(R"(UPDATE "ORDERINFO" SET "OrderStatus" = ? WHERE "OrderID" = ?)"),
                   text(status));
}

void SetOrderFileLength(const std::string& orderNumber, int length)
{
    putOrderColumn(orderNumber, QStringLiteral(R"(UPDATE "ORDERINFO" SET "FileLength" = ? WHERE "OrderID" = ?)"),
                   QString::number(length));
}

void DeleteReservation(const std::string& orderNumber)
{
    // A failure is shown; the reservation stays.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery remove(connection);
        // The status condition protects an order that has become "预定": its row stays even if this
        // is called with its number.
        remove.Run(QStringLiteral(R"(DELETE FROM "ORDERINFO" WHERE "OrderID" = ? AND "OrderStatus" = ?)"),
                   {text(orderNumber), QStringLiteral("预约单")});
    });
}

std::string GetOrderStatus(const std::string& orderNumber)
{
    // Starting from the "expired" text makes a missing row and a failed query give the same
    // answer.
    std::string status = platform::Gbk("定单已过期");
    // A failure is shown; the status stays "expired".
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery row(connection);
        row.Run(QStringLiteral(R"(SELECT "OrderID", "OrderStatus" FROM "ORDERINFO" WHERE "OrderID" = ?)"),
                {text(orderNumber)});
        if (row.Next())
            row.ReadText("OrderStatus", status);
    });
    return status;
}
