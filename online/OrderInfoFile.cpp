/*
 * Keeps orders in a text file, one section of KEY=value lines for each. A section runs from its
 * ORDERID line to the next line that holds the end mark and no '='. AppendOrderRecord adds a
 * section; the other functions load all lines and walk them with an inSection flag, and
 * SetOrderRecordField then writes the whole file back. Writer and readers must use the same key
 * spellings, or stored fields are no longer found.
 */
#include "online/OrderInfoFile.h"

#include "online/TextFileLines.h"
#include "platform/AppPaths.h"
#include "platform/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

using U = tagUSERINFO;

namespace {

// Searched for as a part of the line, so the written "[$ENDSECTION]" matches.
constexpr char kEndSection[] = "$ENDSECTION";

struct KeyValue {
    std::string key; // without its indent
    std::string value;
    // Tells a line without '=' from one like "=x", whose key is empty too.
    bool hasKey = false;
};

std::string withoutIndent(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : text.substr(start);
}

KeyValue parse(const std::string& line)
{
    const std::string text = withoutIndent(line);
    // The first '=' splits, so a value may hold more of them: "    NAME=a=b" gives key "NAME" and
    // value "a=b".
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return {};
    return {text.substr(0, equals), text.substr(equals + 1), true};
}

// A field line (one with a key) never ends a section, whatever its value.
[[nodiscard]] bool endsSection(const std::string& line)
{
    return line.find(kEndSection) != std::string::npos && !parse(line).hasKey;
}

// The ORDERID line opens the section; the "[ORDERINFORMATION]" line above it is not looked at.
[[nodiscard]] bool startsSectionOf(const std::string& line, const std::string& orderNumber)
{
    const KeyValue field = parse(line);
    return field.hasKey && field.key == "ORDERID" && field.value == orderNumber;
}

int32_t number(const std::string& text)
{
    // Text that doesn't start with a number gives 0, and "12x" gives 12.
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

[[nodiscard]] bool readList(const QString& path, std::vector<std::string>& lines)
{
    if (text_file::ReadLines(path, lines))
        return true;
    text_file::ReportFileError();
    return false;
}

} // namespace

QString OrderInfoPath()
{
    return platform::paths::UserDataDir() + QStringLiteral("/orderinfo.txt");
}

void AppendOrderRecord(const tagUSERINFO& record)
{
    using text_file::OneLine;
    const std::vector<std::string> section{
        "",
        "[ORDERINFORMATION]",
        "    ORDERID=" + OneLine(record[U::OrderNumber]),
        "    NAME=" + OneLine(record[U::FullName]),
        "    EMAIL=" + OneLine(record[U::AccountId]),
        "    ADDRESS=" + OneLine(record[U::Address]),
        "    ALBUMTYPE=" + OneLine(record[U::AlbumType]),
        "    ALBUMNUM=" + std::to_string(record.quantity),
        "    PAGENUM=" + std::to_string(record.pageCount),
        "    PAYMODE=" + OneLine(record[U::PayMode]),
        "    SUMMITDATE=" + OneLine(record[U::SubmitDate]),
        "    ORDERSTATUS=" + OneLine(record[U::OrderStatus]),
        "[$ENDSECTION]",
    };
    const QString path = OrderInfoPath();
    if (text_file::AppendLines(path, section))
        return;
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    // With a file of 10000 bytes, less than 14096 free bytes is reported as a full disk, anything
    // else as a file error.
    if (disk.isValid() && disk.bytesAvailable() < QFileInfo(path).size() + 4096)
        platform::ShowMessage(QStringLiteral("磁盘已满，文件写入失败"), platform::MB_OK);
    else
        text_file::ReportFileError();
}

tagUSERINFO ReadOrderRecord(const std::string& orderNumber)
{
    tagUSERINFO record;
    const QString path = OrderInfoPath();
    std::vector<std::string> lines;
    // A missing file quietly gives the default record; a failed read is reported by readList
    // first.
    if (!QFile::exists(path) || !readList(path, lines))
        return record;
    record.quantity = 0;
    record.pageCount = 0;
    record[U::OrderNumber] = orderNumber;
    // Set once the file is read, before any section is looked for: a number without a section
    // comes back with found 1 and both counts 0.
    record.found = 1;
    const std::pair<const char*, U::Field> texts[] = {
        {"NAME", U::FullName},      {"EMAIL", U::AccountId},       {"ADDRESS", U::Address},
        {"ALBUMTYPE", U::AlbumType}, {"PAYMODE", U::PayMode},       {"SUMMITDATE", U::SubmitDate},
        {"ORDERSTATUS", U::OrderStatus}};
    bool inSection = false;
    for (const std::string& line : lines) {
        if (!inSection) {
            inSection = startsSectionOf(line, orderNumber);
            continue;
        }
        if (endsSection(line)) {
            // The walk goes on after the section, so with two sections of the same number the
            // later one's fields replace the earlier ones.
            inSection = false;
            continue;
        }
        const KeyValue field = parse(line);
        if (field.key == "PAGENUM")
            record.pageCount = number(field.value);
        else if (field.key == "ALBUMNUM")
            record.quantity = number(field.value);
        for (const auto& [key, index] : texts)
            if (field.key == key)
                record[index] = field.value;
    }
    return record;
}

void ListOrderRecords(std::vector<std::string>& orderNumbers, std::vector<std::string>& submitDates,
                      std::vector<std::string>& albumTypes)
{
    orderNumbers.clear();
    submitDates.clear();
    albumTypes.clear();
    std::vector<std::string> lines;
    if (!readList(OrderInfoPath(), lines))
        return;
    bool inSection = false;
    for (const std::string& line : lines) {
        const KeyValue field = parse(line);
        // An ORDERID line starts a new entry even when the section before it was not closed;
        // ReadOrderRecord looks for one just outside a section.
        if (field.key == "ORDERID") {
            orderNumbers.push_back(field.value);
            // Empty entries keep the three lists equally long, so one index means one order even
            // when its section lacks a date or type.
            submitDates.emplace_back();
            albumTypes.emplace_back();
            inSection = true;
        } else if (inSection && endsSection(line)) {
            inSection = false;
        } else if (inSection && field.key == "SUMMITDATE") {
            submitDates.back() = field.value;
        } else if (inSection && field.key == "ALBUMTYPE") {
            albumTypes.back() = field.value;
        }
    }
}

void SetOrderRecordField(const std::string& orderNumber, const std::string& key, const std::string& value,
                         const QString& path)
{
    std::vector<std::string> lines;
    if (!QFile::exists(path) || !readList(path, lines))
        return;
    const std::string bareKey = withoutIndent(key);
    // The new line keeps the caller's indent while the comparison uses bareKey: "    ORDERSTATUS"
    // is written indented and still matches the key "ORDERSTATUS".
    const std::string newLine = text_file::OneLine(key) + "=" + text_file::OneLine(value);
    std::vector<std::string> out;
    out.reserve(lines.size() + 1);
    bool inSection = false;
    bool found = false;
    for (const std::string& line : lines) {
        if (!inSection) {
            // The ORDERID line is copied before the section is entered, so it is never the line
            // that gets replaced.
            out.push_back(line);
            if (startsSectionOf(line, orderNumber)) {
                inSection = true;
                found = false;
            }
            continue;
        }
        if (endsSection(line)) {
            // A key the section lacks is added just before its end line.
            if (!found)
                out.push_back(newLine);
            out.push_back(line);
            inSection = false;
            continue;
        }
        const KeyValue field = parse(line);
        if (field.hasKey && field.key == bareKey) {
            out.push_back(newLine);
            found = true;
        } else {
            out.push_back(line);
        }
    }
    // Also runs when no section matched; the lines then go back as they were read.
    if (!text_file::WriteLines(path, out))
        text_file::ReportFileError();
}
