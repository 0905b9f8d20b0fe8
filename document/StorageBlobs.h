#pragma once

#include "platform/NamedStorage.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class QIODevice;
class QImage;

namespace platform {
class ArchiveReader;
class ArchiveWriter;
class NamedStorage;
} // namespace platform

// Moving picture bytes between files, archives and the streams of a storage.
// A blob is an int32 length and that many bytes; length 0 stands for a
// picture that could not be read.
//
// The blob writers return false when the source could not be read; they have
// then written a zero-length blob and the archive is still whole. When the
// archive itself fails, or the source breaks off after its length was
// written, they show the cause's message and rethrow, because the archive is
// no longer whole and its writer must give up.

[[nodiscard]] bool WriteFileBlob(platform::ArchiveWriter& ar, const QString& path);
[[nodiscard]] bool WriteStreamBlob(platform::ArchiveWriter& ar, const platform::NamedStorage* storage, std::string_view streamName,
                     bool withLength = true);
// The picture encoded with the MIME type's encoder (encoder defaults).
[[nodiscard]] bool WriteBitmapBlob(const QImage& image, const char* mimeType, platform::ArchiveWriter& ar);

// Reads a blob into a new stream (replacing one of that name). A blob whose
// stream can't be created is skipped, so the archive stays in step, and false
// is returned. A length beyond the input throws the archive's format error.
[[nodiscard]] bool CopyArchiveBlobToStream(const std::string& streamName, platform::NamedStorage* storage, platform::ArchiveReader& ar);
// Reads a blob into the pack as the stream streamName; false (the blob
// skipped) when the pack could not take it.
[[nodiscard]] bool CopyArchiveBlobToPack(const std::string& streamName, platform::NamedStorage::Pack& pack,
                           platform::ArchiveReader& ar);
// Reads a blob into a file, written beside it and renamed over it when whole.
[[nodiscard]] bool CopyArchiveBlobToFile(const QString& path, platform::ArchiveReader& ar);

// A disk file copied into a new stream named after the current time; the
// stream name, or empty.
std::string ImportFileToStorage(platform::NamedStorage* storage, const QString& path);
std::string SaveBitmapAsJpegStream(const QImage& image, platform::NamedStorage* storage);
[[nodiscard]] bool SaveBitmapToStream(std::string_view streamName, const char* mimeType, platform::NamedStorage* storage,
                        const QImage& image);

// The chunked copies under the blob helpers. CopyDeviceToArchive throws
// when the source delivers less than length; CopyArchiveBytes drops the bytes
// when there is no target.
void CopyDeviceToArchive(QIODevice& source, int64_t length, platform::ArchiveWriter& ar);
void CopyArchiveBytes(platform::ArchiveReader& ar, int64_t length, QIODevice* target);

// Copy chunk of the blob helpers: large enough that multi-megabyte pictures
// stream at disk speed, small enough to stay off the heap's radar.
constexpr int64_t kBlobChunkSize = 256 * 1024;
