/*
 * Moves pictures and other byte blobs between archives, named storages, packs and plain files. In
 * an archive a blob is normally a 32-bit length followed by that many bytes; writers fall back to
 * a zero length when there is no source, and readers consume the whole blob even when there is
 * nowhere to put it, so the fields after it still line up. Data passes through one bounded buffer,
 * whatever the blob's size. Archive trouble travels as ArchiveError, while a missing source or
 * target is a false or empty result.
 */
#include "document/StorageBlobs.h"

#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/RegularFile.h"
#include "platform/SaveFile.h"
#include "document/FileKindHelpers.h"
#include "document/TimeStampedName.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

using platform::ArchiveCause;
using platform::ArchiveError;

namespace {

// Errors that are not file errors are shown as a bad file format; among file errors only a full
// disk has its own message.
void reportBlobError(const ArchiveError& e)
{
    if (e.isFileError())
        platform::ShowMessage(QString::fromUtf8(e.cause() == ArchiveCause::DiskFull ? "磁盘已满!" : "文件读写错误!"));
    else
        platform::ShowMessage(QString::fromUtf8("文件格式错误!"));
}

// The lower bound of 1 keeps the buffer non-empty for a blob of length 0, whose copy loop then
// never runs; the upper bound caps memory for large blobs.
std::vector<char> chunkBuffer(int64_t length)
{
    return std::vector<char>(static_cast<size_t>(std::clamp<int64_t>(length, 1, kBlobChunkSize)));
}

// Writes a length-prefixed copy of an open device; the caller has measured it.
bool writeDeviceBlob(platform::ArchiveWriter& ar, QIODevice* source, int64_t length, bool withLength)
{
    // The length field is a signed 32-bit number, so a larger source is refused before anything
    // but the zero length is written.
    if (!source || length < 0 || length > std::numeric_limits<int32_t>::max()) {
        if (withLength)
            ar.WriteI32(0);
        return false;
    }
    try {
        if (withLength)
            ar.WriteI32(static_cast<int32_t>(length));
        CopyDeviceToArchive(*source, length, ar);
    } catch (const ArchiveError& e) {
        // The user is told here, yet the exception must go on to the caller: the length may
        // already be in the archive without all of its bytes.
        reportBlobError(e);
        throw;
    }
    return true;
}

void writeToDevice(QIODevice& device, const char* data, int64_t size)
{
    // Cleared first, because an ENOSPC left over from an earlier call would make this failure look
    // like a full disk.
    errno = 0;
    if (device.write(data, size) != size)
        throw ArchiveError(errno == ENOSPC ? ArchiveCause::DiskFull : ArchiveCause::ReadWrite,
                           "write failed: " + device.errorString().toStdString());
}

// Callers read the length before they create a stream or file, so a negative one throws with
// nothing created.
int64_t readBlobLength(platform::ArchiveReader& ar)
{
    const int32_t length = ar.ReadI32();
    if (length < 0)
        throw ArchiveError(ArchiveCause::BadFormat, "negative blob length");
    ar.Require(length);
    return length;
}

// An empty result means that no encoder was found for the MIME type; callers test for that.
QByteArray formatForMime(const char* mimeType)
{
    QByteArray format;
    return FindImageEncoder(QByteArray(mimeType), &format) >= 0 ? format : QByteArray();
}

bool encodeImage(const QImage& image, const char* mimeType, QIODevice& target)
{
    const QByteArray format = formatForMime(mimeType);
    if (format.isEmpty() || image.isNull())
        return false;
    QImageWriter writer(&target, format);
    return writer.write(image);
}

} // namespace

void CopyDeviceToArchive(QIODevice& source, int64_t length, platform::ArchiveWriter& ar)
{
    std::vector<char> buffer = chunkBuffer(length);
    int64_t done = 0;
    while (done < length) {
        const int64_t want = std::min<int64_t>(length - done, static_cast<int64_t>(buffer.size()));
        const int64_t got = source.read(buffer.data(), want);
        // A read may return fewer bytes than asked and the loop goes on, but none at all while
        // bytes are still due is an error, as the promised length could not be met.
        if (got <= 0)
            throw ArchiveError(ArchiveCause::ReadWrite, "picture source broke off");
        ar.WriteRaw(buffer.data(), got);
        done += got;
    }
}

// With a null target the bytes are read and dropped, which moves the archive past the blob.
void CopyArchiveBytes(platform::ArchiveReader& ar, int64_t length, QIODevice* target)
{
    std::vector<char> buffer = chunkBuffer(length);
    int64_t done = 0;
    while (done < length) {
        const int64_t n = std::min<int64_t>(length - done, static_cast<int64_t>(buffer.size()));
        ar.ReadRaw(buffer.data(), n);
        if (target)
            writeToDevice(*target, buffer.data(), n);
        done += n;
    }
}

bool WriteFileBlob(platform::ArchiveWriter& ar, const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path)) {
        ar.WriteI32(0);
        return false;
    }
    return writeDeviceBlob(ar, &file, file.size(), true);
}

bool WriteStreamBlob(platform::ArchiveWriter& ar, const platform::NamedStorage* storage, std::string_view streamName,
                     bool withLength)
{
    std::unique_ptr<QIODevice> stream = storage ? storage->OpenStream(streamName) : nullptr;
    // A missing stream is passed on as length -1, which takes the same refusal path as a null
    // source.
    return writeDeviceBlob(ar, stream.get(), stream ? stream->size() : -1, withLength);
}

bool WriteBitmapBlob(const QImage& image, const char* mimeType, platform::ArchiveWriter& ar)
{
    // A 200 x 200 thumbnail is small: it is encoded in memory.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    if (!encodeImage(image, mimeType, buffer)) {
        ar.WriteI32(0);
        return false;
    }
    // Encoding leaves the position at the end of the buffer; without going back, the first read
    // would return nothing and the copy would throw.
    buffer.seek(0);
    return writeDeviceBlob(ar, &buffer, buffer.size(), true);
}

// False means the storage gave no stream; the blob has still been consumed, so reading can
// continue after it.
bool CopyArchiveBlobToStream(const std::string& streamName, platform::NamedStorage* storage, platform::ArchiveReader& ar)
{
    const int64_t length = readBlobLength(ar);
    std::unique_ptr<QFile> stream = storage ? storage->CreateStream(streamName) : nullptr;
    CopyArchiveBytes(ar, length, stream.get());
    return stream != nullptr;
}

bool CopyArchiveBlobToPack(const std::string& streamName, platform::NamedStorage::Pack& pack,
                           platform::ArchiveReader& ar)
{
    const int64_t length = readBlobLength(ar);
    try {
        CopyArchiveBytes(ar, length, &pack.Device());
    } catch (const ArchiveError&) {
        // The bytes written so far belong to no finished item and are dropped before the error
        // goes on.
        pack.DropUnfinished();
        throw;
    }
    return pack.Finish(streamName);
}

// Archive errors end here as false, unlike in the stream and pack versions, which let them
// through. The data goes to a QSaveFile, so a failure before the commit leaves an existing file at
// the path as it was.
bool CopyArchiveBlobToFile(const QString& path, platform::ArchiveReader& ar)
{
    try {
        const int64_t length = readBlobLength(ar);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            CopyArchiveBytes(ar, length, nullptr);
            return false;
        }
        CopyArchiveBytes(ar, length, &file);
        return platform::CommitSaveFile(file);
    } catch (const ArchiveError&) {
        return false;
    }
}

std::string ImportFileToStorage(platform::NamedStorage* storage, const QString& path)
{
    if (!storage)
        return {};
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return {};
    const std::string name = MakeTimeStampedStreamName(*storage);
    std::unique_ptr<QFile> stream = storage->CreateStream(name);
    if (!stream)
        return {};
    std::vector<char> buffer(static_cast<size_t>(kBlobChunkSize));
    // The length is taken once: a file that grows meanwhile is copied up to its old size, and one
    // that shrinks makes a read return 0 and the import fail.
    const int64_t length = file.size();
    int64_t done = 0;
    while (done < length) {
        const int64_t got = file.read(buffer.data(), std::min<int64_t>(length - done, kBlobChunkSize));
        if (got <= 0 || stream->write(buffer.data(), got) != got) {
            // The stream is closed before it is deleted by name.
            stream.reset();
            (void)storage->DeleteStream(name); // a part left behind is named by nothing
            return {};
        }
        done += got;
    }
    return name;
}

bool SaveBitmapToStream(std::string_view streamName, const char* mimeType, platform::NamedStorage* storage,
                        const QImage& image)
{
    // The MIME type is checked before the stream is created, so an unknown type leaves nothing to
    // delete. A null image is only noticed while encoding, after which the new stream is removed
    // again.
    if (!storage || formatForMime(mimeType).isEmpty())
        return false;
    std::unique_ptr<QFile> stream = storage->CreateStream(streamName);
    if (!stream)
        return false;
    if (encodeImage(image, mimeType, *stream))
        return true;
    stream.reset();
    (void)storage->DeleteStream(streamName); // a part left behind is named by nothing
    return false;
}

// Returns the new stream's name, or an empty string when there is no storage or saving failed.
std::string SaveBitmapAsJpegStream(const QImage& image, platform::NamedStorage* storage)
{
    if (!storage)
        return {};
    const std::string name = MakeTimeStampedStreamName(*storage);
    return SaveBitmapToStream(name, "image/jpeg", storage, image) ? name : std::string();
}
