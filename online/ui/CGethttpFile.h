#pragma once

#include "document/ui/AlbumProgressDialog.h"
#include "online/DownloadFileJob.h"

// The download dialog (237): one file by HTTP or FTP with a progress bar,
// the progress text as its title, and Cancel. The caller sets the remote
// path (and optionally the local path and FTP flag) and the status text
// that prefixes the progress; IDOK leaves the file at m_localPath, IDCANCEL
// leaves no file. Without a state the download has a progress of its own.
class CGethttpFile : public AlbumProgressDialog {
    Q_OBJECT

public:
    explicit CGethttpFile(QWidget* parent = nullptr, platform::ProgressState* state = nullptr);

    QString m_remotePath;
    QString m_localPath;
    int m_ftp = 0;
    int m_retryPauseMs = 2000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnTimer();
    platform::ProgressState& m_state;
    QTimer* m_titleTimer = nullptr;
};
