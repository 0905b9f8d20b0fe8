#pragma once

#include "platform/ProgressState.h"

#include <QObject>

#include <memory>

class QThread;

// The update pack download started by the update check: a worker thread
// that fetches, verifies and unpacks the pack. The pack's version becomes
// the environment's only for the worker's write after all three steps
// succeeded; otherwise the version held before is put back. Ending the
// program stops the worker and waits for it.
class UpdatePackWorker : public QObject {
    Q_OBJECT
public:
    UpdatePackWorker();
    ~UpdatePackWorker() override;

    void Start(int version);
    [[nodiscard]] bool Running() const;

private:
    std::unique_ptr<QThread> m_thread;
    platform::ProgressState m_progress;
};
