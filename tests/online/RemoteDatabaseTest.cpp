/*
 * Covers the way from a stored connection text to a working connection: parsing, sealing, opening,
 * and the daily counters and queries that run on it. ConnectDatabase opens a connection for the
 * calling thread, and CurrentConnection returns that one. The counters use whatever is open and
 * never connect themselves, so their tests call ConnectDatabase first. A fixture database gives
 * the tests a second view of the rows written.
 */
#include "OnlineFixtures.h"

#include "online/DatabaseQuery.h"
#include "online/DatabaseSettings.h"
#include "online/RemoteDatabase.h"
#include "online/SqlConnection.h"
#include "platform/CrossThread.h"
#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QThread>
#include <QTimeZone>

#include <thread>

using namespace velmora::test;

namespace {

TEST(DatabaseSettings, ParsesTheConnectionText)
{
    struct Case {
        const char* text;
        bool valid;
        DatabaseSettings::Kind kind;
        const char* host;
        int port;
        const char* database;
        const char* user;
        const char* password;
    };
    // Keys and provider names match in either case, and the port may follow the host after a comma
    // or colon or have its own entry; 0 means none was given. A value runs from the first equals
    // sign, so PWD=b=c gives b=c. An unknown provider or a missing server makes the whole text
    // invalid.
    const Case cases[] = {
        {"Provider=SQLOLEDB; Server=db.example.com; Database=album; uid=svc; pwd=p@ss; ", true,
         DatabaseSettings::Kind::SqlServer, "db.example.com", 0, "album", "svc", "p@ss"},
        {"Provider=SQLOLEDB;Server=10.0.0.5,1433;Database=album;uid=svc;pwd=x", true,
         DatabaseSettings::Kind::SqlServer, "10.0.0.5", 1433, "album", "svc", "x"},
        {"provider=postgresql; server=127.0.0.1:5433; database=v; UID=a; PWD=b=c; ", true,
         DatabaseSettings::Kind::PostgreSql, "127.0.0.1", 5433, "v", "a", "b=c"},
        {"Provider=PostgreSQL; Server=h; Port=6000; Database=v; uid=a; pwd=b; ", true,
         DatabaseSettings::Kind::PostgreSql, "h", 6000, "v", "a", "b"},
        {"Provider=Jet; Server=h; Database=v; ", false, {}, "", 0, "", "", ""},
        {"Provider=SQLOLEDB; Database=v; uid=a; pwd=b; ", false, {}, "", 0, "", "", ""},
        {"", false, {}, "", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DatabaseSettings> settings = DatabaseSettings::Parse(QString::fromUtf8(c.text));
        ASSERT_EQ(settings.has_value(), c.valid);
        // An invalid text yields an empty optional, which must not be dereferenced below.
        if (!c.valid)
            continue;
        EXPECT_EQ(settings->kind, c.kind);
        EXPECT_EQ(settings->host.toStdString(), c.host);
        EXPECT_EQ(settings->port, c.port);
        EXPECT_EQ(settings->database.toStdString(), c.database);
        EXPECT_EQ(settings->user.toStdString(), c.user);
        EXPECT_EQ(settings->password.toStdString(), c.password);
    }
}

TEST(DatabaseSettings, OdbcValuesCannotAddEntries)
{
    DatabaseSettings settings;
    settings.kind = DatabaseSettings::Kind::SqlServer;
    settings.host = QStringLiteral("sql.example.com");
    settings.database = QStringLiteral("album");
    settings.user = QStringLiteral("svc");
    // The closing brace would end a braced ODBC value early and turn the rest into a DRIVER entry.
    // Doubled to }} it remains part of the password.
    settings.password = QStringLiteral("a}b;DRIVER=evil");
    const QString text = settings.OdbcConnectionString();
    EXPECT_TRUE(text.contains(QStringLiteral("PWD={a}}b;DRIVER=evil};"))) << text.toStdString();
    // No port was set above, so the string carries SQL Server's default, 1433.
    EXPECT_TRUE(text.contains(QStringLiteral("PORT=1433;")));
    EXPECT_TRUE(text.contains(QStringLiteral("SERVER={sql.example.com};")));
}

TEST(DatabaseSettings, ConnectionTextWrittenInTheClearIsSealedOnFirstRead)
{
    const QString text = QStringLiteral("Provider=PostgreSQL; Server=h; Database=v; uid=a; pwd=TopSecret99; ");
    // Writes through SettingsStore directly, because StoreConnectionText is not the path under
    // test: the text has to lie there unsealed before the first read.
    EXPECT_TRUE(platform::SettingsStore::SetString(QStringLiteral("DIVezarede\\VelmoraRecord"), QStringLiteral("DBCONNECTION"), text));
    EXPECT_EQ(DatabaseSettings::StoredConnectionText(), text);
    // Reads the raw setting again, past the unsealing, to see what the first read left in the
    // store.
    const QString stored =
        platform::SettingsStore::GetString(QStringLiteral("DIVezarede\\VelmoraRecord"), QStringLiteral("DBCONNECTION"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("VSB1:")));
    EXPECT_FALSE(stored.contains(QStringLiteral("TopSecret99")));
    // This read starts from the sealed form, so it shows that unsealing restores the same text.
    EXPECT_EQ(DatabaseSettings::StoredConnectionText(), text);
    // Clears the setting, so that this made-up server does not remain for whatever runs next.
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
}

TEST(DatabaseText, ReadsNumbersAsTheirLeadingDecimalText)
{
    // Leading blanks and one sign are accepted, and reading stops at the first character that does
    // not fit: 12.9 gives 12. A sign must touch its digits, so "- 5" gives 0. Values too large
    // stop at 2147483647 instead of wrapping.
    const std::pair<const char*, int32_t> ints[] = {
        {"42", 42}, {"  -17abc", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"12.9", 12}, {"99999999999", 2147483647},
        {"- 5", 0}};
    for (const auto& [text, value] : ints)
        EXPECT_EQ(database_text::ParseInt(QString::fromUtf8(text)), value) << text;
    // Exponents count, so 1e2 is 100, but the word inf is no number here and gives 0.
    const std::pair<const char*, double> fractions[] = {
        {"0.95", 0.95}, {" 3", 3.0}, {"-1.5x", -1.5}, {".5", 0.5}, {"abc", 0.0}, {"1e2", 100.0}, {"inf", 0.0}};
    for (const auto& [text, value] : fractions)
        EXPECT_DOUBLE_EQ(database_text::ParseFraction(QString::fromUtf8(text)), value) << text;
    // Blanks at the front and in the middle stay; tabs and line ends go along with trailing
    // spaces.
    EXPECT_EQ(database_text::TrimTrailing(QStringLiteral(" a b \t\r\n ")), QStringLiteral(" a b"));
}

using Connection = ServiceTest;

TEST_F(Connection, OpensWithTheStoredTextAndFailsQuietlyOrWithAMessage)
{
    EXPECT_EQ(ConnectDatabase(1), 1);
    EXPECT_NE(CurrentConnection(), nullptr);
    EXPECT_TRUE(messages.Messages().isEmpty());

    // A wrong password: the message names the failure, never the password.
    const QString bad = db.Server().ConnectionText(db.Name()).replace(QStringLiteral("pwd="), QStringLiteral("pwd=Wr0ngPw"));
    // The replacement puts Wr0ngPw in front of the real password, which makes it wrong and gives
    // the message check a distinct text to look for.
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(bad));
    EXPECT_EQ(ConnectDatabase(0), 0);
    // The connection opened above must not survive a failed attempt; otherwise callers would go on
    // using the old one.
    EXPECT_EQ(CurrentConnection(), nullptr);
    EXPECT_TRUE(messages.Messages().isEmpty());
    // The same failure with argument 1 reports itself; 0 kept it quiet.
    EXPECT_EQ(ConnectDatabase(1), 0);
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_FALSE(messages.Messages().first().contains(QStringLiteral("Wr0ngPw")));
    EXPECT_FALSE(messages.Messages().first().isEmpty());

    // Not configured: offline without a word.
    messages.Clear();
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(QString()));
    EXPECT_EQ(ConnectDatabase(1), 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Connection, EachThreadHasItsOwnConnection)
{
    ASSERT_EQ(ConnectDatabase(0), 1);
    SqlConnection* mine = CurrentConnection();
    int other = -1;
    bool distinct = false;
    std::thread worker([&] {
        other = ConnectDatabase(0);
        // Evaluated inside the worker, because CurrentConnection answers for the thread that calls
        // it.
        distinct = CurrentConnection() != nullptr && CurrentConnection() != mine;
    });
    // Joining first makes it safe to read the two plain variables the worker wrote, and lets the
    // last check show that the worker's end left this thread's connection alone.
    worker.join();
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(distinct);
    EXPECT_EQ(CurrentConnection(), mine);
}

using Counters = ServiceTest;

// Gives the server's date in the slashed form that the SUMMARY rows hold as text.
QString serverDay(ServiceDatabase& db)
{
    return db.Value(QStringLiteral("SELECT to_char(CURRENT_DATE, 'YYYY/MM/DD')")).toString();
}

TEST_F(Counters, FirstStartOfADayAddsTheRowThenCounts)
{
    ASSERT_EQ(ConnectDatabase(0), 1);
    CountDailyLogin();
    const QString day = serverDay(db);
    const QList<QVariantList> rows =
        db.Query(QStringLiteral(R"(SELECT "汇总日期", "登陆小计", "制作小计" FROM "SUMMARY")"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), day);
    EXPECT_EQ(rows[0][1].toInt(), 1);
    // The login that creates the row must start the production count at 0, so that a later
    // production has a number to add to.
    EXPECT_EQ(rows[0][2].toInt(), 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Counters, TwoStartsAndAProductionCountIntoOneRow)
{
    ASSERT_EQ(ConnectDatabase(0), 1);
    CountDailyLogin();
    // Connecting again stands for a second program start on the same day, which must find the
    // existing row.
    ASSERT_EQ(ConnectDatabase(0), 1);
    CountDailyLogin();
    CountDailyProduction();
    const QList<QVariantList> rows = db.Query(QStringLiteral(R"(SELECT "登陆小计", "制作小计" FROM "SUMMARY")"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 2);
    EXPECT_EQ(rows[0][1].toInt(), 1);
}

TEST_F(Counters, CountIntoTheServersDayNotTheComputers)
{
    // A server zone whose date differs from this computer's today.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate local = QDate::currentDate();
    QString zone;
    QDate serverDate;
    // Etc zone names carry the opposite sign: Etc/GMT-14 is 14 hours ahead of UTC, Etc/GMT+12 is
    // 12 behind. The two lie 26 hours apart and never share a date, so at least one differs from
    // the local date. At 11:00 UTC, for example, one is at 01:00 tomorrow and the other at 23:00
    // yesterday.
    for (const auto& [name, offset] : {std::pair{"Etc/GMT-14", 14}, std::pair{"Etc/GMT+12", -12}}) {
        const QDate date = now.addSecs(offset * 3600).date();
        if (date != local) {
            zone = QString::fromLatin1(name);
            serverDate = date;
            break;
        }
    }
    ASSERT_FALSE(zone.isEmpty());
    // PostgreSQL applies this setting to sessions started afterwards, so it has to come before
    // ConnectDatabase.
    ASSERT_TRUE(db.Execute(QStringLiteral("ALTER DATABASE %1 SET timezone TO '%2'").arg(db.Name(), zone)));
    ASSERT_EQ(ConnectDatabase(0), 1);
    CountDailyLogin();
    const QList<QVariantList> rows = db.Query(QStringLiteral(R"(SELECT "汇总日期" FROM "SUMMARY")"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), serverDate.toString(QStringLiteral("yyyy/MM/dd")));
}

TEST_F(Counters, NeverConnectByThemselves)
{
    // Drops the open connection while the stored text stays usable; a counter that connected by
    // itself would therefore succeed and leave a row.
    Env().m_database.reset();
    CountDailyLogin();
    CountDailyProduction();
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "SUMMARY")")).toInt(), 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Counters, ADatabaseErrorEndsThemSilently)
{
    // Renaming the login column makes the counting statement fail on a connection that is
    // otherwise sound.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(ALTER TABLE "SUMMARY" RENAME COLUMN "登陆小计" TO "登陆")")));
    ASSERT_EQ(ConnectDatabase(0), 1);
    CountDailyLogin();
    EXPECT_TRUE(messages.Messages().isEmpty());
}

} // namespace

TEST_F(Connection, NoMessageShowsTheValuesOfTheStatement)
{
    ASSERT_EQ(ConnectDatabase(0), 1);
    const QString password = QStringLiteral("S3cretTyped");
    // The explicit length 5 keeps the NUL and the characters after it, which a plain C string
    // would lose. In the first two cases the password is a second, harmless value, so a message
    // listing the parameters would expose it. In the third, PostgreSQL's own conversion error
    // quotes the value.
    const struct {
        const char* name;
        QString sql;
        QVariantList values;
    } cases[] = {
        {"a NUL in a text", QStringLiteral("SELECT ?, ?"), {QString::fromUtf16(u"us\0er", 5), password}},
        {"a NUL in bytes", QStringLiteral("SELECT ?, ?"), {QByteArray("us\0er", 5), password}},
        {"a message quoting a value", QStringLiteral("SELECT CAST(? AS integer)"), {password}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseQuery query(*CurrentConnection());
        try {
            query.Run(c.sql, c.values);
            // Reached when Run does not throw; without it a statement that succeeds would pass
            // unnoticed.
            ADD_FAILURE() << "ran";
        } catch (const DatabaseFailure& failure) {
            EXPECT_FALSE(failure.message.isEmpty());
            EXPECT_FALSE(failure.message.contains(password)) << failure.message.toStdString();
        }
    }
    // The connection still serves.
    DatabaseQuery query(*CurrentConnection());
    // The same password is now an ordinary value, and the earlier failures must not have left the
    // connection unusable.
    query.Run(QStringLiteral("SELECT ?"), {password});
    ASSERT_TRUE(query.Next());
}

TEST_F(Connection, AQThreadsConnectionIsClosedWhenItsWaitReturns)
{
    ASSERT_EQ(ConnectDatabase(0), 1);
    // Taken after this thread has connected, so its own connection is in the list and just the
    // worker's could make a difference.
    const QStringList before = QSqlDatabase::connectionNames();
    int connected = -1;
    std::unique_ptr<QThread> worker(platform::CreateThread([&] { connected = ConnectDatabase(0); }));
    worker->start();
    // The names are compared after this wait, since its return is the point by which the worker's
    // connection must be gone.
    ASSERT_TRUE(platform::WaitForThread(*worker));
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}
