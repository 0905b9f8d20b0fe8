/*
 * Runs one update pack download at a time on its own thread. Start() puts the new version into the
 * environment before the thread begins, and the thread posts the old one back unless the result is
 * Installed.
 */
#include "app/UpdatePackWorker.h"

#include "document/CEnvParam.h"
#include "library/PackFile.h"
#include "online/UpdatePackDownload.h"
#include "platform/CrossThread.h"

#include <QThread>

UpdatePackWorker::UpdatePackWorker() = default;

UpdatePackWorker::~UpdatePackWorker()
{
    if (m_thread) {
        // Cleared before the wait, so the job can see it through its pointer to m_progress. The
        // thread's function uses this object, so the thread has to end before the members go.
        m_progress.keepGoing = false;
        (void)platform::WaitForThread(*m_thread); // no deadline: returns once it ended
    }
}

bool UpdatePackWorker::Running() const
{
    return m_thread && m_thread->isRunning();
}

void UpdatePackWorker::Start(int version)
{
    if (Running())
        return;
    CEnvParam& env = Env();
    const int previous = env.m_updatePackVersion;
    // The worker stores this version when the pack is installed.
    env.m_updatePackVersion = version;
    UpdatePackJob job = UpdatePackJob::Installed();
    job.progress = &m_progress;
    m_progress.keepGoing = true;
    job.unpack = [](const QString& pack, const QString& destination) { return UnpackPackFile(pack, destination) == 1; };
    if (m_thread)
        (void)platform::WaitForThread(*m_thread); // ended, no deadline: its function's copies are freed here
    m_thread.reset(platform::CreateThread([this, job, previous] {
        if (DownloadUpdatePackThread(job) == UpdatePackResult::Installed)
            return;
        platform::PostTo(
            this, [previous] { Env().m_updatePackVersion = previous; });
    }));
    m_thread->start();
}
