#pragma once

#include "document/ui/AlbumProgressDialog.h"
#include "online/AlbumExport.h"

#include <memory>

class AlbumPageSnapshot;

// The export's progress dialog "正在生成自浏览文件......" (dialog 236): runs
// AlbumExport on its worker over copies of the pages, with Cancel.
class CWriteViewer : public AlbumProgressDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 236;

    CWriteViewer(std::shared_ptr<const AlbumPageSnapshot> pages, AlbumExport::Options options,
                 std::shared_ptr<const AlbumExport::Assets> assets, QWidget* parent = nullptr);

    // How the last run ended.
    AlbumExport::Result Result() const { return *m_result; }

private:
    std::shared_ptr<AlbumExport::Result> m_result;
};
