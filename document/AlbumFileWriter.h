#pragma once

#include <QString>

#include <atomic>
#include <string>
#include <vector>

class CFolvexDoc;

namespace platform {
class ArchiveWriter;
class ProgressState;
}

// Writes a document as an album file (".vlm"): format id, version 3, the
// seven document properties, a 200 x 200 JPEG thumbnail of the first page,
// the album data record and the pictures the pages use. Runs on the save
// worker; cancel and progress come with the write's context.
class AlbumFileWriter {
public:
    static constexpr int kFileVersion = 3;
    static constexpr int kThumbnailSize = 200;

    explicit AlbumFileWriter(CFolvexDoc& doc);

    // What became of a write.
    static constexpr int kWriteFailed = 0;    // a file or archive error stopped it
    static constexpr int kWritten = 1;        // written to its end
    static constexpr int kWriteCancelled = 2; // Cancel stopped it; what was written is incomplete

    // One of the above. The archive's context says whether to go on (it ends
    // the page and picture loops) and where the position goes; a damaged
    // record marks it failed. Pictures that could not be embedded are listed
    // in FailedPictures() and do not fail the write.
    [[nodiscard]] int WriteAlbumFile(platform::ArchiveWriter& ar);

    // The save worker's job: the album is written beside path and renamed
    // over it only when complete, so a cancelled or failed save leaves the
    // previous file as it was. IDOK or IDCANCEL; progress (may be nullptr)
    // shows the position.
    [[nodiscard]] int SaveAlbumFile(const QString& path, const std::atomic<bool>& keepGoing,
                                    platform::ProgressState* progress = nullptr);

    // The pictures the last write could not embed (names as the pages hold them).
    const std::vector<std::string>& FailedPictures() const { return m_failedPictures; }

private:
    void writeThumbnail(platform::ArchiveWriter& ar);

    CFolvexDoc& m_doc;
    std::vector<std::string> m_failedPictures;
};
