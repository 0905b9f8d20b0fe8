#pragma once

#include "document/EmbeddedImageList.h"
#include "platform/NamedStorage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAlbumData;

namespace platform {
class ArchiveReader;
class ReadContext;
} // namespace platform

// An opened album's embedded pictures, left where they lie in its file and
// copied in by a thread of the storage (NamedStorage::CopyInOutsideFile).
// Every entry's header is read and checked first, so that a damaged list
// still fails the open. Then the pictures of the first page are named and
// listed, and that page renamed: it can be shown while the other pictures
// and pages follow (ListRest). Until ListRest, the other pages still name
// their pictures as the file did, so nothing may read them.
class InPlacePictureList {
public:
    // The slot whose page an opened album shows first.
    static constexpr size_t kFirstShownSlot = 0;

    // done as for CopyInOutsideFile, once ListRest has started the copy.
    InPlacePictureList(platform::NamedStorage& storage, std::shared_ptr<const platform::NamedStorage::OutsideFile> file,
                       std::function<void(int error)> done);
    InPlacePictureList(const InPlacePictureList&) = delete;
    InPlacePictureList& operator=(const InPlacePictureList&) = delete;

    // The count's entries, up to the context's stop; throws
    // platform::ArchiveError on damage.
    void ReadHeaders(platform::ArchiveReader& ar, int32_t count, platform::ReadContext& context);
    // The pictures kFirstShownSlot's pages name, and those pages renamed.
    void ListFirstPage(CAlbumData& album);
    // Starts the storage's copy of the file, lists every other picture and
    // page, then lets the copy take them over when it ends; the user is
    // told of pictures that could not be listed. Once.
    // The copy starts no sooner: reading the whole file beside the header
    // reads, which hop from picture to picture, and beside the first page's
    // own reads, makes each of those wait behind the copy's reads when the
    // file is not in memory (more than twice as slow here, far worse on a
    // spinning disk).
    void ListRest(CAlbumData& album);

private:
    void listEntry(size_t i);

    platform::NamedStorage& m_storage;
    std::shared_ptr<const platform::NamedStorage::OutsideFile> m_file;
    std::function<void(int error)> m_copyDone; // handed over when the copy starts
    std::vector<EmbeddedImageList::PlacedEntry> m_placed;
    // Per entry, in the list's order: the name the file gave it and the one
    // it has now (empty while unlisted, or when it kept its name).
    std::vector<std::string> m_oldNames;
    std::vector<std::string> m_newNames;
    std::vector<bool> m_listed;
    bool m_lostPictures = false;
    bool m_finished = false;
};
