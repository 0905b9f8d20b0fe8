#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

class CAlbumData;
class CFolvexDoc;

namespace platform {
class NamedStorage;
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
};

// Reads an album file: the header, the thumbnail into "~thumbnailtmpfile",
// the album data record, and every embedded picture into a new stream that
// the pages then name. A file without the album file's id is read as a bare
// album data record. Runs on the open worker; damage is reported and
// recorded in the environment's load-failed flag.
class AlbumFileReader {
public:
    explicit AlbumFileReader(const AlbumFileContents& into);
    // Into the document's own album and storage (a document no one else
    // looks at yet).
    explicit AlbumFileReader(CFolvexDoc& doc);

    // The open worker's job: IDOK unless the dialog was cancelled. A file
    // that can't be opened is reported and counts as damaged.
    int ReadAlbumFile(const QString& path, const std::atomic<bool>& keepGoing);

private:
    AlbumFileContents m_into;
};
