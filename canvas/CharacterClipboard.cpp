/*
 * Keeps styled text in one archive file, the string first and the style array second, and reads
 * them back in the same order. An empty path, a file that won't open and an archive error are all
 * reported as false.
 */
#include "canvas/CharacterClipboard.h"

#include "document/CFontstyle.h"
#include "platform/AppPaths.h"
#include "platform/Archive.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QSaveFile>

QString CharacterClipboard::FilePath()
{
    const QString folder = platform::paths::PrivateTempDir();
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/~artfont_for_pasted_file.~tmp");
}

bool CharacterClipboard::Write(const QString& path, const std::string& text,
                               const std::vector<std::unique_ptr<CFontstyle>>& styles)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        platform::ArchiveWriter ar(file);
        ar.WriteString(text);
        ar.WriteObjectArray(styles);
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return false;
    }
    return platform::CommitSaveFile(file);
}

bool CharacterClipboard::Read(const QString& path, std::string& text, std::vector<std::unique_ptr<CFontstyle>>& styles)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    try {
        platform::ArchiveReader ar(file);
        text = ar.ReadString();
        // The text has already been replaced if this read throws, while the styles still hold
        // their old array. After false the two may not belong together, so neither should be used.
        styles = ar.ReadOwnedArray<CFontstyle>();
    } catch (const platform::ArchiveError&) {
        return false;
    }
    return true;
}
