/*
 * Reads the service's template table row by row and appends the rows of the wanted set to the
 * caller's list.
 */
#include "online/TemplateQueries.h"

#include "online/DatabaseQuery.h"
#include "online/RemoteDatabase.h"

using database_client::Errors;

void ReadTemplateList(std::vector<tagTEMPLATEINFO>& templates, int templateSet)
{
    // The order matters: each column fills the string of the same index in the record.
    constexpr const char* kTextColumns[tagTEMPLATEINFO::kStringCount] = {
        "AlbumName", "TemplateName", "TemplateHttp", "ImageFileHttp", "FlashImageDir", "TemplateNote"};
    // A query failure is shown; the list stays empty.
    (void)database_client::WithDatabase(Errors::Silent, Errors::Shown, [&](SqlConnection& connection) {
        DatabaseQuery rows(connection);
        rows.Run(QStringLiteral(R"(SELECT * FROM "TEMPLATE")"));
        while (rows.Next()) {
            tagTEMPLATEINFO info;
            for (int i = 0; i < tagTEMPLATEINFO::kStringCount; ++i)
                rows.ReadText(kTextColumns[i], info.strings[i]);
            // The defaults go in before the reads, so a row without a value keeps them.
            info.downloadMode = 0;
            rows.ReadInt("DownloadMode", info.downloadMode);
            info.templateSet = 1;
            rows.ReadInt("TemplateType", info.templateSet);
            // Tested after the default is applied: a row without a set counts as set 1, so it is
            // kept for 0 or 1 and skipped for 2.
            if (templateSet == 0 || templateSet == info.templateSet)
                templates.push_back(info);
        }
    });
}
