#pragma once

#include <QString>

#include <string>

namespace platform {
class ArchiveReader;
}

// Pack files: a tree of folders and files in one file, only ever unpacked
// (resource packages, the update pack, template packs and album samples).
//
// Version 2: the archive string "packfile-ver2", an int32 folder count, then
// per folder its name ("root": the destination itself), an int32 sub-folder
// count and per sub-folder its name (empty: the folder itself), an int32
// file count and the file records. The older form is an int32 file count
// and file records, all into the destination. A file record is its name
// (archive string), an int32 length and that many bytes. Names are GBK,
// relative, with "\\" between parts.
//
// Names that are absolute or hold "." or ".." parts (either separator) are
// refused: their folders are not made and their files are skipped and count
// as failed. Files are written to a temporary sibling and renamed over the
// target, so a failure leaves no half file. Every routine reports problems
// with the program's messages and goes on with the next record where the
// pack allows it.

inline constexpr char kPackFileTag[] = "packfile-ver2";

// Unpacks a whole pack into destination: 1 when every file was written, 0
// when the pack could not be read or any file failed (those written stay).
[[nodiscard]] int UnpackPackFile(const QString& packPath, const QString& destination);

// Reads one file record from the archive and writes its file into folder:
// the file's name (GBK) when it was written whole, empty when it failed
// (the record is passed over so that the next one can be read).
std::string UnpackPackedFile(const QString& folder, platform::ArchiveReader& archive);

// Unpacks a template pack (version 2) into destination, each folder record
// into destination + its name, or all into destination itself when flatten
// is non-zero; merges the album types of every "albumtype.env" it brought
// into the user's list (types whose names the user has are never replaced).
// 1 on success, 0 when the pack could not be read or a file failed.
[[nodiscard]] int InstallTemplatePack(const QString& packPath, const QString& destination, int flatten);

// True when the pack at packPath can be opened. Otherwise the user is told
// why, as a pack that cannot be read is ("文件并不存在!" when nothing is
// there, "无效的文件!" when it is no regular file or cannot be read), and the
// answer is false. The routines above pass such a pack over silently.
[[nodiscard]] bool CanOpenPackOrTell(const QString& packPath);
