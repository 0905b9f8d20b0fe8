#include "OnlineFixtures.h"

#include "online/AgentQueries.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"

using namespace velmora::test;
using platform::Gbk;
using U = tagUSERINFO;

namespace {

using Accounts = ServiceTest;

TEST_F(Accounts, ReadsAnAccountWithoutPadding)
{
    const tagUSERINFO user = ReadUserInfo("zhang@example.com");
    EXPECT_EQ(user.found, 1);
    EXPECT_EQ(user[U::AccountId], "zhang@example.com");
    EXPECT_EQ(user[U::Password], "Secret7"); // a CHAR(20) column
    EXPECT_EQ(user[U::FullName], Gbk("张明"));
    EXPECT_EQ(user[U::Address], Gbk("北京市海淀区中关村大街1号"));
    EXPECT_EQ(user[U::Zipcode], "100080");
    EXPECT_EQ(user[U::AccountStatus], Gbk("已激活"));
    EXPECT_EQ(user.activationCode, 483920);
    EXPECT_EQ(user[U::UserType], "0");
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Accounts, AnUnknownIdKeepsTheIdAndNothingElse)
{
    const tagUSERINFO user = ReadUserInfo("nobody@example.com");
    tagUSERINFO expected = InitUserRecord();
    expected[U::AccountId] = "nobody@example.com";
    EXPECT_EQ(user, expected);
}

TEST_F(Accounts, ActivationCodeNullKeepsZeroAndTextReadsAsZero)
{
    EXPECT_EQ(ReadUserInfo("li@example.com").activationCode, 0); // "abc"
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "USERINFO" SET "ActiveCode" = NULL)")));
    const tagUSERINFO user = ReadUserInfo("zhang@example.com");
    EXPECT_EQ(user.found, 1);
    EXPECT_EQ(user.activationCode, 0);
}

TEST_F(Accounts, WriteRegistersAndModifiesEveryColumnButTheUserType)
{
    tagUSERINFO user = InitUserRecord();
    user[U::AccountId] = "new@example.com";
    user[U::Password] = "Pw'); DROP --";
    user[U::FullName] = Gbk("赵六");
    user[U::Email] = "new@example.com";
    user[U::AccountStatus] = Gbk("未激活");
    user[U::UserType] = "9";
    user.activationCode = 123456;
    ASSERT_EQ(WriteUserInfo(user), 1) << messages.Messages().join(QLatin1Char('|')).toStdString();
    tagUSERINFO read = ReadUserInfo("new@example.com");
    EXPECT_EQ(read.found, 1);
    EXPECT_EQ(read[U::Password], user[U::Password]);
    EXPECT_EQ(read[U::FullName], Gbk("赵六"));
    EXPECT_EQ(read[U::AccountStatus], Gbk("未激活"));
    EXPECT_EQ(read.activationCode, 123456);
    EXPECT_EQ(read[U::UserType], "0"); // the service's default, never written

    read[U::Password] = "Changed1";
    read[U::Address] = Gbk("广州");
    read[U::AccountStatus] = Gbk("已激活");
    ASSERT_EQ(WriteUserInfo(read), 1);
    const tagUSERINFO again = ReadUserInfo("new@example.com");
    EXPECT_EQ(again[U::Password], "Changed1");
    EXPECT_EQ(again[U::Address], Gbk("广州"));
    EXPECT_EQ(again[U::AccountStatus], Gbk("已激活"));
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "USERINFO")")).toInt(), 3);
}

TEST_F(Accounts, WriteWithoutAnIdTouchesNothing)
{
    UseUnreachableService();
    EXPECT_EQ(WriteUserInfo(InitUserRecord()), 0);
    EXPECT_TRUE(messages.Messages().isEmpty()); // not even a connection was tried
}

TEST_F(Accounts, PasswordCheckIsMadeByTheServer)
{
    struct Case {
        const char* id;
        const char* password;
        int result;
    };
    const Case cases[] = {
        {"zhang@example.com", "Secret7", 2},   {"zhang@example.com", "Secret7   ", 2},
        {"zhang@example.com   ", "Secret7", 2}, {"zhang@example.com", "secret7", 1},
        {"zhang@example.com", "Secret", 1},    {"zhang@example.com", "' OR '1'='1", 1},
        {"nobody@example.com", "Secret7", 0},  {"", "anything", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUserPassword(c.id, c.password), c.result) << c.id << " / " << c.password;
    EXPECT_TRUE(messages.Messages().isEmpty());
    // A NULL password counts as empty.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "USERINFO" SET "Password" = NULL WHERE "UserID" = 'li@example.com')")));
    EXPECT_EQ(CheckUserPassword("li@example.com", ""), 2);
    EXPECT_EQ(CheckUserPassword("li@example.com", "pass"), 1);
}

TEST_F(Accounts, AnUnreachableServiceIsToldAndGivesDefaults)
{
    UseUnreachableService();
    EXPECT_EQ(CheckUserPassword("", "x"), 0);
    EXPECT_EQ(CheckUserPassword("zhang@example.com", "Secret7"), 0);
    EXPECT_EQ(ReadUserInfo("zhang@example.com").found, 0);
    EXPECT_EQ(WriteUserInfo(ReadUserInfo("zhang@example.com")), 0);
    EXPECT_EQ(messages.Messages().size(), 5); // one for each connection tried
    for (const QString& message : messages.Messages())
        EXPECT_FALSE(message.contains(QStringLiteral("wrong"))) << message.toStdString();
}

// Only an account the service answered for is "not found"; a service that
// failed says so.
TEST_F(Accounts, AskingTellsAnUnknownAccountFromAServiceThatDidNotAnswer)
{
    struct Case {
        const char* name;
        std::string account;
        bool answered;
        bool found;
    };
    const Case cases[] = {
        {"known", "zhang@example.com", true, true},
        {"unknown", "nobody@example.com", true, false},
        {"empty id", "", true, false},
        {"database error", "zhang@example.com", false, false},
        {"unreachable", "zhang@example.com", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == std::string("database error")) {
            ASSERT_TRUE(db.Execute(QStringLiteral(R"(ALTER TABLE "USERINFO" DROP COLUMN "Zipcode")")));
        }
        if (c.name == std::string("unreachable"))
            UseUnreachableService();
        messages.Clear();
        const UserInfoAnswer answer = AskUserInfo(c.account);
        EXPECT_EQ(answer.answered, c.answered);
        EXPECT_EQ(answer.record.found, c.found ? 1 : 0);
        EXPECT_EQ(answer.record, ReadUserInfo(c.account)) << "the same read";
        EXPECT_EQ(messages.Messages().isEmpty(), c.answered) << "a failure is told";
    }
}

TEST_F(Accounts, ADatabaseErrorIsShownAndNotFound)
{
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(ALTER TABLE "USERINFO" DROP COLUMN "Zipcode")")));
    const tagUSERINFO user = ReadUserInfo("zhang@example.com");
    EXPECT_EQ(user.found, 0);
    EXPECT_EQ(user[U::FullName], Gbk("张明")); // read before the error
    EXPECT_EQ(messages.Messages().size(), 1);
}

using Agents = ServiceTest;

TEST_F(Agents, ReadsAnAgentKeepingTheRegistrationDateAsSent)
{
    const tagAGENTINFO agent = ReadAgentInfo("agent01  ");
    EXPECT_EQ(agent.found, 1);
    EXPECT_EQ(agent.strings[0], "agent01  ");
    EXPECT_EQ(agent.strings[1], "K9x2");
    EXPECT_EQ(agent.strings[2], Gbk("王芳"));
    EXPECT_EQ(agent.strings[7], Gbk("工商银行"));
    EXPECT_EQ(agent.strings[9], "2010/05/03  "); // CHAR(12), padding kept
    EXPECT_EQ(agent.strings[10], "2010/05/04");
    EXPECT_EQ(agent.strings[11], "");
    EXPECT_EQ(agent.strings[12], Gbk("正常"));

    const tagAGENTINFO none = ReadAgentInfo("agent99");
    EXPECT_EQ(none.found, 0);
    EXPECT_EQ(none.strings[0], "agent99");
}

TEST_F(Agents, CodeCheckIsExactButForTrailingBlanks)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"agent01", "K9x2", 1}, {"agent01 ", "K9x2  ", 1}, {"agent01", "k9x2", 0},
        {"agent01", "K9x", 0},  {"agent99", "K9x2", 0},    {"", "K9x2", 0},
        {"agent01", "' OR ''='", 0}};
    for (const auto& [id, code, result] : cases)
        EXPECT_EQ(CheckAgentCode(id, code), result) << id << " / " << code;
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Agents, ListsComeInTheServersOrderWithoutNulls)
{
    std::vector<std::string> list{"stale"};
    ListProfessions(list);
    EXPECT_EQ(list, (std::vector<std::string>{Gbk("教师"), Gbk("学生"), Gbk("摄影师")}));
    ListProvinces(list);
    EXPECT_EQ(list, (std::vector<std::string>{Gbk("北京"), Gbk("上海"), Gbk("广东")}));
    ListCities(Gbk("广东"), list);
    EXPECT_EQ(list, (std::vector<std::string>{Gbk("广州"), Gbk("深圳")}));
    ListCities(Gbk("上海"), list);
    EXPECT_TRUE(list.empty());

    UseUnreachableService();
    list = {"stale"};
    ListProvinces(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(messages.Messages().size(), 1);
}

} // namespace
