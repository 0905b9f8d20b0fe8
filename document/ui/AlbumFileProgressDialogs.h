#pragma once

#include "document/AlbumFileDialogs.h"

// The album file progress dialogs (CReadProgress, CSaveProgress) as the
// document reaches them. Loading this library installs them; programs call
// Install() as well, so that they need the library.
class AlbumFileProgressDialogs : public AlbumFileDialogs {
public:
    int ReadAlbum(const AlbumFileContents& into, const QString& albumPath) override;
    int SaveAlbum(CFolvexDoc& doc, const QString& albumPath) override;
    int AwaitRead(PreparedAlbumRead& read) override;

    static void Install();
};
