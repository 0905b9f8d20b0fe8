#include "document/ThumbCache.h"

#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <limits>

using platform::ArchiveCause;
using platform::ArchiveError;

namespace {
// Smallest entry: an empty key (1 byte) and a length (4 bytes).
constexpr int kMinEntrySize = 5;
} // namespace

bool ReadThumbCacheFile(const QString& path, const std::vector<std::string>& keys, std::vector<int>& missing,
                        std::vector<std::string>& streamNames, platform::NamedStorage* storage)
{
    if (!storage || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        platform::ArchiveReader ar(file);
        const int32_t count = ar.ReadI32();
        if (ar.ReadString() != kThumbCacheTag)
            return false;
        if (count < 0 || count > ar.Remaining() / kMinEntrySize)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            const std::string key = ar.ReadString();
            const int32_t length = ar.ReadI32();
            if (length < 0)
                return false;
            ar.Require(length);
            const auto found = std::find(keys.begin(), keys.end(), key);
            if (found == keys.end()) {
                CopyArchiveBytes(ar, length, nullptr);
                continue;
            }
            const size_t j = static_cast<size_t>(found - keys.begin());
            const std::string name = "loadthumbfile" + std::to_string(i) + ".jpg";
            std::unique_ptr<QFile> stream = storage->CreateStream(name);
            if (!stream)
                return false;
            if (missing.size() > j)
                missing[j] = 0;
            if (streamNames.size() <= j)
                streamNames.resize(j + 1);
            streamNames[j] = name;
            CopyArchiveBytes(ar, length, stream.get());
        }
    } catch (const ArchiveError&) {
        return false;
    }
    return true;
}

void WriteThumbCacheFile(const QString& path, const std::vector<std::string>& keys,
                         const std::vector<std::string>& streamNames, const platform::NamedStorage* storage)
{
    if (keys.empty() || !storage)
        return;
    // The count in front must match the entries that follow, so the usable
    // streams are opened before anything is written.
    struct Entry {
        const std::string* key;
        std::unique_ptr<QFile> stream;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < keys.size() && i < streamNames.size(); ++i) {
        std::unique_ptr<QFile> stream = storage->OpenStream(streamNames[i]);
        if (stream && stream->size() <= std::numeric_limits<int32_t>::max())
            entries.push_back({&keys[i], std::move(stream)});
    }

    QSaveFile file(path);
    try {
        if (!file.open(QIODevice::WriteOnly)) {
            const QFileInfo dir(QFileInfo(path).absolutePath());
            throw ArchiveError(dir.isDir() ? ArchiveCause::InvalidFile : ArchiveCause::BadPath, "cannot create");
        }
        platform::ArchiveWriter ar(file);
        ar.WriteI32(static_cast<int32_t>(entries.size()));
        ar.WriteString(kThumbCacheTag);
        for (Entry& e : entries) {
            ar.WriteString(*e.key);
            const int64_t length = e.stream->size();
            ar.WriteI32(static_cast<int32_t>(length));
            CopyDeviceToArchive(*e.stream, length, ar);
        }
        if (!file.commit())
            throw ArchiveError(ArchiveCause::ReadWrite, "commit failed");
    } catch (const ArchiveError& e) {
        file.cancelWriting();
        switch (e.cause()) {
        case ArchiveCause::BadPath:
        case ArchiveCause::NotFound:
        case ArchiveCause::InvalidFile: platform::ShowMessage(QString::fromUtf8(e.userMessage())); break;
        case ArchiveCause::DiskFull:
        case ArchiveCause::ReadWrite: break;
        default: platform::ShowMessage(QString::fromUtf8("文件格式错误!")); break;
        }
    }
}
