#include "document/AlbumFileDialogs.h"

#include "document/AlbumFileReader.h"
#include "document/AlbumFileWriter.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"

#include <atomic>

namespace {
std::atomic<AlbumFileDialogs*> g_dialogs{nullptr};

// Without dialogs the calling thread is the worker: the album record writes
// its pages only while the shared state says a worker runs.
class CallingThreadWork {
public:
    CallingThreadWork() : m_state(Env().m_progress), m_wasRunning(m_state.running.load())
    {
        m_state.keepGoing = true;
        m_state.running = true;
    }
    ~CallingThreadWork() { m_state.running = m_wasRunning; }
    CallingThreadWork(const CallingThreadWork&) = delete;
    CallingThreadWork& operator=(const CallingThreadWork&) = delete;

private:
    platform::ProgressState& m_state;
    const bool m_wasRunning;
};

class DocumentFileWork {
public:
    explicit DocumentFileWork(CFolvexDoc& doc) : m_doc(doc) { ++m_doc.m_fileWork; }
    ~DocumentFileWork() { --m_doc.m_fileWork; }
    DocumentFileWork(const DocumentFileWork&) = delete;
    DocumentFileWork& operator=(const DocumentFileWork&) = delete;

private:
    CFolvexDoc& m_doc;
};
} // namespace

AlbumFileDialogs* InstalledAlbumFileDialogs()
{
    return g_dialogs.load();
}

void SetAlbumFileDialogs(AlbumFileDialogs* dialogs)
{
    g_dialogs = dialogs;
}

int ReadAlbumWithProgress(CFolvexDoc& doc, const AlbumFileContents& into, const QString& albumPath)
{
    const DocumentFileWork busy(doc);
    if (AlbumFileDialogs* dialogs = InstalledAlbumFileDialogs())
        return dialogs->ReadAlbum(into, albumPath);
    const std::atomic<bool> keepGoing{true};
    return AlbumFileReader(into).ReadAlbumFile(albumPath, keepGoing);
}

int SaveAlbumWithProgress(CFolvexDoc& doc, const QString& albumPath)
{
    const DocumentFileWork busy(doc);
    if (AlbumFileDialogs* dialogs = InstalledAlbumFileDialogs())
        return dialogs->SaveAlbum(doc, albumPath);
    const CallingThreadWork work;
    const std::atomic<bool> keepGoing{true};
    return AlbumFileWriter(doc).SaveAlbumFile(albumPath, keepGoing);
}
