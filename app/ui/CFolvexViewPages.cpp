// The main view's side of the thumbnail pane: the album page list and the
// page previews.

#include "app/ui/CFolvexView.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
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
#include <QApplication>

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
            const QImage& page = m_canvasView->Controller().m_pageBitmap;
            album->m_pageCache[size_t(slot)] = page;
            if (m_listKind == ListAlbumPages && m_imageList)
                m_imageList->SetPageThumbnail(slot, page);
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

void CFolvexView::FillAlbumPageList()
{
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_imageList)
        return;
    const int count = album->GetSlotCount();
    const int last = album->GetLastSlot();
    const bool single = album->m_singlePage != 0;
    QStringList names;
    ThumbnailWorker::PageJob job;
    // The worker draws copies: the album's pages stay the user interface's.
    job.album = InitViewThread::GeometryOf(*album);
    for (int slot = 0; slot < count; ++slot) {
        names << PageNavigation::PagePart(slot, last, single);
        const QImage preview = slot < int(album->m_pageCache.size()) ? album->m_pageCache[size_t(slot)] : QImage();
        job.previews.push_back(preview);
        const CCanvasUndo* page = album->GetCurrentPage(slot);
        job.pages.push_back(preview.isNull() && page ? ClonePageRecord(*page) : nullptr);
    }
    m_imageList->m_kind = ListAlbumPages;
    m_imageList->FillPages(names, std::move(job), m_document->m_currentSlot);
}

void CFolvexView::RefillThumbnailPane()
{
    if (!m_imageList)
        return;
    if (m_listKind == ListAlbumPages) {
        OnShowAlbumPages();
        return;
    }
    // The page templates suit the new album's first page.
    m_imageList->FillList();
}

void CFolvexView::installPagePreviews()
{
    m_initThread = new InitViewThread(this);
    connect(m_initThread, &InitViewThread::pageRendered, this, [this](int slot, const QImage& preview) {
        CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
        if (!album || slot >= album->GetSlotCount())
            return;
        if (int(album->m_pageCache.size()) < slot + 1)
            album->m_pageCache.resize(size_t(slot) + 1);
        // A page the canvas rendered since is newer than the worker's copy.
        if (!album->m_pageCache[size_t(slot)].isNull())
            return;
        album->m_pageCache[size_t(slot)] = preview;
        if (m_listKind == ListAlbumPages && m_imageList)
            m_imageList->SetPageThumbnail(slot, preview);
    });
}

void CFolvexView::RunPageInitialisation(int mode)
{
    CAlbumData* album = m_document->GetAlbum();
    // The worker's previews are of the filled pages, not of the empty ones
    // the canvas may have drawn.
    if (mode == InitViewThread::kApplyTemplates)
        album->m_pageCache.assign(size_t(album->GetSlotCount()), QImage());
    m_initThread->Prepare(*album, mode, m_document->m_pagePairs, m_document->GetWorkingStorage());
    CInitViewProgress dialog(*m_initThread, this);
    dialog.DoModal();
    m_initThread->InstallPages(*album);
}

void CFolvexView::StopPageInitialisation()
{
    if (m_initThread)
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
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int n = album->GetSlotCount();
    canvas.m_album = album;
    if (n >= 2)
        m_canvasView->setUpdatesEnabled(false);
    m_document->m_currentSlot = std::max(0, n - 1);
    canvas.SetUndoSet(n > 0 ? album->m_pageSlots[size_t(n - 1)].get() : nullptr, 0);
    RefreshCanvas(1);
    for (int i = n - 2; i >= 0; --i) {
        canvas.StorePageInto(*album, i + 1);
        m_document->m_currentSlot = i;
        const int position = i < int(album->m_ringPositions.size()) ? int(album->m_ringPositions[size_t(i)]) : 0;
        canvas.SetUndoSet(album->m_pageSlots[size_t(i)].get(), position);
        if (i == 0)
            m_canvasView->setUpdatesEnabled(true);
        RefreshCanvas(1);
    }
    StoreCanvasPage();
    QApplication::restoreOverrideCursor();
    UpdatePageLabel(0, true);
    m_canvasView->setFocus();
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
