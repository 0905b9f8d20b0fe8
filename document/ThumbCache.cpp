/*
 * Reads and writes picture cache files, either through storage streams or through byte arrays in
 * memory. Both readers share readEntries, which checks the file, matches its keys with the
 * caller's and hands each wanted entry to a callback. Both writers first choose the entries worth
 * keeping and then pass their number, keys, lengths and bytes to writeEntries. Results are tied to
 * the caller's key array by index, so parallel arrays must keep the same order.
 */
#include "document/ThumbCache.h"

#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>

using platform::ArchiveCause;
using platform::ArchiveError;

namespace {
// Smallest entry: an empty key (1 byte) and a length (4 bytes).
constexpr int kMinEntrySize = 5;

// Each key's first place among the keys.
std::unordered_map<std::string_view, size_t> placesOf(const std::vector<std::string>& keys)
{
    // The views point into the strings of keys, so the map must not outlive that vector or see it
    // changed.
    std::unordered_map<std::string_view, size_t> places;
    places.reserve(keys.size());
    // emplace leaves an existing key alone: for keys a, b, a the map holds a at 0 and b at 1, and
    // place 2 never receives a picture.
    for (size_t i = 0; i < keys.size(); ++i)
        places.emplace(keys[i], i);
    return places;
}

// Walks the entries of a cache file: entry(index, place of its key or -1,
// length) reads or skips the entry's bytes, false to stop. False when the
// file is missing, of another tag or damaged (or entry stopped).
bool readEntries(const QString& path, const std::vector<std::string>& keys,
                 const std::function<bool(platform::ArchiveReader&, int32_t, std::ptrdiff_t, int32_t)>& entry)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto places = placesOf(keys);
    try {
        platform::ArchiveReader ar(file);
        const int32_t count = ar.ReadI32();
        if (ar.ReadString() != kThumbCacheTag)
            return false;
        // Bounds the count by the bytes left before looping: with 12 bytes left at most 12 / 5 = 2
        // entries fit, so a count of 3 is refused.
        if (count < 0 || count > ar.Remaining() / kMinEntrySize)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            const std::string key = ar.ReadString();
            const int32_t length = ar.ReadI32();
            if (length < 0)
                return false;
            // Checked before the callback gets the length, because ReadThumbCacheEntries allocates
            // that many bytes at once.
            ar.Require(length);
            const auto found = places.find(key);
            if (found == places.end()) {
                // An unwanted picture must still be read past, or the next key would be taken from
                // the middle of its bytes.
                CopyArchiveBytes(ar, length, nullptr);
                continue;
            }
            if (!entry(ar, i, std::ptrdiff_t(found->second), length))
                return false;
        }
    } catch (const ArchiveError&) {
        return false;
    }
    return true;
}

// Writes count entries, key(i) and the bytes write(i, ar) puts after the
// length length(i), beside the target, renamed over it when complete.
void writeEntries(const QString& path, size_t count, const std::function<const std::string&(size_t)>& key,
                  const std::function<int64_t(size_t)>& length,
                  const std::function<void(size_t, platform::ArchiveWriter&)>& write)
{
    // Bytes go to a temporary file until the commit, so every way out before it leaves the target
    // as it was.
    QSaveFile file(path);
    try {
        if (!file.open(QIODevice::WriteOnly)) {
            // A missing folder and a file that cannot be created in an existing folder get
            // different causes, and so can show different messages below.
            const QFileInfo dir(QFileInfo(path).absolutePath());
            throw ArchiveError(dir.isDir() ? ArchiveCause::InvalidFile : ArchiveCause::BadPath, "cannot create");
        }
        platform::ArchiveWriter ar(file);
        ar.WriteI32(static_cast<int32_t>(count));
        ar.WriteString(kThumbCacheTag);
        for (size_t i = 0; i < count; ++i) {
            ar.WriteString(key(i));
            ar.WriteI32(static_cast<int32_t>(length(i)));
            // The callback must put exactly length(i) bytes, since the reader finds the next entry
            // by that length alone.
            write(i, ar);
        }
        if (!platform::CommitSaveFile(file))
            throw ArchiveError(ArchiveCause::ReadWrite, "commit failed");
    } catch (const ArchiveError& e) {
        file.cancelWriting();
        // Causes of path and creation show their own message, a full disk or a failed write or
        // commit passes silently, and anything else is reported as a format error.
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
} // namespace

bool ReadThumbCacheFile(const QString& path, const std::vector<std::string>& keys, std::vector<int>& missing,
                        std::vector<std::string>& streamNames, platform::NamedStorage* storage)
{
    if (!storage)
        return false;
    return readEntries(path, keys, [&](platform::ArchiveReader& ar, int32_t i, std::ptrdiff_t place, int32_t length) {
        const size_t j = size_t(place);
        // Numbered by position in the file, not among the keys, so the names can have gaps: wanted
        // entries at 0 and 3 become loadthumbfile0.jpg and loadthumbfile3.jpg.
        const std::string name = "loadthumbfile" + std::to_string(i) + ".jpg";
        std::unique_ptr<QFile> stream = storage->CreateStream(name);
        if (!stream)
            return false;
        // The flags are touched only where the caller supplied one, whereas streamNames grows to
        // reach the place; names skipped by the growth stay empty.
        if (missing.size() > j)
            missing[j] = 0;
        if (streamNames.size() <= j)
            streamNames.resize(j + 1);
        streamNames[j] = name;
        CopyArchiveBytes(ar, length, stream.get());
        return true;
    });
}

std::optional<std::vector<QByteArray>> ReadThumbCacheEntries(const QString& path, const std::vector<std::string>& keys)
{
    // Sized to the keys up front, so every place handed to the callback is a valid index and
    // unmatched keys keep an empty array.
    std::vector<QByteArray> pictures(keys.size());
    const bool read =
        readEntries(path, keys, [&](platform::ArchiveReader& ar, int32_t, std::ptrdiff_t place, int32_t length) {
            QByteArray bytes(length, Qt::Uninitialized);
            ar.ReadRaw(bytes.data(), length);
            pictures[size_t(place)] = std::move(bytes);
            return true;
        });
    // Damage found late also discards the pictures already read, unlike ReadThumbCacheFile, whose
    // earlier streams and names remain.
    if (!read)
        return std::nullopt;
    return pictures;
}

void WriteThumbCacheFile(const QString& path, const std::vector<std::string>& keys,
                         const std::vector<std::string>& streamNames, const platform::NamedStorage* storage)
{
    if (keys.empty() || !storage)
        return;
    // The count in front must match the entries that follow, so the usable
    // streams are opened before anything is written.
    struct Entry {
        // Borrowed from the caller's keys, which stay put for the length of the call.
        const std::string* key;
        std::unique_ptr<QIODevice> stream;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < keys.size() && i < streamNames.size(); ++i) {
        std::unique_ptr<QIODevice> stream = storage->OpenStream(streamNames[i]);
        // The length field is an int32, so a stream above 2147483647 bytes is left out, as is one
        // that does not open.
        if (stream && stream->size() <= std::numeric_limits<int32_t>::max())
            entries.push_back({&keys[i], std::move(stream)});
    }

    // This runs even when no stream was usable: the target then becomes a file with count 0 and
    // the tag, while WriteThumbCacheEntries leaves the target alone in that case.
    writeEntries(
        path, entries.size(), [&](size_t i) -> const std::string& { return *entries[i].key; },
        [&](size_t i) { return entries[i].stream->size(); },
        [&](size_t i, platform::ArchiveWriter& ar) { CopyDeviceToArchive(*entries[i].stream, entries[i].stream->size(), ar); });
}

void WriteThumbCacheEntries(const QString& path, const std::vector<std::string>& keys,
                            const std::vector<QByteArray>& pictures)
{
    // Indices of the pictures to write: sizes 5, 0, 7 give kept = {0, 2}, so the count is 2 and
    // entry 1 takes its key and bytes from index 2.
    std::vector<size_t> kept;
    for (size_t i = 0; i < keys.size() && i < pictures.size(); ++i) {
        if (!pictures[i].isEmpty())
            kept.push_back(i);
    }
    if (kept.empty())
        return;
    writeEntries(
        path, kept.size(), [&](size_t i) -> const std::string& { return keys[kept[i]]; },
        [&](size_t i) { return int64_t(pictures[kept[i]].size()); },
        [&](size_t i, platform::ArchiveWriter& ar) {
            const QByteArray& bytes = pictures[kept[i]];
            ar.WriteRaw(bytes.constData(), bytes.size());
        });
}
