#pragma once

#include <QString>

class CFolvexDoc;
struct AlbumFileContents;
class PreparedAlbumRead;

// The windows the document shows while it reads or writes an album file.
// The window layer (document/ui) installs them; without them the work runs
// on the calling thread without progress.
class AlbumFileDialogs {
public:
    virtual ~AlbumFileDialogs() = default;

    // Each runs the reader or writer behind its modal progress dialog and
    // gives IDOK or IDCANCEL. The reader fills the contents it is given,
    // never the document's own album.
    [[nodiscard]] virtual int ReadAlbum(const AlbumFileContents& into, const QString& albumPath) = 0;
    [[nodiscard]] virtual int SaveAlbum(CFolvexDoc& doc, const QString& albumPath) = 0;
    // Waits for a read that runs on its own thread behind the open's
    // progress dialog: IDOK once it has ended, IDCANCEL when the dialog
    // cancelled it.
    [[nodiscard]] virtual int AwaitRead(PreparedAlbumRead& read) = 0;
};

// The installed dialogs (not owned); nullptr when none are.
AlbumFileDialogs* InstalledAlbumFileDialogs();
void SetAlbumFileDialogs(AlbumFileDialogs* dialogs);

// Reads or writes through the installed dialogs, else directly; the
// document counts as busy meanwhile.
[[nodiscard]] int ReadAlbumWithProgress(CFolvexDoc& doc, const AlbumFileContents& into, const QString& albumPath);
[[nodiscard]] int SaveAlbumWithProgress(CFolvexDoc& doc, const QString& albumPath);
// The wait for a prepared read, as ReadAlbumWithProgress reads; the dialog
// shows only when the read has not ended after a short wait.
[[nodiscard]] int AwaitPreparedRead(CFolvexDoc& doc, PreparedAlbumRead& read);
