#pragma once

#include "document/ui/AlbumProgressDialog.h"
#include "online/ViewerFileFormat.h"

class CAlbumData;

namespace platform {
class NamedStorage;
}

// The import's progress dialog "正在导入自浏览文件......" (dialog 236): reads
// the file's pictures into the new album and its storage on its worker.
class CImportViewerFile : public AlbumProgressDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 236;

    // The album and storage must outlive the dialog.
    CImportViewerFile(const QString& path, const viewer_file::Contents& contents, bool stretch, CAlbumData& album,
                      platform::NamedStorage& storage, QWidget* parent = nullptr);
};
