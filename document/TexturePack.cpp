/*
 * Copies the textures of a pack file into named streams of the storage, one stream per entry,
 * named from the entry's number. Opening failure returns quietly, while archive errors are caught
 * here and become one message and false.
 */
#include "document/TexturePack.h"

#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QFile>

#include <cstdlib>

std::string TextureStreamName(int number)
{
    return "texture_resource" + std::to_string(number);
}

bool ImportTexturePack(platform::NamedStorage& storage, const QString& packPath)
{
    QFile file(packPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        platform::ArchiveReader ar(file);
        const int32_t count = ar.ReadI32();
        // Every entry takes at least a length byte and a blob length.
        if (count < 0 || int64_t(count) * 5 > ar.Remaining())
            throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "bad texture count");
        bool copied = true;
        for (int32_t i = 0; i < count; ++i) {
            const std::string numberText = ar.ReadString();
            const int number = std::atoi(numberText.c_str());
            // The copy stands before && so that it runs even after an earlier failure; otherwise
            // the next read would start inside an unread blob. One failed texture thus costs only
            // itself, and is reported after the loop.
            copied = CopyArchiveBlobToStream(TextureStreamName(number), &storage, ar) && copied;
        }
        if (!copied)
            throw platform::ArchiveError(platform::ArchiveCause::ReadWrite, "texture not stored");
    } catch (const platform::ArchiveError& e) {
        platform::ShowMessage(e.isFileError() ? QStringLiteral("纹理文件出错！") : QStringLiteral("纹理文件格式出错！"));
        return false;
    }
    return true;
}
