#pragma once

#include "document/ui/AlbumProgressDialog.h"
#include "online/ResourceDownloadJob.h"

#include <memory>

// The resource download dialog (235) "正在下载资源文件......": the
// progress over the records and Cancel, while ResourceDownloadJob fetches
// them on a worker. Ends with IDOK when the list was worked through (or
// Cancel stopped it), IDCANCEL when a server could not be reached; what
// failed is told once, after the dialog has closed.
class CGetnetResDlg : public AlbumProgressDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 235;

    // The records are copied; the servers are the environment's record as
    // it stands now. Without a state the download has a progress of its own.
    explicit CGetnetResDlg(const std::vector<tagRESPARAM>& records, QWidget* parent = nullptr,
                           platform::ProgressState* state = nullptr);

    // Runs the dialog and then shows the outcome's message, if any.
    int DoModal();

    // What the worker set up; the outcome is complete once the dialog ended.
    ResourceDownloadJob& Job() { return *m_job; }
    const ResourceDownloadJob::Outcome& Outcome() const { return *m_outcome; }

private:
    CGetnetResDlg(std::shared_ptr<ResourceDownloadJob> job, std::shared_ptr<ResourceDownloadJob::Outcome> outcome,
                  const std::vector<tagRESPARAM>& records, QWidget* parent, platform::ProgressState* state);

    // Shared with the worker, which may still hold them while the dialog
    // goes.
    std::shared_ptr<ResourceDownloadJob> m_job;
    std::shared_ptr<ResourceDownloadJob::Outcome> m_outcome;
};
