// The main view's side of the thumbnail pane: the album page list and the
// page previews.

#include "shell/CFolvexView.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CFolvexDoc.h"
#include "shell/CImageListView.h"
#include "shell/PageNavigation.h"
#include "shell/ThumbnailListing.h"

// The slot is remembered even while there is no pane to select it in.
void CFolvexView::SetPaneCurrentPage(int slot)
{
    m_paneCurrentPage = slot;
    if (m_imageList)
        m_imageList->m_selectedItem = slot;
}

// Stores the canvas's current page bitmap as the preview of the page's slot. kLastSpreadSlot is a
// marker, not an index, and is first turned into the album's last slot; a slot outside the album
// stores nothing. The signal goes out in either case, with the index as it came in.
void CFolvexView::OnPagePreview(int pageIndex)
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (album && m_canvasView) {
        const int slot = pageIndex == CAlbumParam::kLastSpreadSlot ? album->GetLastSlot() : pageIndex;
        if (slot >= 0 && slot < album->GetSlotCount()) {
            // The cache grows on demand. With 3 entries and slot 5 it gets 6, and slots 3 and 4
            // hold null images, which FillAlbumPageList takes as having no preview yet.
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
    // Set along with the fill, because OnPagePreview passes new previews to the pane only while
    // this kind is current.
    m_listKind = ListAlbumPages;
    FillAlbumPageList();
    update();
}

// Builds names, previews and page records with one entry per slot, so that an index means the same
// page in all three. A record is cloned only where no preview is cached; elsewhere a nullptr holds
// the place.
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
    job.album = std::make_unique<CAlbumData>();
    // Only the geometry is copied; the worker hands this album to the page renderer when it draws
    // a page that has no preview.
    job.album->m_binding = album->m_binding;
    job.album->m_singlePage = album->m_singlePage;
    job.album->m_separatePages = album->m_separatePages;
    job.album->m_resolutionX = album->m_resolutionX;
    job.album->m_resolutionY = album->m_resolutionY;
    job.album->m_pageWidth = album->m_pageWidth;
    job.album->m_pageHeight = album->m_pageHeight;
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
