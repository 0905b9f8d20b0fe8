#pragma once

#include "document/ui/AlbumProgressDialog.h"

class CFolvexDoc;

// The progress dialog of opening an album file: reads it into the document
// on the worker (AlbumFileReader).
class CReadProgress : public AlbumProgressDialog {
    Q_OBJECT

public:
    CReadProgress(CFolvexDoc& doc, const QString& albumPath, QWidget* parent = nullptr);
};
