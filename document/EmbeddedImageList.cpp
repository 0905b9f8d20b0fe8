#include "document/EmbeddedImageList.h"

#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"
#include "platform/RegularFile.h"
#include "document/StorageNameHelpers.h"
#include "document/TimeStampedName.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <unistd.h>

namespace {
// Smallest entry: an empty name, the kind and a zero length.
constexpr int kMinEntrySize = 9;

bool isPictureFile(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return false;
    QImageReader reader(&file);
    return reader.canRead() && reader.size().isValid();
}

// An entry's name, kind and length read at offset of fd, which is moved past
// them; false when they do not lie whole in the next kHeaderBytes or the name
// has another form than the short one (a length byte below 0xFF, then its
// bytes): nothing is then changed, and the reader reads them.
bool readHeaderAt(int fd, int64_t& offset, std::string& name, int32_t& kind, int32_t& length)
{
    constexpr size_t kHeaderBytes = 512;
    unsigned char bytes[kHeaderBytes];
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, offset);
    if (got <= 0)
        return false;
    const size_t nameLength = bytes[0];
    const size_t size = 1 + nameLength + 2 * sizeof(int32_t);
    if (nameLength == 0xFF || size > size_t(got))
        return false;
    name.assign(reinterpret_cast<const char*>(bytes) + 1, nameLength);
    kind = qFromLittleEndian<int32_t>(bytes + 1 + nameLength);
    length = qFromLittleEndian<int32_t>(bytes + 1 + nameLength + sizeof(int32_t));
    offset += int64_t(size);
    return true;
}
} // namespace

bool EmbeddedImageList::WriteEntry(platform::ArchiveWriter& ar, const platform::NamedStorage* storage,
                                   const std::string& name, int32_t kind)
{
    ar.WriteString(name);
    ar.WriteI32(kind);
    if (kind == kFileSource) {
        const QString path = platform::StoredPathToLocal(name);
        if (!isPictureFile(path)) {
            ar.WriteI32(0);
            return false;
        }
        return WriteFileBlob(ar, path);
    }
    if (kind == kStreamSource)
        return WriteStreamBlob(ar, storage, name, true);
    ar.WriteI32(0);
    return false;
}

EmbeddedImageList::Entry EmbeddedImageList::ReadEntry(platform::ArchiveReader& ar, platform::NamedStorage* storage,
                                                      bool keepStreams, platform::NamedStorage::Pack* pack)
{
    Entry e;
    e.oldName = ar.ReadString();
    e.kind = ar.ReadI32();
    if (keepStreams && storage && e.kind == kStreamSource && storage->StreamExists(e.oldName)) {
        const int32_t length = ar.ReadI32();
        if (length < 0)
            throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative picture length");
        ar.Require(length);
        CopyArchiveBytes(ar, length, nullptr);
        e.newName = e.oldName;
        return e;
    }
    if (!storage)
        e.newName = e.oldName;
    else if (e.kind == kFileSource)
        e.newName = MakeTimeStampedStreamName(*storage);
    else
        e.newName = MakeUniqueStorageName(*storage, e.oldName);
    const bool copied = pack && storage ? CopyArchiveBlobToPack(e.newName, *pack, ar)
                                        : CopyArchiveBlobToStream(e.newName, storage, ar);
    if (!copied) {
        e.copied = false;
        e.newName = e.oldName;
    }
    return e;
}

EmbeddedImageList::PlacedEntry EmbeddedImageList::ReadPlacedEntry(platform::ArchiveReader& ar,
                                                                   const platform::NamedStorage::OutsideFile* file)
{
    PlacedEntry e;
    e.offset = ar.Position();
    // The header is read from the held file in one small read: through the
    // device, which has just skipped the previous picture, each would refill
    // its whole buffer. One that does not fit, or does not parse, is read
    // through the device, which tells what is wrong with it.
    if (!file || !readHeaderAt(file->Handle(), e.offset, e.name, e.kind, e.length)) {
        e.name = ar.ReadString();
        e.kind = ar.ReadI32();
        e.length = ar.ReadI32();
        e.offset = ar.Position();
    }
    if (e.length < 0)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative blob length");
    // Checked as though the header had been read through the reader.
    ar.Require(e.offset - ar.Position() + e.length);
    ar.Seek(e.offset + e.length);
    return e;
}

EmbeddedImageList::Entry
EmbeddedImageList::ListPlacedEntry(const PlacedEntry& placed, platform::NamedStorage& storage,
                                   const std::shared_ptr<const platform::NamedStorage::OutsideFile>& file)
{
    Entry e;
    e.oldName = placed.name;
    e.kind = placed.kind;
    e.newName = e.kind == kFileSource ? MakeTimeStampedStreamName(storage) : MakeUniqueStorageName(storage, e.oldName);
    if (!storage.AddOutsideStream(e.newName, file, placed.offset, placed.length)) {
        e.copied = false;
        e.newName = e.oldName;
    }
    return e;
}

EmbeddedImageList::Entry
EmbeddedImageList::ReadEntryInPlace(platform::ArchiveReader& ar, platform::NamedStorage& storage,
                                    const std::shared_ptr<const platform::NamedStorage::OutsideFile>& file)
{
    return ListPlacedEntry(ReadPlacedEntry(ar, file.get()), storage, file);
}

int32_t EmbeddedImageList::ReadCount(platform::ArchiveReader& ar)
{
    const int32_t n = ar.ReadI32();
    if (n < 0)
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "negative picture count");
    // More entries than the input can hold: it ended early.
    if (n > ar.Remaining() / kMinEntrySize)
        throw platform::ArchiveError(platform::ArchiveCause::EndOfFile, "picture count beyond the input");
    return n;
}

int WriteEmbeddedImages(platform::ArchiveWriter& ar, const platform::NamedStorage* storage,
                        const std::vector<std::string>& names, const std::vector<uint32_t>& kinds)
{
    const size_t n = std::min(names.size(), kinds.size());
    ar.WriteI32(static_cast<int32_t>(n));
    bool all = true;
    for (size_t i = 0; i < n; ++i)
        all = EmbeddedImageList::WriteEntry(ar, storage, names[i], static_cast<int32_t>(kinds[i])) && all;
    return all ? 1 : 0;
}
