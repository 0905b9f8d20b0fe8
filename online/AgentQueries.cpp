/*
 * Queries the remote database for service agents and for the reference lists of the account forms.
 * The two agent functions call ConnectDatabase first and then run their query inside
 * WithConnected, while the three list functions share readList and WithDatabase. Values from the
 * caller are bound to the statements as parameters after conversion from GBK.
 */
#include "online/AgentQueries.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"
#include "online/SqlConnection.h"
#include "platform/Gbk.h"

using database_client::Errors;

namespace {

QString trimmedText(const std::string& gbk)
{
    return database_text::TrimTrailing(platform::FromGbk(gbk));
}

// The columns of strings 1 to 12, in the table's order.
constexpr const char* kAgentColumns[] = {"验证码", "真实姓名", "身份证号码", "工作单位", "固定电话", "手机",
                                         "银行卡", "卡号",     "注册日期",   "确认日期", "停止日期", "业务状态"};
// An index into strings, not into kAgentColumns: strings[9] is filled from kAgentColumns[8],
// because strings[0] holds the id.
constexpr int kRegistrationDate = 9;

// Collects one column of the result as text. The statement must return a column of that name; a
// row for which ReadText gives false is left out.
[[nodiscard]] bool readList(const QString& sql, const QVariantList& values, const char* column, std::vector<std::string>& list)
{
    list.clear();
    return database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery rows(connection);
        rows.Run(sql, values);
        std::string value;
        while (rows.Next())
            if (rows.ReadText(column, value))
                list.push_back(value);
    });
}

} // namespace

tagAGENTINFO ReadAgentInfo(const std::string& agentId)
{
    return AskAgentInfo(agentId).record;
}

AgentInfoAnswer AskAgentInfo(const std::string& agentId)
{
    AgentInfoAnswer answer;
    tagAGENTINFO& agent = answer.record;
    // Set before anything can fail, so the caller gets its id back even when the service cannot be
    // reached.
    agent.strings[0] = agentId;
    if (!ConnectDatabase(1))
        return answer;
    // No query is run for an empty id, but the connection was tried first, so answered still tells
    // whether the service was there.
    if (agentId.empty()) {
        answer.answered = true;
        return answer;
    }
    answer.answered = database_client::WithConnected(Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery row(connection);
        row.Run(QStringLiteral(R"(SELECT * FROM "AGENTINFO" WHERE "UserID" = ?)"), {trimmedText(agentId)});
        // No such agent: found is left as it was, and that alone tells the caller so.
        if (!row.Next())
            return;
        for (int i = 1; i < tagAGENTINFO::kStringCount; ++i) {
            // The registration date is taken as the server sends it.
            if (i == kRegistrationDate)
                row.ReadRawText(kAgentColumns[i - 1], agent.strings[i]);
            else
                row.ReadText(kAgentColumns[i - 1], agent.strings[i]);
        }
        agent.found = 1;
    });
    return answer;
}

int CheckAgentCode(const std::string& agentId, const std::string& code)
{
    if (!ConnectDatabase(1))
        return 0;
    const QString id = trimmedText(agentId);
    if (agentId.empty())
        return 0;
    int result = 0;
    // A failure is shown; the code counts as wrong.
    (void)database_client::WithConnected(Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery check(connection);
        // The collation is part of the SQL text and cannot be bound, so arg puts it in place of
        // %1; id and code are bound. The code is trimmed here as RTRIM does for the column on the
        // server.
        check.Run(QStringLiteral(R"(SELECT "UserID" FROM "AGENTINFO" WHERE "UserID" = ? )"
                                 R"(AND RTRIM(COALESCE("验证码", '')) %1 = ?)")
                      .arg(connection.ExactCollation()),
                  {id, trimmedText(code)});
        result = check.Next() ? 1 : 0;
    });
    return result;
}

bool ListProfessions(std::vector<std::string>& professions)
{
    return readList(QStringLiteral(R"(SELECT * FROM "PROFESSION")"), {}, "Profession", professions);
}

bool ListProvinces(std::vector<std::string>& provinces)
{
    return readList(QStringLiteral(R"(SELECT * FROM "PROVINCE")"), {}, "Province", provinces);
}

bool ListCities(const std::string& province, std::vector<std::string>& cities)
{
    return readList(QStringLiteral(R"(SELECT * FROM "PROVCITY" WHERE "Province" = ?)"), {platform::FromGbk(province)},
                    "City", cities);
}
