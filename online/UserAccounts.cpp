#include "online/UserAccounts.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"
#include "online/SqlConnection.h"
#include "platform/Gbk.h"

using database_client::Errors;
using U = tagUSERINFO;

namespace {

QString trimmedText(const std::string& gbk)
{
    return database_text::TrimTrailing(platform::FromGbk(gbk));
}

// The text columns an account write puts, and a read takes (with the user type).
constexpr std::pair<const char*, U::Field> kAccountColumns[] = {
    {"UserEmail", U::Email},       {"FullName", U::FullName}, {"Address", U::Address},
    {"HomePhone", U::HomePhone},   {"OfficePhone", U::OfficePhone}, {"Mobile", U::Mobile},
    {"Password", U::Password},     {"Province", U::Province}, {"City", U::City},
    {"Profession", U::Profession}, {"Zipcode", U::Zipcode},   {"Status", U::AccountStatus}};

} // namespace

tagUSERINFO InitUserRecord()
{
    tagUSERINFO record;
    record[U::UserType].assign(1, '0');
    return record;
}

tagUSERINFO ReadUserInfo(const std::string& accountId)
{
    return AskUserInfo(accountId).record;
}

UserInfoAnswer AskUserInfo(const std::string& accountId)
{
    UserInfoAnswer answer;
    tagUSERINFO& record = answer.record;
    record = InitUserRecord();
    record[U::AccountId] = accountId;
    // The connection comes first, so an unreachable service is told even
    // for an empty id.
    if (!ConnectDatabase(1))
        return answer;
    if (accountId.empty()) {
        answer.answered = true;
        return answer;
    }
    answer.answered = database_client::WithConnected(Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery row(connection);
        row.Run(QStringLiteral(R"(SELECT * FROM "USERINFO" WHERE "UserID" = ?)"), {platform::FromGbk(accountId)});
        if (!row.Next())
            return;
        for (const auto& [column, field] : kAccountColumns)
            row.ReadText(column, record[field]);
        row.ReadInt("ActiveCode", record.activationCode);
        row.ReadText("UserType", record[U::UserType]);
        record.found = 1;
    });
    return answer;
}

int WriteUserInfo(const tagUSERINFO& record)
{
    if (record[U::AccountId].empty())
        return 0;
    int written = 0;
    database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        const QString id = platform::FromGbk(record[U::AccountId]);
        DatabaseQuery find(connection);
        find.Run(QStringLiteral(R"(SELECT "UserID" FROM "USERINFO" WHERE "UserID" = ?)"), {id});
        const bool exists = find.Next();
        // The column names are the fixed names of the table above; values are bound.
        QStringList columns;
        QVariantList values;
        for (const auto& [column, field] : kAccountColumns) {
            columns << QString::fromUtf8(column);
            values << platform::FromGbk(record[field]);
        }
        columns << QStringLiteral("ActiveCode");
        values << QString::number(record.activationCode) << id;
        DatabaseQuery write(connection);
        if (exists) {
            write.Run(QStringLiteral(R"(UPDATE "USERINFO" SET "%1" = ? WHERE "UserID" = ?)")
                          .arg(columns.join(QStringLiteral("\" = ?, \""))),
                      values);
        } else {
            columns << QStringLiteral("UserID");
            write.Run(QStringLiteral(R"(INSERT INTO "USERINFO" ("%1") VALUES (%2))")
                          .arg(columns.join(QStringLiteral("\", \"")), database_client::Placeholders(columns.size())),
                      values);
        }
        written = 1;
    });
    return written;
}

int CheckUserPassword(const std::string& accountId, const std::string& password)
{
    const QString id = trimmedText(accountId);
    const QString typed = trimmedText(password);
    if (!ConnectDatabase(1))
        return 0;
    if (id.isEmpty())
        return 1;
    int result = 0;
    database_client::WithConnected(Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery check(connection);
        check.Run(QStringLiteral(R"(SELECT CASE WHEN RTRIM(COALESCE("Password", '')) %1 = ? THEN 2 ELSE 1 END )"
                                 R"(AS "Matches" FROM "USERINFO" WHERE "UserID" = ?)")
                      .arg(connection.ExactCollation()),
                  {typed, id});
        if (check.Next())
            result = database_text::ParseInt(database_text::ValueText(check.Value("Matches")));
    });
    return result;
}
