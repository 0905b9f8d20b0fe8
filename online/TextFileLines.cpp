/*
 * Reads and rewrites small text lists as whole files held in memory. Lines are handled as raw
 * bytes without conversion, and appending is a read followed by a full write.
 */
#include "online/TextFileLines.h"

#include "platform/Messages.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace text_file {

bool ReadLines(const QString& path, std::vector<std::string>& lines)
{
    lines.clear();
    QFile file(path);
    // A missing file is an empty list, which lets AppendLines create it.
    if (path.isEmpty() || !file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    qsizetype start = 0;
    // "a\r\n\r\nb" gives "a", "" and "b". A line end at the very end of the file adds no empty
    // line after it.
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = content.size();
        qsizetype stop = end;
        // The first test keeps an empty line from looking at the byte before its start.
        if (stop > start && content[stop - 1] == '\r')
            --stop;
        lines.emplace_back(content.constData() + start, static_cast<size_t>(stop - start));
        start = end + 1;
    }
    return true;
}

bool WriteLines(const QString& path, const std::vector<std::string>& lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray content;
    for (const std::string& line : lines) {
        content.append(line.data(), static_cast<qsizetype>(line.size()));
        content.append("\r\n");
    }
    // A short write returns before the commit, so the existing file stays as it was.
    return file.write(content) == content.size() && platform::CommitSaveFile(file);
}

bool AppendLines(const QString& path, const std::vector<std::string>& lines)
{
    std::vector<std::string> all;
    // Stops here when the old content cannot be read, since writing on would replace it with the
    // new lines alone.
    if (!ReadLines(path, all))
        return false;
    all.insert(all.end(), lines.begin(), lines.end());
    return WriteLines(path, all);
}

std::string OneLine(const std::string& value)
{
    std::string line;
    line.reserve(value.size());
    for (const char c : value)
        if (c != '\r' && c != '\n')
            line.push_back(c);
    return line;
}

void ReportFileError()
{
    platform::ShowMessage(QStringLiteral("文件读写错误!"), platform::MB_OK);
}

} // namespace text_file
