/*
 * Sends an album read, a save or the wait for a prepared read either to the installed dialogs or
 * to code run on the calling thread. One process-wide pointer decides which, and each call loads
 * it once. On both paths the document's m_fileWork count stays raised until the call returns.
 */
#include "document/AlbumFileDialogs.h"

#include "document/AlbumFileReader.h"
#include "document/AlbumFileWriter.h"
#include "document/CFolvexDoc.h"
#include "document/PreparedAlbumRead.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<AlbumFileDialogs*> g_dialogs{nullptr};

// Being a count, m_fileWork lets holds overlap: a second one takes it from 1 to 2, and it is back
// at 0 only after both have ended, by return or exception.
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
    // Nothing clears this flag, so even a damaged file gives IDOK here; damage is reported through
    // into.failed.
    const std::atomic<bool> keepGoing{true};
    return AlbumFileReader(into).ReadAlbumFile(albumPath, keepGoing);
}

int SaveAlbumWithProgress(CFolvexDoc& doc, const QString& albumPath)
{
    const DocumentFileWork busy(doc);
    if (AlbumFileDialogs* dialogs = InstalledAlbumFileDialogs())
        return dialogs->SaveAlbum(doc, albumPath);
    // Without dialogs the work runs here, never cancelled, without progress.
    const std::atomic<bool> keepGoing{true};
    return AlbumFileWriter(doc).SaveAlbumFile(albumPath, keepGoing);
}

int AwaitPreparedRead(CFolvexDoc& doc, PreparedAlbumRead& read)
{
    const DocumentFileWork busy(doc);
    AlbumFileDialogs* dialogs = InstalledAlbumFileDialogs();
    // A read about to end is not worth a dialog, which takes longer to show
    // than such a wait.
    constexpr std::chrono::milliseconds kWaitWithoutDialog{100};
    if (!dialogs || read.WaitFor(kWaitWithoutDialog)) {
        const std::atomic<bool> keepGoing{true};
        return read.Wait(keepGoing);
    }
    return dialogs->AwaitRead(read);
}
