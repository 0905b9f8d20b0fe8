/*
 * Wires the initialisation worker's run into the base progress dialog and holds the dialog open
 * until that run has ended. The constructor only builds the task; the base class carries it out.
 */
#include "app/ui/CInitViewProgress.h"

#include "app/InitViewThread.h"

#include <QPushButton>

CInitViewProgress::CInitViewProgress(InitViewThread& worker, QWidget* parent, std::shared_future<void> startAfter)
    : AlbumProgressDialog(
          nullptr, QString(),
          [this, &worker, startAfter](ProgressWorker& progress) {
              if (startAfter.valid())
                  (void)startAfter.wait_for(kStartWait);
              // Set after the wait, so WorkerStarted() stays false while the first paint is
              // awaited.
              m_started = true;
              progress.State().SetPosition(0);
              return worker.Run(progress.KeepGoingFlag(), progress.State());
          },
          parent),
      m_mode(worker.Mode())
{
    setWindowTitle(QString::fromUtf8("正在初始化窗口......"));
    CancelButton()->setEnabled(false);
}

void CInitViewProgress::reject()
{
    // Escape and the window's close button wait for the worker's end.
    if (Worker().IsRunning() || !Worker().Command())
        return;
    AlbumProgressDialog::reject();
}
