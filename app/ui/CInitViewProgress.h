#pragma once

#include "document/ui/AlbumProgressDialog.h"

class InitViewThread;

// The progress dialog of the page initialisation (dialog 237, like the album
// file dialogs): runs InitViewThread's worker modally and shows its progress.
// It has no cancel: the button stays disabled and the window refuses to
// close until the worker has ended it.
class CInitViewProgress : public AlbumProgressDialog {
    Q_OBJECT

public:
    // The worker must have been prepared (InitViewThread::Prepare).
    explicit CInitViewProgress(InitViewThread& worker, QWidget* parent = nullptr);

    int InitViewMode() const { return m_mode; }

public slots:
    void reject() override;

private:
    int m_mode;
};
