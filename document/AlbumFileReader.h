#pragma once

#include <QString>

#include <atomic>

class CFolvexDoc;

// Reads an album file into a document whose album and working storage are
// fresh (the document's OpenAlbumFile made them): the header into the
// document, the thumbnail into "~thumbnailtmpfile", the album data record,
// and every embedded picture into a new stream that the pages then name.
// A file without the album file's id is read as a bare album data record.
// Runs on the open worker; damage is reported and recorded in the
// environment's load-failed flag.
class AlbumFileReader {
public:
    explicit AlbumFileReader(CFolvexDoc& doc);

    // The open worker's job: IDOK unless the dialog was cancelled. A file
    // that can't be opened is reported and counts as damaged.
    int ReadAlbumFile(const QString& path, const std::atomic<bool>& keepGoing);

private:
    CFolvexDoc& m_doc;
};
