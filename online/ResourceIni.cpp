/*
 * Keeps the list of downloaded resources and answers whether one is up to date. Both the check and
 * the recording find a resource's lines with belongs and compare the text after the last comma as
 * its date. Reading takes the file FindDataFile locates, while writing goes to the user's folder,
 * so the first recording carries lines found elsewhere over into the user's own copy.
 */
#include "online/ResourceIni.h"

#include "online/TextFileLines.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>

namespace {

const QString kFileName = QStringLiteral("Resource.ini");

[[nodiscard]] bool belongs(const std::string& line, const tagRESPARAM& record)
{
    return line.find(record.strings[0]) != std::string::npos && line.find(record.strings[3]) != std::string::npos;
}

// "menuA=B,C,2024/03/07" gives "2024/03/07". A line without a comma gives an empty text, which
// sorts before every other date.
std::string lineDate(const std::string& line)
{
    const size_t comma = line.rfind(',');
    return comma == std::string::npos ? std::string() : line.substr(comma + 1);
}

std::string newLine(const tagRESPARAM& record)
{
    using text_file::OneLine;
    return "menu" + OneLine(record.strings[0]) + "=" + OneLine(record.strings[1]) + "," + OneLine(record.strings[3]) +
           "," + OneLine(record.strings[4]);
}

} // namespace

namespace resource_ini {

QString WritablePath()
{
    return platform::paths::UserDataDir() + QLatin1Char('/') + kFileName;
}

bool EnsureFile()
{
    if (QFile::exists(platform::paths::FindDataFile(kFileName)))
        return true;
    QDir().mkpath(platform::paths::UserDataDir());
    QFile empty(WritablePath());
    // NewOnly makes the open fail when the file exists, so a file already there is never emptied.
    if (empty.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        empty.close();
    // False even when the file has just been made: it was not there before and so records nothing.
    return false;
}

std::vector<std::string> ReadLines()
{
    std::vector<std::string> lines;
    (void)text_file::ReadLines(platform::paths::FindDataFile(kFileName), lines); // unreadable lists nothing
    return lines;
}

int IsCurrentIn(const std::vector<std::string>& lines, const tagRESPARAM& record)
{
    for (const std::string& line : lines) {
        if (!belongs(line, record))
            continue;
        const std::string date = lineDate(line);
        // Dates are compared as texts, which gives the order in time only when they are
        // zero-padded: "2024/03/07" sorts before "2024/11/01". The test for "/" passes over lines
        // whose last field is no date.
        if (date.find('/') != std::string::npos && date >= record.strings[4])
            return 1;
    }
    return 0;
}

} // namespace resource_ini

int IsResourceCurrent(const tagRESPARAM& record)
{
    if (record.strings[0].empty() || record.strings[2].empty())
        return 1;
    if (!resource_ini::EnsureFile())
        return 0;
    return resource_ini::IsCurrentIn(resource_ini::ReadLines(), record);
}

void RecordResourceVersion(const tagRESPARAM& record)
{
    // Without a category or a folder every line would "belong" and be
    // replaced: such a record is not recorded.
    if (record.strings[0].empty() || record.strings[3].empty())
        return;
    std::vector<std::string> lines;
    // Stopping here matters: going on with an empty list would write a file holding nothing but
    // this resource.
    if (!text_file::ReadLines(platform::paths::FindDataFile(kFileName), lines)) {
        text_file::ReportFileError();
        return;
    }
    bool recorded = false;
    for (std::string& line : lines) {
        if (!belongs(line, record))
            continue;
        // Set even if the line is already new enough, so that no second line is appended for the
        // resource.
        recorded = true;
        if (record.strings[4] > lineDate(line))
            line = newLine(record);
    }
    if (!recorded)
        lines.push_back(newLine(record));
    if (!text_file::WriteLines(resource_ini::WritablePath(), lines))
        text_file::ReportFileError();
}
