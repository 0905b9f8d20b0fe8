#include "document/PreparedAlbumRead.h"

#include "document/AlbumFileReader.h"
#include "document/CAlbumData.h"
#include "document/CFolvexDoc.h"
#include "document/ProgressWorker.h"
#include "document/RecoveryList.h"
#include "document/WorkingStorage.h"

#include <chrono>
#include <utility>

std::unique_ptr<PreparedAlbumRead> PreparedAlbumRead::Start(const QString& path)
{
    std::unique_ptr<WorkingStorage> storage = WorkingStorage::Create();
    if (!storage)
        return nullptr;
    // Listed from the start, as an open's storage is, so that a crash while
    // reading reclaims it.
    (void)SetRecoveryListEntry(storage->Path(), QString(), 0); // unlisted, a crash only leaves it unreclaimed
    std::unique_ptr<PreparedAlbumRead> read(new PreparedAlbumRead(path, std::move(storage)));
    read->m_thread = std::thread([r = read.get()] { r->run(); });
    return read;
}

PreparedAlbumRead::PreparedAlbumRead(QString path, std::unique_ptr<WorkingStorage> storage)
    : m_path(std::move(path)), m_album(std::make_unique<CAlbumData>()), m_storage(std::move(storage))
{
}

PreparedAlbumRead::~PreparedAlbumRead()
{
    cancel();
    if (m_album)
        m_album->FreePages();
    CFolvexDoc::ReleaseStorage(m_storage);
}

void PreparedAlbumRead::run()
{
    // Told once the document takes the read, on its thread.
    platform::ScopedMessageDeferral deferral;
    bool failed = true;
    try {
        AlbumFileContents into{*m_album, m_storage->Storage(), m_properties, m_fileVersion, &failed,
                               &m_missingResources};
        if (AlbumFileReader(into).ReadAlbumFile(m_path, m_keepGoing, &m_progress) != platform::IDOK)
            failed = true;
    } catch (...) {
        failed = true;
        platform::ShowMessage(ProgressWorker::FailureCause(std::current_exception()));
    }
    std::lock_guard lock(m_mutex);
    m_succeeded = !failed;
    m_messages = deferral.Take();
    m_ended = true;
    m_endedSignal.notify_all();
}

int PreparedAlbumRead::Wait(const std::atomic<bool>& keepGoing, platform::ProgressState* progress)
{
    std::unique_lock lock(m_mutex);
    while (!m_ended) {
        if (!keepGoing) {
            lock.unlock();
            cancel();
            return platform::IDCANCEL;
        }
        // The cancel flag has no signal of its own: looked at as often as a
        // progress dialog's timer looks at the position.
        m_endedSignal.wait_for(lock, std::chrono::milliseconds(10));
        if (progress)
            progress->SetPosition(m_progress.position);
    }
    return platform::IDOK;
}

bool PreparedAlbumRead::WaitFor(std::chrono::milliseconds most)
{
    std::unique_lock lock(m_mutex);
    return m_endedSignal.wait_for(lock, most, [this] { return m_ended.load(); });
}

void PreparedAlbumRead::cancel()
{
    m_keepGoing = false;
    // A wait's cancel on a progress dialog's worker, and the destructor.
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<platform::ScopedMessageDeferral::Message> PreparedAlbumRead::TakeMessages()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_messages, {});
}

std::unique_ptr<CAlbumData> PreparedAlbumRead::TakeAlbum()
{
    return std::move(m_album);
}

std::unique_ptr<WorkingStorage> PreparedAlbumRead::TakeStorage()
{
    return std::move(m_storage);
}
