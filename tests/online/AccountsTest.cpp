/*
 * Runs the account and agent calls against a test database and checks what they return, what they
 * leave in the tables and what they report. A test prepares rows through db, calls the online
 * functions, then reads the result back through a second call or plain SQL. The db and messages
 * objects come from the ServiceTest fixture, which both suite names stand for. Result codes are
 * tested together with the message list, because an ordinary refusal is silent while a failed
 * connection or query leaves a message. Once UseUnreachableService() is called, later calls in
 * that test fail to connect, so it comes after any step that needs the service.
 */
#include "OnlineFixtures.h"

#include "online/AgentQueries.h"
#include "online/UserAccounts.h"
#include "platform/Gbk.h"

#include <set>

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
    EXPECT_EQ(user[U::Password], "") << "the stored password never comes to the program";
    // Expected Chinese text goes through Gbk() to match the strings of a record. Values read
    // straight from db are QStrings and are compared with QStringLiteral instead, as in the
    // activation test.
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
    // The expected record starts from InitUserRecord() and the two are compared whole, so a field
    // filled in by mistake for an unknown id fails the test, not just a wrong found flag.
    tagUSERINFO expected = InitUserRecord();
    expected[U::AccountId] = "nobody@example.com";
    EXPECT_EQ(user, expected);
}

TEST_F(Accounts, ActivationCodeNullKeepsZeroAndTextReadsAsZero)
{
    EXPECT_EQ(ReadUserInfo("li@example.com").activationCode, 0); // "abc"
    // No WHERE clause: both accounts lose their code. The account read next held 483920 before, so
    // a 0 now can only come from the NULL, and found must still be 1.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "USERINFO" SET "ActiveCode" = NULL)")));
    const tagUSERINFO user = ReadUserInfo("zhang@example.com");
    EXPECT_EQ(user.found, 1);
    EXPECT_EQ(user.activationCode, 0);
}

// Builds the record that the registration and unreachable-service tests send. Fields not set here
// keep the values of InitUserRecord().
tagUSERINFO newAccount()
{
    tagUSERINFO user = InitUserRecord();
    user[U::AccountId] = "new@example.com";
    // The quote, bracket and semicolon have to travel as plain data. The registration test proves
    // it by logging in with exactly this text afterwards.
    user[U::Password] = "Pw'); DROP --";
    user[U::FullName] = Gbk("赵六");
    user[U::Email] = "new@example.com";
    user[U::AccountStatus] = Gbk("未激活");
    // Deliberately not the default: "9" goes in and "0" is read back, which shows that
    // registration does not write this column.
    user[U::UserType] = "9";
    user.activationCode = 123456;
    return user;
}

TEST_F(Accounts, RegistrationInsertsOnceAndNeverReplacesAnAccount)
{
    const tagUSERINFO user = newAccount();
    ASSERT_EQ(RegisterUserInfo(user), RegisterResult::Registered) << messages.Messages().join('|').toStdString();
    const tagUSERINFO read = ReadUserInfo("new@example.com");
    EXPECT_EQ(read.found, 1);
    EXPECT_EQ(read[U::FullName], Gbk("赵六"));
    EXPECT_EQ(read[U::AccountStatus], Gbk("未激活"));
    EXPECT_EQ(read.activationCode, 123456);
    EXPECT_EQ(read[U::UserType], "0"); // the service's default, never written
    EXPECT_EQ(CheckUserPassword("new@example.com", "Pw'); DROP --"), 2);

    // An existing id, whose existence check was missed: nothing changes.
    tagUSERINFO other = user;
    other[U::AccountId] = "zhang@example.com";
    other[U::Password] = "Taken1";
    other[U::Email] = "thief@example.com";
    // The whole table is kept, in a fixed row order, so the comparison after both refused calls
    // catches a change to any column of any account, not only to the one whose id was reused.
    const auto before = db.Query(QStringLiteral(R"(SELECT * FROM "USERINFO" ORDER BY "UserID")"));
    EXPECT_EQ(RegisterUserInfo(other), RegisterResult::Exists);
    EXPECT_EQ(RegisterUserInfo(user), RegisterResult::Exists);
    EXPECT_EQ(db.Query(QStringLiteral(R"(SELECT * FROM "USERINFO" ORDER BY "UserID")")), before);
    EXPECT_EQ(messages.Messages(), QStringList{}) << "a taken id is the caller's message";
}

TEST_F(Accounts, ModificationWritesThePersonalColumnsOnly)
{
    // Five fields are changed in the record, but only the address and the e-mail may reach the
    // table. Password, status and activation code have their own calls, so a caller can pass a
    // full record here without altering them.
    tagUSERINFO user = ReadUserInfo("zhang@example.com");
    user[U::Password] = "Changed1";
    user[U::Address] = Gbk("广州");
    user[U::Email] = "new-zhang@example.com";
    user[U::AccountStatus] = Gbk("未激活");
    user.activationCode = 7;
    ASSERT_EQ(ModifyUserInfo(user), 1);
    const tagUSERINFO again = ReadUserInfo("zhang@example.com");
    EXPECT_EQ(again[U::Address], Gbk("广州"));
    EXPECT_EQ(again[U::Email], "new-zhang@example.com");
    EXPECT_EQ(again[U::AccountStatus], Gbk("已激活"));
    EXPECT_EQ(again.activationCode, 483920);
    EXPECT_EQ(CheckUserPassword("zhang@example.com", "Secret7"), 2) << "the password stays";
    tagUSERINFO nobody = user;
    // The return value is the number of rows changed: 1 for the known id above, 0 here. The count
    // of 2 below shows that an update of an unknown id does not turn into an insert.
    nobody[U::AccountId] = "nobody@example.com";
    EXPECT_EQ(ModifyUserInfo(nobody), 0) << "no row is made";
    EXPECT_EQ(db.Value(QStringLiteral(R"(SELECT COUNT(*) FROM "USERINFO")")).toInt(), 2);
}

TEST_F(Accounts, PasswordChangeMatchesTheOldPasswordOnTheServer)
{
    struct Case {
        const char* old;
        const char* fresh;
        int result;
        const char* passwordAfter;
    };
    // The cases run in order on one account, and each starts with the password the case before it
    // left. The first three are refused with 1, so "Secret7" stays; the fourth matches despite its
    // two trailing blanks and sets "New pass", which the fifth then needs as its old password.
    // Reordering the rows breaks the chain.
    const Case cases[] = {
        {"secret7", "Hack1", 1, "Secret7"},   {"Secret", "Hack1", 1, "Secret7"},
        {"' OR ''='", "Hack1", 1, "Secret7"}, {"Secret7  ", "New pass", 2, "New pass"},
        {"New pass", "Third", 2, "Third"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChangeUserPassword("zhang@example.com", c.old, c.fresh), c.result) << c.old;
        EXPECT_EQ(CheckUserPassword("zhang@example.com", c.passwordAfter), 2) << c.old;
    }
    EXPECT_EQ(ChangeUserPassword("nobody@example.com", "x", "y"), 1);
    EXPECT_EQ(CheckUserPassword("li@example.com", "pass"), 2) << "other accounts keep theirs";
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Accounts, ActivationMatchesTheAccountsOwnCode)
{
    ASSERT_TRUE(db.Execute(
        QStringLiteral(R"(UPDATE "USERINFO" SET "ActiveCode" = '555123' WHERE "UserID" = 'li@example.com')")));
    // Both accounts are set back to not activated, since the first one starts out activated.
    // Without this the later check that it was left alone would prove nothing.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(UPDATE "USERINFO" SET "Status" = '未激活')")));
    const auto status = [&](const char* id) {
        return db
            .Value(QStringLiteral(R"(SELECT "Status" FROM "USERINFO" WHERE "UserID" = ?)"), {QString::fromLatin1(id)})
            .toString();
    };
    // A refusal is 1 and an activation is 2. The codes tried are the other account's 483920, one
    // next to the right 555123, and 0; the status must not move until the exact code comes.
    EXPECT_EQ(ActivateUser("li@example.com", 483920), 1) << "another account's code";
    EXPECT_EQ(ActivateUser("li@example.com", 555124), 1);
    EXPECT_EQ(ActivateUser("li@example.com", 0), 1);
    EXPECT_EQ(status("li@example.com"), QStringLiteral("未激活"));
    EXPECT_EQ(ActivateUser("li@example.com", 555123), 2);
    EXPECT_EQ(status("li@example.com"), QStringLiteral("已激活"));
    EXPECT_EQ(status("zhang@example.com"), QStringLiteral("未激活"));

    // A stored 0 or NULL activates nobody.
    for (const char* stored : std::initializer_list<const char*>{"0", nullptr}) {
        // A null pointer becomes a null QVariant of string type, which is bound as SQL NULL. A
        // missing code reads as 0 in a record, so passing 0 must not count as a match for it, nor
        // for a stored "0".
        ASSERT_TRUE(
            db.Execute(QStringLiteral(R"(UPDATE "USERINFO" SET "ActiveCode" = ? WHERE "UserID" = 'zhang@example.com')"),
                       {stored ? QVariant(QString::fromLatin1(stored)) : QVariant(QMetaType(QMetaType::QString))}));
        EXPECT_EQ(ActivateUser("zhang@example.com", 0), 1);
        EXPECT_EQ(status("zhang@example.com"), QStringLiteral("未激活"));
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Accounts, ANewCodeIsSetOnlyOnAnAccountNotYetActivated)
{
    // The call returns 1 when the code was stored and 0 when nothing was changed. An activated
    // account and an unknown id both give 0, so the result does not tell them apart.
    EXPECT_EQ(SetActivationCode("li@example.com", 246810), 1);
    EXPECT_EQ(ReadUserInfo("li@example.com").activationCode, 246810);
    EXPECT_EQ(SetActivationCode("zhang@example.com", 246810), 0) << "already activated";
    EXPECT_EQ(ReadUserInfo("zhang@example.com").activationCode, 483920);
    EXPECT_EQ(SetActivationCode("nobody@example.com", 246810), 0);
}

TEST_F(Accounts, ActivationCodesAreSixDigitsFromTheSystemsRandomSource)
{
    std::set<int32_t> codes;
    // 200 draws from 900000 possible codes make 19900 pairs, so about 0.02 repeats are expected.
    // Asking for more than 190 different codes leaves ample room for chance and still catches a
    // generator stuck in a short cycle.
    for (int i = 0; i < 200; ++i) {
        const int32_t code = NewActivationCode();
        ASSERT_GE(code, 100000);
        ASSERT_LE(code, 999999);
        codes.insert(code);
    }
    EXPECT_GT(codes.size(), 190u) << "not a seeded sequence that repeats";
}

TEST_F(Accounts, WritesWithoutAnIdTouchNothing)
{
    // With the service out of reach any attempt to connect would leave a message. The empty list
    // at the end therefore proves that the missing id is noticed before a connection is opened.
    UseUnreachableService();
    EXPECT_EQ(RegisterUserInfo(InitUserRecord()), RegisterResult::Failed);
    EXPECT_EQ(ModifyUserInfo(InitUserRecord()), 0);
    EXPECT_EQ(SetActivationCode("", 123456), 0);
    EXPECT_TRUE(messages.Messages().isEmpty()); // not even a connection was tried
}

TEST_F(Accounts, PasswordCheckIsMadeByTheServer)
{
    struct Case {
        const char* id;
        const char* password;
        int result;
    };
    // Results are 2 for a match, 1 for a wrong password and 0 for an unknown account. Trailing
    // blanks are ignored in both id and password, while case and length count. An empty id gives
    // 1, not 0.
    const Case cases[] = {
        {"zhang@example.com", "Secret7", 2},    {"zhang@example.com", "Secret7   ", 2},
        {"zhang@example.com   ", "Secret7", 2}, {"zhang@example.com", "secret7", 1},
        {"zhang@example.com", "Secret", 1},     {"zhang@example.com", "' OR '1'='1", 1},
        {"nobody@example.com", "Secret7", 0},   {"", "anything", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUserPassword(c.id, c.password), c.result) << c.id << " / " << c.password;
    EXPECT_TRUE(messages.Messages().isEmpty());
    // A NULL password counts as empty.
    ASSERT_TRUE(
        db.Execute(QStringLiteral(R"(UPDATE "USERINFO" SET "Password" = NULL WHERE "UserID" = 'li@example.com')")));
    // After the update the empty password matches, and the former password "pass" no longer does.
    EXPECT_EQ(CheckUserPassword("li@example.com", ""), 2);
    EXPECT_EQ(CheckUserPassword("li@example.com", "pass"), 1);
}

TEST_F(Accounts, AnUnreachableServiceIsToldAndGivesDefaults)
{
    UseUnreachableService();
    // An empty id is still sent to the service here, unlike in the write calls, so it adds a
    // message. The 0 returned is also the result for an unknown account, so callers need the
    // message to tell the two apart.
    EXPECT_EQ(CheckUserPassword("", "x"), 0);
    EXPECT_EQ(CheckUserPassword("zhang@example.com", "Secret7"), 0);
    EXPECT_EQ(ReadUserInfo("zhang@example.com").found, 0);
    // This line connects twice: the read fails but keeps the id in its record, so the modification
    // has an id and tries as well. That makes eight messages from seven lines.
    EXPECT_EQ(ModifyUserInfo(ReadUserInfo("zhang@example.com")), 0);
    EXPECT_EQ(RegisterUserInfo(newAccount()), RegisterResult::Failed);
    EXPECT_EQ(ChangeUserPassword("zhang@example.com", "Secret7", "x"), 0);
    EXPECT_EQ(ActivateUser("zhang@example.com", 483920), 0);
    EXPECT_EQ(messages.Messages().size(), 8); // one for each connection tried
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
    // The order matters. The dropped column and the unreachable service both last until the end of
    // the test, so the cases that need a working service come first.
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
        // Messages are cleared for each case so that a failure told earlier cannot satisfy the
        // check of a later one.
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
    // The connection and the row are still good; only the query fails, because it names a column
    // that is gone.
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(ALTER TABLE "USERINFO" DROP COLUMN "Zipcode")")));
    const tagUSERINFO user = ReadUserInfo("zhang@example.com");
    EXPECT_EQ(user.found, 0);
    EXPECT_EQ(user[U::FullName], ""); // the row's columns are asked by name: nothing was read
    EXPECT_EQ(messages.Messages().size(), 1);
}

using Agents = ServiceTest;

TEST_F(Agents, ReadsAnAgentKeepingTheRegistrationDateAsSent)
{
    // The id is passed with two trailing blanks: the row is still found, and the record's id reads
    // back with both blanks.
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
    // A match gives 1 and everything else 0, so an unknown agent and a wrong code look the same to
    // the caller, unlike with CheckUserPassword.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"agent01", "K9x2", 1}, {"agent01 ", "K9x2  ", 1}, {"agent01", "k9x2", 0},     {"agent01", "K9x", 0},
        {"agent99", "K9x2", 0}, {"", "K9x2", 0},           {"agent01", "' OR ''='", 0}};
    for (const auto& [id, code, result] : cases)
        EXPECT_EQ(CheckAgentCode(id, code), result) << id << " / " << code;
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(Agents, ListsComeInTheServersOrderWithoutNulls)
{
    // The list starts with an old entry and is then reused from call to call, so every call has to
    // replace the contents rather than append to them.
    std::vector<std::string> list{"stale"};
    EXPECT_TRUE(ListProfessions(list));
    EXPECT_EQ(list, (std::vector<std::string>{Gbk("教师"), Gbk("学生"), Gbk("摄影师")}));
    EXPECT_TRUE(ListProvinces(list));
    EXPECT_EQ(list, (std::vector<std::string>{Gbk("北京"), Gbk("上海"), Gbk("广东")}));
    EXPECT_TRUE(ListCities(Gbk("广东"), list));
    EXPECT_EQ(list, (std::vector<std::string>{Gbk("广州"), Gbk("深圳")}));
    // A province without cities is a success with an empty list. The unreachable service below
    // also leaves the list empty, so only the return value separates the two.
    EXPECT_TRUE(ListCities(Gbk("上海"), list));
    EXPECT_TRUE(list.empty());

    UseUnreachableService();
    list = {"stale"};
    EXPECT_FALSE(ListProvinces(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(messages.Messages().size(), 1);
}

} // namespace
