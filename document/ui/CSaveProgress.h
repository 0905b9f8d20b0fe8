#pragma once

#include "document/ui/AlbumProgressDialog.h"

#include <string>
#include <vector>

class CFolvexDoc;

// The progress dialog of saving an album file: writes the document on the
// worker (AlbumFileWriter).
class CSaveProgress : public AlbumProgressDialog {
    Q_OBJECT

public:
    CSaveProgress(CFolvexDoc& doc, const QString& albumPath, QWidget* parent = nullptr);
};
