/*
 * Creates orders through CreateOrder in the fixture's database, then reads the rows back with
 * plain SQL and compares them with the record and the returned number. An order number is the
 * server's day followed by a counter of at least six digits, so expected numbers are built from
 * the database clock. CreateOrder also writes the number, status and submit date into the record
 * passed to it. The tests steer between a new row and a reused reservation through the page count
 * and the stored status.
 */
#include "OnlineFixtures.h"

#include "online/OrderQueries.h"
#include "platform/Gbk.h"

using namespace velmora::test;
using platform::Gbk;
using U = tagUSERINFO;

namespace {

class Orders : public ServiceTest {
protected:
    // Asks the database for the day, since its clock and not the test computer's decides the
    // prefix of a new number.
    std::string today()
    {
        return db.Value(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYYMMDD')")).toString().toStdString();
    }
    // A row of an earlier order, created on the given day.
    void addOrder(const std::string& number, const QString& created, const char* status = "已上传")
    {
        // A fatal assertion leaves just this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(db.Execute(QStringLiteral(R"(INSERT INTO "ORDERINFO" ("OrderID", "OrderDate", "OrderStatus") )"
                                              R"(VALUES (?, CAST(? AS TIMESTAMP), ?))"),
                               {QString::fromStdString(number), created, QString::fromUtf8(status)}));
    }
    // Zero fractional digits keep the text at whole seconds; addOrder casts it back to a
    // timestamp.
    QString now() { return db.Value(QStringLiteral("SELECT CAST(LOCALTIMESTAMP(0) AS TEXT)")).toString(); }

    // The amounts belong together: 5 albums at 118.5 make 592.5, and the rate 0.95 brings that to
    // 562.875. The page count is the parameter because it decides whether a later order matches an
    // open reservation.
    static tagUSERINFO order(int pages)
    {
        tagUSERINFO record;
        record[U::AccountId] = "zhang@example.com";
        record[U::AlbumType] = Gbk("经典相册");
        record[U::FullName] = Gbk("张明");
        record[U::Email] = "zhang@example.com";
        record[U::PayMode] = Gbk("银行汇款");
        record[U::AgentId] = "agent01";
        record.pageCount = pages;
        record.quantity = 5;
        record.unitPrice = 118.5f;
        record.discountRate = 0.95f;
        record.totalPrice = 562.875f;
        record.invoice = 1;
        return record;
    }
};

TEST_F(Orders, FirstOrderOfTheDayThenTheNext)
{
    tagUSERINFO first = order(26);
    // A first argument of 1 asks for a reservation, stored as 预约单; with 0 the record gets 自制
    // instead.
    const std::string number = CreateOrder(1, first);
    EXPECT_EQ(number, today() + "000001");
    EXPECT_EQ(first[U::OrderNumber], number);
    EXPECT_EQ(first[U::OrderStatus], Gbk("预约单"));
    // Compares the ten characters of the date and leaves out the time of day, which the test
    // cannot predict.
    EXPECT_EQ(first[U::SubmitDate].substr(0, 10),
              db.Value(QStringLiteral("SELECT to_char(LOCALTIMESTAMP, 'YYYY-MM-DD')")).toString().toStdString());

    // No WHERE clause is needed while the table holds a single row. RTRIM removes trailing padding
    // from the status, so the comparison sees just its text.
    const QList<QVariantList> rows = db.Query(
        QStringLiteral(R"(SELECT "UserID", "AlbumType", "PageNum", RTRIM("OrderStatus"), "AlbumNum", "SinglePrice", )"
                       R"("TotalPrice", "DiscountRate", "Paymode", "代理人", "Receipt", "ImagefileName", "FullName" )"
                       R"(FROM "ORDERINFO")"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& row = rows[0];
    EXPECT_EQ(row[0].toString(), QStringLiteral("zhang@example.com"));
    EXPECT_EQ(row[1].toString(), QStringLiteral("经典相册"));
    EXPECT_EQ(row[2].toString(), QStringLiteral("26"));
    EXPECT_EQ(row[3].toString(), QStringLiteral("预约单"));
    EXPECT_EQ(row[4].toString(), QStringLiteral("5"));
    EXPECT_FLOAT_EQ(row[5].toFloat(), 118.5f);
    EXPECT_FLOAT_EQ(row[6].toFloat(), 562.875f);
    EXPECT_FLOAT_EQ(row[7].toFloat(), 0.95f);
    EXPECT_EQ(row[8].toString(), QStringLiteral("银行汇款"));
    EXPECT_EQ(row[9].toString(), QStringLiteral("agent01"));
    EXPECT_EQ(row[10].toString(), QStringLiteral("1"));
    EXPECT_EQ(row[11].toString().toStdString(), number + ".smt");
    EXPECT_EQ(row[12].toString(), QStringLiteral("张明"));

    // 30 pages instead of 26 keep this order from matching the open reservation, so it must get a
    // row and number of its own.
    tagUSERINFO second = order(30);
    EXPECT_EQ(CreateOrder(1, second), today() + "000002");
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Orders, CounterFollowsTheDaysHighestNumberOnly)
{
    // Fills counters 000001 to 000009, so the next one gains a digit and has to lose a leading
    // zero: 000010, not 0000010.
    for (int i = 1; i <= 9; ++i)
        addOrder(today() + "00000" + std::to_string(i), now());
    // Counter 55 is higher than any of today's, but it belongs to another day and must not lead to
    // 000056.
    addOrder("20000101000055", QStringLiteral("2000-01-01 10:00:00"));
    tagUSERINFO record = order(26);
    EXPECT_EQ(CreateOrder(1, record), today() + "000010");
}

TEST_F(Orders, EarlierDaysDoNotCount)
{
    addOrder("20000101000055", QStringLiteral("2000-01-01 10:00:00"));
    tagUSERINFO record = order(26);
    // With no order of today the counter starts at 1, although the table is not empty.
    EXPECT_EQ(CreateOrder(0, record), today() + "000001");
    EXPECT_EQ(record[U::OrderStatus], Gbk("自制"));
    // Without a reservation only the order's key columns are put.
    EXPECT_TRUE(db.Value(QStringLiteral(R"(SELECT "Paymode" FROM "ORDERINFO" WHERE "OrderID" = ?)"),
                         {QString::fromStdString(record[U::OrderNumber])})
                    .isNull());
}

TEST_F(Orders, AnOpenReservationIsReusedWithoutANewRow)
{
    tagUSERINFO first = order(26);
    const std::string number = CreateOrder(1, first);
    tagUSERINFO again = order(26);
    // The same order submitted again gets the first number back, because its reservation is still
    // open.
    EXPECT_EQ(CreateOrder(1, again), number);
    EXPECT_EQ(again[U::OrderNumber], number);
    // The reservation's own creation time, which the server gave the row
    // (a second may have passed since the first submission read the clock).
    EXPECT_EQ(again[U::SubmitDate],
              db.Value(QStringLiteral(R"(SELECT CAST("OrderDate" AS TEXT) FROM "ORDERINFO")")).toString().toStdString());
    // The returned number alone would not reveal a duplicate insert, so the rows are counted too.
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ORDERINFO")")).toInt(), 1);

    // Uploaded orders are not reused.
    SetOrderStatus(number, Gbk("已上传"));
    // The page count is again 26, so the changed status is what rules out reuse here.
    tagUSERINFO later = order(26);
    EXPECT_EQ(CreateOrder(1, later), today() + "000002");
}

// Name, address, payment, quantity and amounts may all differ without preventing reuse. The
// reserved row keeps its number and takes over the new values.
TEST_F(Orders, AReusedReservationTakesTheNewSubmissionsColumns)
{
    tagUSERINFO first = order(26);
    const std::string number = CreateOrder(1, first);
    tagUSERINFO again = order(26);
    again[U::FullName] = Gbk("李华");
    // The quotes and the SQL inside the address must come back as ordinary characters, with the
    // table still there to read them from.
    again[U::Address] = Gbk("上海市'; DROP TABLE \"ORDERINFO\"; --");
    again[U::PayMode] = Gbk("支付宝");
    again.quantity = 12;
    // 12 albums at 118.5 make 1422, and the rate 0.9 gives 1279.8.
    again.totalPrice = 1279.8f;
    again.discountRate = 0.9f;
    again.invoice = 0;
    ASSERT_EQ(CreateOrder(1, again), number);
    // Joining with || yields NULL as soon as one column is NULL, so a column left unfilled fails
    // the comparison as surely as a wrong one. The exact text also catches a float stored with its
    // widened digits, such as 1279.800048828125 for 1279.8.
    const QString row =
        db.Value(QStringLiteral(R"(SELECT "FullName" || '|' || "Address" || '|' || "Paymode" || '|' || )"
                                R"("AlbumNum" || '|' || "TotalPrice" || '|' || "DiscountRate" || '|' || )"
                                R"("Receipt" || '|' || "ImagefileName" FROM "ORDERINFO")"))
            .toString();
    EXPECT_EQ(row, QStringLiteral("李华|上海市'; DROP TABLE \"ORDERINFO\"; --|支付宝|12|1279.8|0.9|0|%1.smt")
                       .arg(QString::fromStdString(number)));
}

TEST_F(Orders, ANumberTakenMeanwhileIsSkipped)
{
    addOrder(today() + "000001", now());
    // Taken by another client, seen by nobody's day query.
    addOrder(today() + "000002", QStringLiteral("2000-01-01 10:00:00"));
    tagUSERINFO record = order(26);
    // The day's highest number is 000001, which suggests 000002. That key already exists under an
    // old date, so creation has to move on to 000003 without reporting an error.
    EXPECT_EQ(CreateOrder(1, record), today() + "000003");
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Orders, CountersPastSixDigitsGrowLonger)
{
    addOrder(today() + "999999", now());
    tagUSERINFO first = order(26);
    // Six digits are a minimum width: 999999 is followed by 1000000, neither cut off nor wrapped
    // to zero.
    EXPECT_EQ(CreateOrder(1, first), today() + "1000000");
    tagUSERINFO second = order(28);
    // As plain text, a number ending in 1000000 sorts before one ending in 999999, yet the count
    // must go on to 1000001. The 28 pages avoid reusing the first reservation.
    EXPECT_EQ(CreateOrder(1, second), today() + "1000001");
}

TEST_F(Orders, NumbersFromTheirParts)
{
    EXPECT_EQ(order_numbers::Make("20100503", 1), "20100503000001");
    EXPECT_EQ(order_numbers::Make("20100503", 1234567), "201005031234567");
    // Each case holds the last number, the day prefix and the expected counter. A last number of
    // the same day gives its counter plus one, also beyond six digits. Another day, an empty text
    // or a bare prefix without a counter gives 1.
    const std::tuple<const char*, const char*, int64_t> cases[] = {{"20100503000009", "20100503", 10},
                                                                   {"20100502000009", "20100503", 1},
                                                                   {"", "20100503", 1},
                                                                   {"20100503", "20100503", 1},
                                                                   {"201005031000000", "20100503", 1000001}};
    for (const auto& [last, prefix, next] : cases)
        EXPECT_EQ(order_numbers::NextCounter(last, prefix), next) << last;
}

TEST_F(Orders, StatusAndFileLength)
{
    tagUSERINFO record = order(26);
    const std::string number = CreateOrder(1, record);
    EXPECT_EQ(GetOrderStatus(number), Gbk("预约单"));
    SetOrderStatus(number, Gbk("已上传"));
    // 73400320 is 70 * 1024 * 1024; it must be stored in full, without rounding or a shortened
    // notation.
    SetOrderFileLength(number, 73400320);
    EXPECT_EQ(GetOrderStatus(number), Gbk("已上传"));
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT "FileLength" FROM "ORDERINFO")")).toString(),
              QStringLiteral("73400320"));

    SetOrderStatus("20000101000001", Gbk("已上传")); // no such order: nothing
    // Setting the status of an unknown number must not insert a row for it.
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ORDERINFO")")).toInt(), 1);
    // A missing order and a NULL status both read as 定单已过期, so callers cannot tell the two apart
    // by this text.
    EXPECT_EQ(GetOrderStatus("20000101000001"), Gbk("定单已过期"));
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "ORDERINFO" SET "OrderStatus" = NULL)")));
    EXPECT_EQ(GetOrderStatus(number), Gbk("定单已过期"));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Orders, AnUnreachableServiceCreatesNothingSilently)
{
    UseUnreachableService();
    tagUSERINFO record = order(26);
    // An empty number is how a caller learns of the failure; nothing is shown, even though the
    // first argument is 1.
    EXPECT_EQ(CreateOrder(1, record), "");
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_EQ(GetOrderStatus("20100503000001"), Gbk("定单已过期"));
    // The list was empty after CreateOrder, so this one message comes from GetOrderStatus, which
    // reports the failed connection and still returns its fallback text.
    EXPECT_EQ(messages.Messages().size(), 1);
}

TEST_F(Orders, ADatabaseErrorGivesNoNumberAndOneMessage)
{
    // Without this column a statement that names it fails, while the connection itself still
    // works. Unlike an unreachable service, this failure is reported.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(ALTER TABLE "ORDERINFO" DROP COLUMN "ImagefileName")")));
    tagUSERINFO record = order(26);
    EXPECT_EQ(CreateOrder(1, record), "");
    EXPECT_EQ(messages.Messages().size(), 1);
    // A failed creation must leave no row behind, not even one holding just the key columns.
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ORDERINFO")")).toInt(), 0);
}

} // namespace
