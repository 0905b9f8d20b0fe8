/*
 * Reads and writes a template folder's information record. The archive calls carry no field names,
 * so both functions must keep the same order: three strings, then the number. A change to one side
 * alone would make it misread the other's files.
 */
#include "library/TemplateInfoFile.h"

#include "platform/Archive.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QSaveFile>

std::optional<TemplateInfo> ReadTemplateInfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        platform::ArchiveReader ar(file);
        // Filled locally, so a read that breaks off halfway yields nothing instead of a partial
        // record.
        TemplateInfo info;
        info.albumName = ar.ReadString();
        info.description = ar.ReadString();
        info.templateName = ar.ReadString();
        info.templateSet = ar.ReadI32();
        return info;
    } catch (const platform::ArchiveError&) {
        return std::nullopt;
    }
}

bool WriteTemplateInfo(const QString& path, const TemplateInfo& info)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        platform::ArchiveWriter ar(file);
        ar.WriteString(info.albumName);
        ar.WriteString(info.description);
        ar.WriteString(info.templateName);
        ar.WriteI32(info.templateSet);
    } catch (const platform::ArchiveError&) {
        // Discards what was written so far and leaves an existing target file as it was.
        file.cancelWriting();
        return false;
    }
    return platform::CommitSaveFile(file);
}
