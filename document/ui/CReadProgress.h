#pragma once

#include "document/ui/AlbumProgressDialog.h"

struct AlbumFileContents;
class PreparedAlbumRead;

// The progress dialog of opening an album file: reads it on the worker
// (AlbumFileReader) into contents that outlive the dialog.
class CReadProgress : public AlbumProgressDialog {
    Q_OBJECT

public:
    CReadProgress(const AlbumFileContents& into, const QString& albumPath, QWidget* parent = nullptr);
    // The wait for a read already running on its own thread (the read
    // outlives the dialog); Cancel cancels the read.
    explicit CReadProgress(PreparedAlbumRead& read, QWidget* parent = nullptr);
};
