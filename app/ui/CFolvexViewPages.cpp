// The main view's side of the thumbnail pane: the album page list and the
// page previews.

#include "app/ui/CFolvexView.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/AlbumPageSnapshot.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CFolvexDoc.h"

#include "platform/Gbk.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CInitViewProgress.h"
#include "app/DocumentCommands.h"
#include "app/InitViewThread.h"
#include "app/PageNavigation.h"
#include "app/ThumbnailListing.h"
#include "app/ui/CMainFrame.h"

#include <QApplication>
#include <QTimer>

#include <future>
#include <memory>

void CFolvexView::SetPaneCurrentPage(int slot)
{
    m_paneCurrentPage = slot;
    if (m_imageList)
        m_imageList->m_selectedItem = slot;
}

void CFolvexView::OnPagePreview(int pageIndex)
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (album && m_canvasView) {
        const int slot = pageIndex == CAlbumParam::kLastSpreadSlot ? album->GetLastSlot() : pageIndex;
        if (slot >= 0 && slot < album->GetSlotCount()) {
            if (int(album->m_pageCache.size()) < slot + 1)
                album->m_pageCache.resize(size_t(slot) + 1);
            const QImage& page = m_canvasView->Controller().PageBitmap();
            album->m_pageCache[size_t(slot)] = page;
            if (m_listKind == ListAlbumPages && m_imageList)
                m_imageList->SetPageThumbnail(slot, page, *album);
        }
    }
    emit pagePreview(pageIndex);
}

void CFolvexView::OnShowAlbumPages()
{
    m_listKind = ListAlbumPages;
    FillAlbumPageList();
    update();
}

namespace {

QStringList pageNames(const CAlbumData& album)
{
    const int last = album.GetLastSlot();
    const bool single = album.m_singlePage != 0;
    QStringList names;
    for (int slot = 0; slot < album.GetSlotCount(); ++slot)
        names << PageNavigation::PagePart(slot, last, single);
    return names;
}

ThumbnailWorker::PageJob pageThumbnailJob(const CAlbumData& album)
{
    ThumbnailWorker::PageJob job;
    // The worker draws copies: the album's pages stay the user interface's.
    job.album = InitViewThread::GeometryOf(album);
    job.flyPageEdit = Env().m_allowFlyPageEdit != 0;
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        const QImage preview = slot < int(album.m_pageCache.size()) ? album.m_pageCache[size_t(slot)] : QImage();
        job.previews.push_back(preview);
        const CCanvasUndo* page = album.GetCurrentPage(slot);
        job.pages.push_back(preview.isNull() && page ? ClonePageRecord(*page) : nullptr);
    }
    return job;
}

} // namespace

void CFolvexView::FillAlbumPageList()
{
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_imageList)
        return;
    m_pageThumbnailsWaiting = false;
    m_imageList->m_kind = ListAlbumPages;
    m_imageList->FillPages(pageNames(*album), pageThumbnailJob(*album), m_document->m_currentSlot);
}

void CFolvexView::StartWaitingPageThumbnails()
{
    if (!m_pageThumbnailsWaiting)
        return;
    m_pageThumbnailsWaiting = false;
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_imageList || m_listKind != ListAlbumPages || m_imageList->m_kind != ListAlbumPages)
        return;
    // The list lists other pages than the album now has: listed afresh.
    if (int(m_imageList->m_files.size()) != album->GetSlotCount()) {
        FillAlbumPageList();
        return;
    }
    m_imageList->StartPageThumbnails(pageThumbnailJob(*album));
}

void CFolvexView::RefillThumbnailPane()
{
    if (!m_imageList)
        return;
    if (m_listKind == ListAlbumPages) {
        // The pages are listed at once; drawing their thumbnails (a copy of
        // every page) waits until the first page is shown.
        const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
        if (!album)
            return;
        m_imageList->m_kind = ListAlbumPages;
        m_imageList->ShowPages(pageNames(*album), m_document->m_currentSlot);
        m_pageThumbnailsWaiting = true;
        update();
        return;
    }
    // The page templates suit the new album's first page.
    m_imageList->FillList();
}

void CFolvexView::ShowOpenedFirstPage()
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_canvasView)
        return;
    // The slot the canvas holds from now on, should anything store it.
    m_document->m_currentSlot = 0;
    CanvasController& canvas = m_canvasView->Controller();
    canvas.SetAlbum(album);
    canvas.AfterPlacement(canvas.ShowAlbumPage(*album, 0), 1);
    // Painted now: the open goes on without an event in between.
    m_canvasView->viewport()->repaint();
}

void CFolvexView::installPagePreviews()
{
    m_initThread = new InitViewThread(this);
    connect(m_initThread, &InitViewThread::pageRendered, this, &CFolvexView::onPageRendered);
    connect(m_initThread, &InitViewThread::finished, this, [this] {
        m_previewsPending = false;
        if (m_previewsDropped)
            StartBackgroundPreviews();
    });
}

void CFolvexView::onPageRendered(int slot, const QImage& preview, const QImage& thumbnail)
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || slot >= album->GetSlotCount())
        return;
    if (int(album->m_pageCache.size()) < slot + 1)
        album->m_pageCache.resize(size_t(slot) + 1);
    // A page the canvas rendered since is newer than the worker's copy.
    if (!album->m_pageCache[size_t(slot)].isNull())
        return;
    if (!m_initThread->IsPreparedPage(*album, slot)) {
        // The slot holds another page now: that one is drawn afresh.
        m_previewsDropped = true;
        return;
    }
    album->m_pageCache[size_t(slot)] = preview;
    if (m_listKind == ListAlbumPages && m_imageList) {
        // Drawn beside the preview when the list's item size was known;
        // a burst of previews would otherwise keep this thread drawing.
        if (!m_imageList->SetPageThumbnailDrawn(slot, thumbnail))
            m_imageList->SetPageThumbnail(slot, preview, *album);
    }
}

QSize CFolvexView::pageListItemSize() const
{
    return m_listKind == ListAlbumPages && m_imageList ? m_imageList->Layout().Thumb() : QSize();
}

void CFolvexView::RunPageInitialisation(int mode)
{
    CAlbumData* album = m_document->GetAlbum();
    // The worker's previews are of the filled pages, not of the empty ones
    // the canvas may have drawn.
    if (mode == InitViewThread::kApplyTemplates)
        album->m_pageCache.assign(size_t(album->GetSlotCount()), QImage());
    CancelBackgroundPreviews();
    m_initThread->SetListThumbnailSize(pageListItemSize());
    m_initThread->Prepare(*album, mode, m_document->m_pagePairs, m_document->GetWorkingStorage());
    // The worker reads the pages while the dialog's loop runs timers; from
    // the window's first paint, when that is still to come (at the start,
    // with an album named on the command line).
    std::shared_future<void> painted;
    QMetaObject::Connection onPaint;
    auto* frame = qobject_cast<CMainFrame*>(window());
    if (frame && frame->isVisible() && !frame->IsPainted()) {
        auto paint = std::make_shared<std::promise<void>>();
        painted = paint->get_future().share();
        onPaint = connect(frame, &CMainFrame::firstPainted, this, [paint] { paint->set_value(); },
                          Qt::SingleShotConnection);
    }
    const DocumentBusyHold busy(m_document);
    CInitViewProgress dialog(*m_initThread, this, painted);
    m_modalPreviews = true;
    dialog.DoModal();
    m_modalPreviews = false;
    disconnect(onPaint);
    (void)m_initThread->InstallPages(*album); // a cancelled run leaves the pages as they were
}

void CFolvexView::CancelBackgroundPreviews()
{
    disconnect(m_previewsAfterPaint);
    m_previewsWanted = false;
    m_previewsPending = false;
    m_previewsInterrupted = false;
    m_previewsDropped = false;
    if (m_initThread)
        m_initThread->Stop();
}

void CFolvexView::StopPageInitialisation()
{
    if (!m_initThread)
        return;
    // Previews of a background run not yet made are made again, of the
    // pages in their new order, once the command that stopped them is done.
    if (m_previewsPending && !m_previewsInterrupted) {
        m_previewsInterrupted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_previewsInterrupted)
                    StartBackgroundPreviews();
            },
            Qt::QueuedConnection);
    }
    m_previewsPending = false;
    m_initThread->Stop();
}

void CFolvexView::InitAllPages()
{
    CAlbumData* album = m_document->GetAlbum();
    CanvasController& canvas = m_canvasView->Controller();
    album->m_albumName = platform::ToGbk(m_document->GetTitle());
    m_document->m_state = CFolvexDoc::StateReady;
    // Never the file of the album this one replaced.
    m_albumPath = m_document->GetPathName().isEmpty() ? DocumentCommands::UntitledPath() : m_document->GetPathName();
    const int n = album->GetSlotCount();
    canvas.SetAlbum(album);
    // Every page passes once through the canvas, from the last to the
    // cover, and is stored as placed there (its record made); only the
    // cover is drawn now. The others get their previews from the worker
    // once the window is on the screen.
    for (int i = n - 1; i >= 1; --i) {
        m_document->m_currentSlot = i;
        const int position = i < int(album->m_ringPositions.size()) ? int(album->m_ringPositions[size_t(i)]) : 0;
        canvas.SetUndoSet(album->m_pageSlots[size_t(i)].get(), position);
        canvas.PlacePage(*album, i, true);
        canvas.StorePageInto(*album, i);
    }
    m_document->m_currentSlot = 0;
    canvas.AfterPlacement(canvas.ShowAlbumPage(*album, 0), 1);
    StartWaitingPageThumbnails();
    StoreCanvasPage();
    UpdatePageLabel(0, true);
    m_canvasView->setFocus();
    StartBackgroundPreviews();
}

void CFolvexView::StartBackgroundPreviews()
{
    m_previewsInterrupted = false;
    m_previewsWanted = true;
    auto* frame = qobject_cast<CMainFrame*>(window());
    if (frame && !frame->IsPainted()) {
        if (!m_previewsAfterPaint)
            m_previewsAfterPaint = connect(frame, &CMainFrame::firstPainted, this, [this] {
                disconnect(m_previewsAfterPaint);
                startPreviewRun();
            });
        return;
    }
    startPreviewRun();
}

void CFolvexView::startPreviewRun()
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    // A run behind the progress dialog (the first paint may come in its
    // loop) makes every preview of the album itself.
    if (!album || m_modalPreviews || !m_previewsWanted)
        return;
    if (m_document->IsAlbumFileBusy()) {
        // A save's worker holds the album: once it is done.
        QTimer::singleShot(20, this, &CFolvexView::startPreviewRun);
        return;
    }
    m_previewsWanted = false;
    m_previewsDropped = false;
    m_previewsPending = true;
    m_initThread->SetListThumbnailSize(pageListItemSize());
    m_initThread->Prepare(*album, InitViewThread::kReloadPages);
    m_initThread->StartInBackground();
}

void CFolvexView::OnPageContentChanged(int what)
{
    emit pageContentChanged(what);
    OnListRefresh(what);
}

void CFolvexView::OnListRefresh(int what)
{
    if (!m_imageList)
        return;
    if (what == 0 || (what == 1 && m_listKind == ListPhotos))
        m_imageList->viewport()->update();
    else if (what == 2 && m_listKind == ListPageTemplates)
        m_imageList->FillList();
}
