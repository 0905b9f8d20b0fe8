/*
 * Renders an album's pages one by one on a background thread and passes the pictures to the
 * object's own thread. Start() ends an earlier run, copies the album and launches run(), which
 * works from the last slot down to 0. Each queued result carries the generation number of its run;
 * m_generation is compared and changed on the object's thread, so results of a superseded run are
 * dropped there.
 */
#include "shell/InitViewThread.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/PageRenderer.h"
#include "document/tagALBUMTYPE.h"

InitViewThread::InitViewThread(QObject* parent) : QObject(parent) {}

InitViewThread::~InitViewThread()
{
    // The thread uses this object, so it must have ended before the members go.
    Stop();
}

// Blocks until the page in hand is done. Results already queued are still delivered, unless
// another Start changes the generation first.
void InitViewThread::Stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_running = false;
}

// Counts downwards like the rendering. With 10 slots, slot 9 gives -1, slot 8 gives 0, slot 4
// gives (10 - 4 - 2) * 200 / 8 = 100 and slot 0 gives 200. The first test also keeps the divisor
// above 0.
int InitViewThread::ProgressAfter(int slot, int slotCount)
{
    if (slotCount <= 2 || slot > slotCount - 2 || slot < 0)
        return -1;
    return (slotCount - slot - 2) * 200 / (slotCount - 2);
}

std::unique_ptr<CAlbumData> InitViewThread::GeometryOf(const CAlbumData& album)
{
    auto copy = std::make_unique<CAlbumData>();
    // Done first, so that the fields assigned one by one below have the last word.
    copy->FromAlbumType(album.ToAlbumType());
    copy->m_binding = album.m_binding;
    copy->m_singlePage = album.m_singlePage;
    copy->m_separatePages = album.m_separatePages;
    copy->m_pageCount = album.m_pageCount;
    copy->m_pageWidth = album.m_pageWidth;
    copy->m_pageHeight = album.m_pageHeight;
    copy->m_resolutionX = album.m_resolutionX;
    copy->m_resolutionY = album.m_resolutionY;
    return copy;
}

void InitViewThread::Start(const CAlbumData& album)
{
    // Joining first also keeps the old thread from writing m_progress and m_running after they are
    // reset below.
    Stop();
    const int generation = ++m_generation;
    // The thread owns copies: the user may edit the album meanwhile.
    std::shared_ptr<CAlbumData> pages = GeometryOf(album);
    pages->m_pageSlots.resize(size_t(album.GetSlotCount()));
    pages->m_ringPositions.assign(size_t(album.GetSlotCount()), 0);
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        // A slot without a page gets its ring as well, so that slot numbers match the original
        // album.
        pages->m_pageSlots[size_t(slot)] = CAlbumData::MakeRing();
        if (const CCanvasUndo* page = album.GetCurrentPage(slot))
            pages->m_pageSlots[size_t(slot)]->back() = ClonePageRecord(*page);
    }
    m_progress = 0;
    m_running = true;
    // The lambda shares ownership of the copied pages, which keeps them alive until the thread is
    // done. The finished signal is queued after an early stop too.
    m_thread = std::jthread([this, pages, generation](std::stop_token stop) {
        run(stop, *pages, generation);
        m_running = false;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == m_generation)
                    emit finished();
            },
            Qt::QueuedConnection);
    });
}

void InitViewThread::run(std::stop_token stop, const CAlbumData& album, int generation)
{
    CanvasController canvas(nullptr, nullptr);
    const float dpiX = Env().m_screenDpiX, dpiY = Env().m_screenDpiY;
    const int count = album.GetSlotCount();
    // The stop request is looked at between pages only; a page once begun is completed.
    for (int slot = count - 1; slot >= 0 && !stop.stop_requested(); --slot) {
        canvas.ShowAlbumPage(album, slot);
        // Composed as the canvas composes its page, without the canvas's
        // render step, which also takes pending page styles of the format
        // dialogs (they belong to the user interface's canvas).
        ScreenRenderOptions options;
        options.zoom = canvas.ZoomFactor();
        options.dpiX = dpiX;
        options.dpiY = dpiY;
        PageContent content = canvas.Content();
        const QImage preview = PageRenderer::RenderPage(content, options);
        const int progress = ProgressAfter(slot, count);
        // Written at once for Progress(), while progressChanged follows later through the queue.
        if (progress >= 0)
            m_progress = progress;
        QMetaObject::invokeMethod(
            this,
            [this, generation, slot, preview, progress] {
                if (generation != m_generation)
                    return;
                emit pageRendered(slot, preview);
                if (progress >= 0)
                    emit progressChanged(progress);
            },
            Qt::QueuedConnection);
    }
}
