#pragma once

#include "document/ui/AlbumProgressDialog.h"

struct AlbumFileContents;

// The progress dialog of opening an album file: reads it on the worker
// (AlbumFileReader) into contents that outlive the dialog.
class CReadProgress : public AlbumProgressDialog {
    Q_OBJECT

public:
    CReadProgress(const AlbumFileContents& into, const QString& albumPath, QWidget* parent = nullptr);
};
