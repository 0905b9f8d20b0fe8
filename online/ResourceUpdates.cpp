/*
 * Reads the service's resource table, either whole, to list what needs updating, or row by row, to
 * complete records the caller already has. The listing compares each row with the lines of
 * "Resource.ini", while the completing functions look a row up by category and local folder. The
 * three share readDetails for the common columns and run inside WithDatabase, which opens the
 * connection and ends the work at the first database error.
 */
#include "online/ResourceUpdates.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"
#include "online/ResourceIni.h"
#include "platform/Gbk.h"

using database_client::Errors;

namespace {

constexpr int kHighestListedLevel = 4;

// The columns both readers take.
void readDetails(const DatabaseQuery& row, tagRESPARAM& record)
{
    // Strings 0, 2, 3, 7 and 10 are left alone. Completing a record therefore keeps its category
    // and local folder, by which it was looked up, and its missing file name.
    auto& s = record.strings;
    auto& n = record.numbers;
    row.ReadText("资源名称", s[1]);
    row.ReadText("文件名", s[6]);
    row.ReadText("更新日期", s[4]);
    row.ReadText("目录属性", s[5]);
    row.ReadText("存放目录", s[8]);
    row.ReadText("资源说明", s[9]);
    row.ReadInt("文件长度", n[0]);
    row.ReadInt("FTP地址", n[1]);
    row.ReadInt("资源级别", n[2]);
}

} // namespace

int ListResourceUpdates(std::vector<tagRESPARAM>& updates)
{
    // A background check: no list is no updates.
    (void)database_client::WithDatabase(Errors::Silent, Errors::Silent, [&](SqlConnection& connection) {
        // A missing list is made empty, as a single check makes it.
        resource_ini::EnsureFile();
        // Read once for all rows, so that the file is not opened again for each resource.
        const std::vector<std::string> recorded = resource_ini::ReadLines();
        DatabaseQuery rows(connection);
        rows.Run(QStringLiteral(R"(SELECT * FROM "RESOURCEMAN")"));
        while (rows.Next()) {
            tagRESPARAM record;
            auto& s = record.strings;
            auto& n = record.numbers;
            rows.ReadText("资源类别", s[0]);
            rows.ReadText("本地目录", s[3]);
            rows.ReadText("适用版本", s[10]);
            readDetails(rows, record);
            // For a listed resource the file to fetch and the package name start out the same.
            s[2] = s[6];
            s[7] = platform::Gbk("需要更新");
            const bool applies = s[10].find('1') != std::string::npos;
            // A row without a category or file name has nothing to fetch and counts as current, as
            // in IsResourceCurrent.
            const bool current = s[0].empty() || s[2].empty() || resource_ini::IsCurrentIn(recorded, record);
            if (!current && n[2] <= kHighestListedLevel && applies)
                updates.push_back(record);
        }
    });
    // Looks at the whole vector: entries the caller had in it, and rows added before an error,
    // also give 1.
    return updates.empty() ? 0 : 1;
}

tagRESPARAM ReadResourceInfo(const tagRESPARAM& record)
{
    tagRESPARAM result = record;
    // A failure is shown; the record stays as given.
    (void)database_client::WithDatabase(Errors::Shown, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery row(connection);
        row.Run(QStringLiteral(R"(SELECT * FROM "RESOURCEMAN" WHERE "资源类别" = ? AND "本地目录" = ?)"),
                {platform::FromGbk(record.strings[0]), platform::FromGbk(record.strings[3])});
        // Leaves only the lambda; the function then returns the unchanged copy.
        if (!row.Next())
            return;
        readDetails(row, result);
    });
    return result;
}

void CompleteResourceRecords(std::vector<tagRESPARAM>& records)
{
    // Records not completed keep what they had.
    (void)database_client::WithDatabase(Errors::Silent, Errors::Silent, [&](SqlConnection& connection) {
        // An error ends the loop: records before it stay completed, those after it are not asked
        // for.
        for (tagRESPARAM& record : records) {
            DatabaseQuery row(connection);
            row.Run(QStringLiteral(R"(SELECT * FROM "RESOURCEMAN" WHERE "资源类别" = ? AND "本地目录" = ?)"),
                    {platform::FromGbk(record.strings[0]), platform::FromGbk(record.strings[3])});
            if (row.Next())
                readDetails(row, record);
        }
    });
}
