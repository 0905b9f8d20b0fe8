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

    // Starts the storage's copy of file; done as for CopyInOutsideFile.
    InPlacePictureList(platform::NamedStorage& storage, std::shared_ptr<const platform::NamedStorage::OutsideFile> file,
                       std::function<void(int error)> done);
    // A list never finished drops the storage's copy.
    ~InPlacePictureList();
    InPlacePictureList(const InPlacePictureList&) = delete;
    InPlacePictureList& operator=(const InPlacePictureList&) = delete;

    // The count's entries, up to the context's stop; throws
    // platform::ArchiveError on damage.
    void ReadHeaders(platform::ArchiveReader& ar, int32_t count, platform::ReadContext& context);
    // The pictures kFirstShownSlot's pages name, and those pages renamed.
    void ListFirstPage(CAlbumData& album);
    // Every other picture and page; then the storage's copy takes them over,
    // and the user is told of pictures that could not be listed. Once.
    void ListRest(CAlbumData& album);

private:
    void listEntry(size_t i);

    platform::NamedStorage& m_storage;
    std::shared_ptr<const platform::NamedStorage::OutsideFile> m_file;
    std::vector<EmbeddedImageList::PlacedEntry> m_placed;
    // Per entry, in the list's order: the name the file gave it and the one
    // it has now (empty while unlisted, or when it kept its name).
    std::vector<std::string> m_oldNames;
    std::vector<std::string> m_newNames;
    std::vector<bool> m_listed;
    bool m_lostPictures = false;
    bool m_finished = false;
};
