#pragma once

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

namespace platform {
class ArchiveWriter;
class NamedStorage;
} // namespace platform

// Unique names for files in a folder and for elements of a storage, and the
// flagged JPEG block written into archives.

// A path in the folder that no file has: the name itself, else base + n +
// "." + extension for n = 0, 1, 2 ... With registerFile the path is added to
// the environment's temporary files, deleted with the document. An empty
// string when no free name was found within the bound.
QString MakeUniqueFilePath(const QString& folder, const QString& name, bool registerFile);

// 1 when a stream or sub-storage has exactly that name, else 0.
int StorageElementExists(const platform::NamedStorage& storage, std::string_view name);
// A name no element of the storage has: the trailing digits of the base
// (at most 6) count up, keeping their width ("img05.jpg" -> "img06.jpg",
// "x9.jpg" -> "x10.jpg", "a.jpg" -> "a0.jpg"). Empty when no free name was
// found within the bound.
std::string MakeUniqueStorageName(const platform::NamedStorage& storage, const std::string& name);

// Writes int32 1, int32 length and the picture's JPEG bytes. Returns the
// length; 0 when the picture could not be encoded or the write failed (a
// failed write shows its message).
[[nodiscard]] int WriteFlaggedJpegBlob(const QImage& bitmap, platform::ArchiveWriter& ar);
