/*
 * Reads one row of a service table by ID, either whole into a record or just one column of the
 * configuration row. Both readers run the same select inside WithDatabase and fill a local result
 * that keeps its defaults when no row comes, so the caller gets the same answer for a missing row
 * as for an unreachable service.
 */
#include "online/SystemInfoQueries.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"
#include "platform/Gbk.h"

#include <QSqlRecord>

using database_client::Errors;

namespace {

// All columns are selected so that a caller's column name need not enter the command text.
const QString kSelectRow = QStringLiteral(R"(SELECT * FROM "SYSTEMINFO" WHERE "ID" = ?)");

} // namespace

tagSYSTEMINFO ReadSystemInfo(int id)
{
    tagSYSTEMINFO info;
    // A query failure is shown; the record stays empty.
    (void)database_client::WithDatabase(Errors::Silent, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery row(connection);
        row.Run(kSelectRow, {id});
        if (!row.Next())
            return;
        row.ReadText("VersionID", info.versionText);
        row.ReadText("PressDate", info.releaseDate);
        row.ReadInt("NeedDownload", info.downloadFlag);
        row.ReadText("FTPAddress", info.server0Address);
        row.ReadText("FTPUser", info.server0Login);
        row.ReadText("FTPPassword", info.server0Password);
        row.ReadText("服务器二", info.server1Address);
        row.ReadText("用户二", info.server1Login);
        row.ReadText("口令二", info.server1Password);
        // Reached only once a row was there, so 0 covers every other outcome.
        info.found = 1;
    });
    return info;
}

std::string GetSystemInfoField(const std::string& columnName)
{
    std::string value;
    // Kept in a local because the lambda hands ReadText a pointer into its bytes.
    const QByteArray column = platform::FromGbk(columnName).toUtf8();
    // A query failure is shown; the value stays empty.
    (void)database_client::WithDatabase(Errors::Silent, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery row(connection);
        row.Run(kSelectRow, {kSystemInfoConfigurationRow});
        if (row.Next())
            row.ReadText(column.constData(), value);
    });
    return value;
}
