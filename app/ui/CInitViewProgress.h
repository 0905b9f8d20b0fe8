#pragma once

#include "document/ui/AlbumProgressDialog.h"

#include <atomic>
#include <chrono>
#include <future>

class InitViewThread;

// The progress dialog of the page initialisation (dialog 237, like the album
// file dialogs): runs InitViewThread's worker modally and shows its progress.
// It has no cancel: the button stays disabled and the window refuses to
// close until the worker has ended it.
class CInitViewProgress : public AlbumProgressDialog {
    Q_OBJECT

public:
    // The worker must have been prepared (InitViewThread::Prepare). It
    // starts once startAfter is ready, when given: the window's first paint,
    // which its decoding threads beside it slow. At most kStartWait: the
    // dialog cannot be cancelled, and a window may never be painted.
    explicit CInitViewProgress(InitViewThread& worker, QWidget* parent = nullptr,
                               std::shared_future<void> startAfter = {});
    static constexpr std::chrono::milliseconds kStartWait{500};

    int InitViewMode() const { return m_mode; }
    // The worker's run has begun.
    bool WorkerStarted() const { return m_started.load(); }

public slots:
    void reject() override;

private:
    int m_mode;
    std::atomic<bool> m_started{false};
};
