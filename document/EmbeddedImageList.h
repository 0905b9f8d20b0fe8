#pragma once

#include "platform/NamedStorage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ArchiveReader;
class ArchiveWriter;
} // namespace platform

// The pictures carried inside an archive after its objects: int32 count, then
// per picture its name, an int32 source kind and the picture as a blob.
// Kind 1: the name is a file path (stored form); kind 2: a stream of the
// working storage. Other kinds carry a zero-length blob, so that every reader
// can read a payload for every entry.
class EmbeddedImageList {
public:
    static constexpr int32_t kFileSource = 1;
    static constexpr int32_t kStreamSource = 2;

    struct Entry {
        std::string oldName;
        int32_t kind = 0;
        std::string newName; // the stream that now holds the picture
        // False when the picture's stream could not be made: newName is then
        // the old name, so the page keeps its reference.
        bool copied = true;
        // For a rename list: the new name, or empty when the name stayed.
        std::string TakeRename() { return newName == oldName ? std::string() : std::move(newName); }
    };

    // One entry; true when its payload holds the picture. A disk file is
    // embedded only when it reads as a picture, so that a reference can't
    // carry any other file of the user's into an album.
    [[nodiscard]] static bool WriteEntry(platform::ArchiveWriter& ar, const platform::NamedStorage* storage, const std::string& name,
                           int32_t kind);
    // One entry into a new stream of the storage: a file picture gets a name
    // made of the current time, a stream keeps its name; either is made unique.
    // keepStreams: the list was written from this storage, so a stream it
    // still has is that picture; its bytes are skipped and its name kept.
    // pack: the storage's pack that takes the pictures (an album's, as it is
    // opened), else each gets a stream file of its own.
    static Entry ReadEntry(platform::ArchiveReader& ar, platform::NamedStorage* storage, bool keepStreams = false,
                           platform::NamedStorage::Pack* pack = nullptr);
    // An entry's header and where its picture lies in the file the archive
    // reads; the reader is moved past the picture, which must lie whole in
    // the input.
    struct PlacedEntry {
        std::string name;
        int32_t kind = 0;
        int64_t offset = 0;
        int32_t length = 0;
    };
    // file: the archive's file held open, whose header is then read in place.
    static PlacedEntry ReadPlacedEntry(platform::ArchiveReader& ar, const platform::NamedStorage::OutsideFile* file);
    // The entry's new stream, named as ReadEntry names it, reads the picture
    // where it lies in file until the storage takes it in
    // (NamedStorage::AddOutsideStream).
    static Entry ListPlacedEntry(const PlacedEntry& placed, platform::NamedStorage& storage,
                                 const std::shared_ptr<const platform::NamedStorage::OutsideFile>& file);
    // Both in one step.
    static Entry ReadEntryInPlace(platform::ArchiveReader& ar, platform::NamedStorage& storage,
                                  const std::shared_ptr<const platform::NamedStorage::OutsideFile>& file);
    // The count in front of the entries, bounded by the input.
    static int32_t ReadCount(platform::ArchiveReader& ar);
};

// The whole list; 1 when every payload was written, else 0.
[[nodiscard]] int WriteEmbeddedImages(platform::ArchiveWriter& ar, const platform::NamedStorage* storage,
                        const std::vector<std::string>& names, const std::vector<uint32_t>& kinds);
