#pragma once

#include "online/ViewerFileFormat.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class CAlbumData;

namespace platform {
class NamedStorage;
class ProgressState;
} // namespace platform

// The import of a self-viewing album file into a new album: every page
// picture becomes a photo on its page. The file is checked (and its
// password asked) on the user-interface thread; the pictures are read on a
// worker into a fresh album and working storage.
class ViewerFileImport {
public:
    // Opens and checks the file; false, with the cause told, when it is
    // refused. askPassword is asked only for a file with a password
    // (nothing for Cancel).
    [[nodiscard]] static bool Inspect(const QString& path, const std::function<std::optional<QString>()>& askPassword,
                        viewer_file::Contents& contents);

    // Whether the pictures are of a lower resolution than the album's, so
    // that the user is asked whether to stretch them.
    [[nodiscard]] static bool PicturesBelowAlbumResolution(const viewer_file::ViewerTrailer& trailer);
    // A file with as many pictures as pages was made from a single-page album.
    [[nodiscard]] static bool FromSinglePageAlbum(const viewer_file::Contents& contents);

    // The album's values from the trailer and its empty page table.
    static void SetUpAlbum(const viewer_file::Contents& contents, CAlbumData& album);

    // The worker: the pictures into the storage and onto the album's pages,
    // writing the progress (0..200). Reading stops at Cancel, at the first
    // picture beyond the page table or at a short file; the pages read so
    // far stay. False only when the storage refused a stream.
    [[nodiscard]] static bool ReadPictures(const QString& path, const viewer_file::Contents& contents, bool stretch,
                             CAlbumData& album, platform::NamedStorage& storage, platform::ProgressState& progress,
                             const std::atomic<bool>& keepGoing);
};
