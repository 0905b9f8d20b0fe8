#pragma once

#include "document/tagRESPARAM.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAlbumData;
class CFolvexDoc;
class InPlacePictureList;

namespace platform {
class NamedStorage;
class ArchiveReader;
class ProgressState;
class ReadContext;
}

// Where an album file is read to: a fresh album and working storage and the
// header fields. The open worker fills its own and the document takes them
// only when the read succeeded, so nothing on the GUI thread sees an album
// while the worker writes it.
struct AlbumFileContents {
    CAlbumData& album;
    platform::NamedStorage* storage;
    std::array<std::string, 7>& properties;
    int32_t& fileVersion;
    // Set when the read has ended: true when the file was damaged (or not
    // there); the album then must not be taken. May be nullptr.
    bool* failed = nullptr;
    // Set when the read has ended: what the pages name and this computer
    // lacks. May be nullptr.
    std::vector<tagRESPARAM>* missingResources = nullptr;
    // Takes the pictures left in the file that the first page does not
    // show, still to be listed once the album is shown (a read that
    // succeeded); when nullptr, the read lists them all. May stay empty.
    std::unique_ptr<InPlacePictureList>* rest = nullptr;
};

// Reads an album file: the header, the thumbnail into "~thumbnailtmpfile",
// the album data record, and every embedded picture into a new stream that
// the pages then name. The pictures' streams read the album file in place
// until the storage's own thread has copied them in, after the read. A file
// without the album file's id is read as a bare album data record. Runs on
// the open worker; damage is recorded in the read's own context and told
// once, at the end of the read.
class AlbumFileReader {
public:
    explicit AlbumFileReader(const AlbumFileContents& into);
    // Into the document's own album and storage (a document no one else
    // looks at yet).
    explicit AlbumFileReader(CFolvexDoc& doc);

    // The open worker's job: IDOK unless the dialog was cancelled; progress
    // (may be nullptr) shows the position. A file that can't be opened is
    // reported and counts as damaged.
    [[nodiscard]] int ReadAlbumFile(const QString& path, const std::atomic<bool>& keepGoing,
                                    platform::ProgressState* progress = nullptr);
    // Whether the last read met damage.
    [[nodiscard]] bool Failed() const { return m_failed; }

private:
    void readAlbumFile(const QString& path, platform::ReadContext& context);
    // The pictures copied into the storage as they are read (no handle on
    // the file to read them in place).
    void readCopiedPictures(platform::ArchiveReader& ar, int32_t n, CAlbumData& album, platform::ReadContext& context);

    AlbumFileContents m_into;
    bool m_failed = false;
};
