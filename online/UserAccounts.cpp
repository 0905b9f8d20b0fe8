#include "online/UserAccounts.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"
#include "online/SqlConnection.h"
#include "platform/Gbk.h"

#include <QRandomGenerator>

using database_client::Errors;
using U = tagUSERINFO;

namespace {

QString trimmedText(const std::string& gbk)
{
    return database_text::TrimTrailing(platform::FromGbk(gbk));
}

// The personal columns: read, written at registration and by a
// modification.
constexpr std::pair<const char*, U::Field> kPersonalColumns[] = {
    {"UserEmail", U::Email},         {"FullName", U::FullName}, {"Address", U::Address},   {"HomePhone", U::HomePhone},
    {"OfficePhone", U::OfficePhone}, {"Mobile", U::Mobile},     {"Province", U::Province}, {"City", U::City},
    {"Profession", U::Profession},   {"Zipcode", U::Zipcode}};

QString activatedText()
{
    return QStringLiteral("已激活");
}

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
        // Named columns: the password is never asked for.
        QStringList columns{QStringLiteral("Status"), QStringLiteral("ActiveCode"), QStringLiteral("UserType")};
        for (const auto& [column, field] : kPersonalColumns)
            columns << QString::fromUtf8(column);
        row.Run(QStringLiteral(R"(SELECT "%1" FROM "USERINFO" WHERE "UserID" = ?)")
                    .arg(columns.join(QStringLiteral("\", \""))),
                {platform::FromGbk(accountId)});
        if (!row.Next())
            return;
        for (const auto& [column, field] : kPersonalColumns)
            row.ReadText(column, record[field]);
        row.ReadText("Status", record[U::AccountStatus]);
        row.ReadInt("ActiveCode", record.activationCode);
        row.ReadText("UserType", record[U::UserType]);
        record.found = 1;
    });
    return answer;
}

RegisterResult RegisterUserInfo(const tagUSERINFO& record)
{
    if (record[U::AccountId].empty())
        return RegisterResult::Failed;
    RegisterResult result = RegisterResult::Failed;
    // A failure is shown; the result stays Failed.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        // The column names are the fixed names of the table; values are bound.
        QStringList columns{QStringLiteral("UserID"), QStringLiteral("Password"), QStringLiteral("Status"),
                            QStringLiteral("ActiveCode")};
        QVariantList values{platform::FromGbk(record[U::AccountId]), platform::FromGbk(record[U::Password]),
                            platform::FromGbk(record[U::AccountStatus]), QString::number(record.activationCode)};
        for (const auto& [column, field] : kPersonalColumns) {
            columns << QString::fromUtf8(column);
            values << platform::FromGbk(record[field]);
        }
        DatabaseQuery insert(connection);
        try {
            insert.Run(QStringLiteral(R"(INSERT INTO "USERINFO" ("%1") VALUES (%2))")
                           .arg(columns.join(QStringLiteral("\", \"")), database_client::Placeholders(columns.size())),
                       values);
        } catch (const DatabaseFailure& failure) {
            if (!failure.IsDuplicateKey())
                throw;
            result = RegisterResult::Exists;
            return;
        }
        result = RegisterResult::Registered;
    });
    return result;
}

int ModifyUserInfo(const tagUSERINFO& record)
{
    if (record[U::AccountId].empty())
        return 0;
    int written = 0;
    // A failure is shown; nothing counts as written.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        QStringList columns;
        QVariantList values;
        for (const auto& [column, field] : kPersonalColumns) {
            columns << QString::fromUtf8(column);
            values << platform::FromGbk(record[field]);
        }
        values << platform::FromGbk(record[U::AccountId]);
        DatabaseQuery update(connection);
        update.Run(QStringLiteral(R"(UPDATE "USERINFO" SET "%1" = ? WHERE "UserID" = ?)")
                       .arg(columns.join(QStringLiteral("\" = ?, \""))),
                   values);
        written = update.RowsAffected() > 0 ? 1 : 0;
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
    // A failure is shown; the result stays 0.
    (void)database_client::WithConnected(Errors::Shown, [&](SqlConnection& connection) {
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

int ChangeUserPassword(const std::string& accountId, const std::string& oldPassword, const std::string& newPassword)
{
    const QString id = trimmedText(accountId);
    if (!ConnectDatabase(1))
        return 0;
    if (id.isEmpty())
        return 1;
    int result = 0;
    // A failure is shown; the result stays 0.
    (void)database_client::WithConnected(Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery change(connection);
        change.Run(QStringLiteral(R"(UPDATE "USERINFO" SET "Password" = ? )"
                                  R"(WHERE "UserID" = ? AND RTRIM(COALESCE("Password", '')) %1 = ?)")
                       .arg(connection.ExactCollation()),
                   {platform::FromGbk(newPassword), id, trimmedText(oldPassword)});
        result = change.RowsAffected() > 0 ? 2 : 1;
    });
    return result;
}

int ActivateUser(const std::string& accountId, int32_t code)
{
    const QString id = platform::FromGbk(accountId);
    if (!ConnectDatabase(1))
        return 0;
    // Neither an empty account nor the code 0 can name an account to activate.
    if (id.isEmpty() || code <= 0)
        return 1;
    int result = 0;
    // A failure is shown; the result stays 0.
    (void)database_client::WithConnected(Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery activate(connection);
        activate.Run(QStringLiteral(R"(UPDATE "USERINFO" SET "Status" = ? )"
                                    R"(WHERE "UserID" = ? AND RTRIM(LTRIM("ActiveCode")) = ?)"),
                     {activatedText(), id, QString::number(code)});
        result = activate.RowsAffected() > 0 ? 2 : 1;
    });
    return result;
}

int SetActivationCode(const std::string& accountId, int32_t code)
{
    if (accountId.empty() || code <= 0)
        return 0;
    int result = 0;
    // A failure is shown; the result stays 0.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery set(connection);
        set.Run(QStringLiteral(R"(UPDATE "USERINFO" SET "ActiveCode" = ? )"
                               R"(WHERE "UserID" = ? AND ("Status" IS NULL OR "Status" <> ?))"),
                {QString::number(code), platform::FromGbk(accountId), activatedText()});
        result = set.RowsAffected() > 0 ? 1 : 0;
    });
    return result;
}

int32_t NewActivationCode()
{
    return int32_t(QRandomGenerator::system()->bounded(100000, 1000000));
}
