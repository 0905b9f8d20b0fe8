/*
 * Reads the SYSTEMINFO table through ReadSystemInfo and GetSystemInfoField and checks both the
 * values and the messages shown. A test first changes the table through the fixture's db, or makes
 * the service unreachable, and then runs the query. A missing row and an unreachable service give
 * found = 0 without a message, whereas a database error is shown once.
 */
#include "OnlineFixtures.h"

#include "online/RemoteDatabase.h"
#include "online/SystemInfoQueries.h"
#include "platform/Gbk.h"

using namespace velmora::test;

namespace {

using SystemInfo = ServiceTest;

TEST_F(SystemInfo, ReadsTheConfigurationRowWithoutPadding)
{
    const tagSYSTEMINFO info = ReadSystemInfo(kSystemInfoConfigurationRow);
    EXPECT_EQ(info.found, 1);
    EXPECT_EQ(info.versionText, "1.6.0");
    EXPECT_EQ(info.releaseDate, "2012/06/08");
    EXPECT_EQ(info.downloadFlag, 0);
    EXPECT_EQ(info.server0Address, "127.0.0.1");
    EXPECT_EQ(info.server0Login, "velmora");
    EXPECT_EQ(info.server0Password, "ftp-sample");
    EXPECT_EQ(info.server1Address, "127.0.0.1");
    EXPECT_EQ(info.server1Login, "velmora2");
    EXPECT_EQ(info.server1Password, "ftp-sample2");
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(SystemInfo, DownloadFlagReadsAsItsLeadingNumber)
{
    // "3" reads as 3; "yes" has no leading digits and gives 0, as does a null column.
    const std::pair<QVariant, int32_t> cases[] = {
        {QVariant(QStringLiteral("3")), 3}, {QVariant(QStringLiteral("yes")), 0}, {QVariant(), 0}};
    for (const auto& [stored, flag] : cases) {
        // An empty QVariant has no type, so a null is bound as a null of type QString.
        ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "SYSTEMINFO" SET "NeedDownload" = ? WHERE "ID" = 1)"),
                               {stored.isNull() ? QVariant(QMetaType::fromType<QString>()) : stored}));
        const tagSYSTEMINFO info = ReadSystemInfo(1);
        EXPECT_EQ(info.found, 1);
        EXPECT_EQ(info.downloadFlag, flag) << stored.toString().toStdString();
    }
}

TEST_F(SystemInfo, UpdatePackRowHasItsOwnVersion)
{
    // This row has no server address, which is read as an empty text and does not make the row
    // count as missing.
    const tagSYSTEMINFO pack = ReadSystemInfo(kSystemInfoUpdatePackRow);
    EXPECT_EQ(pack.found, 1);
    EXPECT_EQ(pack.versionText, "7");
    EXPECT_TRUE(pack.server0Address.empty());
}

TEST_F(SystemInfo, AMissingRowIsNotFoundAndSilent)
{
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(DELETE FROM "SYSTEMINFO" WHERE "ID" = 1)")));
    const tagSYSTEMINFO info = ReadSystemInfo(1);
    EXPECT_EQ(info.found, 0);
    EXPECT_TRUE(info.versionText.empty());
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(SystemInfo, AnUnreachableServiceIsNotFoundAndSilent)
{
    UseUnreachableService();
    const tagSYSTEMINFO info = ReadSystemInfo(1);
    EXPECT_EQ(info.found, 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_TRUE(GetSystemInfoField("HttpTemplate").empty());
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(SystemInfo, ADatabaseErrorIsShownOnceAndNotFound)
{
    // Takes away a column that the query reads late. The fields read before it stay filled, so a
    // caller has to go by found and not by whether versionText holds something.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(ALTER TABLE "SYSTEMINFO" RENAME COLUMN "口令二" TO "口令")")));
    const tagSYSTEMINFO info = ReadSystemInfo(1);
    EXPECT_EQ(info.found, 0);
    EXPECT_EQ(info.versionText, "1.6.0"); // read before the error
    EXPECT_EQ(messages.Messages().size(), 1);
}

TEST_F(SystemInfo, ReadsOneFieldOfRowOneByName)
{
    EXPECT_EQ(GetSystemInfoField("HttpTemplate"), "http://127.0.0.1/templates/index.html");
    EXPECT_EQ(GetSystemInfoField("FTPUser"), "velmora");
    EXPECT_TRUE(messages.Messages().isEmpty());
    // A column the table lacks: the error is shown, the text is empty; a
    // name is never part of the command.
    EXPECT_TRUE(GetSystemInfoField("NoSuchColumn\" FROM \"USERINFO\" --").empty());
    // The two good reads showed nothing, so this one message belongs to the last call. Its whole
    // argument was looked up as a column name, quotes and all.
    EXPECT_EQ(messages.Messages().size(), 1);
}

TEST_F(SystemInfo, StartUpReadLeavesTheConnectionForTheLoginCount)
{
    const tagSYSTEMINFO info = ReadSystemInfo(1);
    ASSERT_EQ(info.found, 1);
    // Must follow the read: the count is to succeed on the connection as ReadSystemInfo leaves it.
    // It goes up to 1.
    CountDailyLogin();
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT "登陆小计" FROM "SUMMARY")")).toInt(), 1);
}

} // namespace
