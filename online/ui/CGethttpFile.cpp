/*
 * Runs one download on the base dialog's worker and mirrors the progress text in the window title,
 * which a timer on the GUI thread reads ten times a second.
 */
#include "online/ui/CGethttpFile.h"

#include "document/CEnvParam.h"
#include "platform/Messages.h"

#include <QTimer>

CGethttpFile::CGethttpFile(QWidget* parent, platform::ProgressState* state)
    : AlbumProgressDialog(
          state, {},
          // The server record as it is now, copied here on the GUI thread.
          [this, servers = Env().m_systemInfo](ProgressWorker& worker) {
              // The paths and flags are read when the worker runs, not at construction, so the
              // caller sets them between the two and leaves them alone during the download.
              DownloadFileJob job;
              job.remotePath = m_remotePath;
              job.localPath = m_localPath;
              job.ftp = m_ftp != 0;
              job.servers = servers;
              job.retryPauseMs = m_retryPauseMs;
              if (!job.Run(worker.State()) || !worker.KeepGoing())
                  return platform::IDCANCEL;
              // Only a completed download changes the caller's path.
              m_localPath = job.localPath;
              return platform::IDOK;
          },
          parent),
      m_state(Worker().State())
{
    m_titleTimer = new QTimer(this);
    m_titleTimer->setInterval(100);
    connect(m_titleTimer, &QTimer::timeout, this, &CGethttpFile::OnTimer);
}

void CGethttpFile::showEvent(QShowEvent* event)
{
    AlbumProgressDialog::showEvent(event);
    m_titleTimer->start();
}

void CGethttpFile::OnTimer()
{
    const QString status = m_state.Status();
    if (!status.isEmpty())
        setWindowTitle(status);
}
