/*
 * Copies an album's values and each slot's current page into a private CAlbumData, so that pages
 * can be rendered from the copy. The constructor does all the copying. Both rendering methods then
 * go through slotContent, which joins a copied page to the copied album and the fly page setting,
 * and hand the result to PageRenderer. DocumentBusyHold is independent of the snapshot and only
 * raises the document's m_fileWork count while it lives.
 */
#include "document/AlbumPageSnapshot.h"

#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/PageRenderer.h"
#include "document/tagALBUMTYPE.h"

#include <algorithm>

namespace {

constexpr double kMmPerInch = 25.4;

} // namespace

AlbumPageSnapshot::AlbumPageSnapshot(const CAlbumData& album) : m_album(std::make_unique<CAlbumData>())
{
    CAlbumData& a = *m_album;
    // Comes before the single assignments, so the album's own values win over whatever the type
    // sets.
    a.FromAlbumType(album.ToAlbumType());
    a.m_binding = album.m_binding;
    a.m_typeName = album.m_typeName;
    a.m_pageWidth = album.m_pageWidth;
    a.m_pageHeight = album.m_pageHeight;
    a.m_reservedWidth = album.m_reservedWidth;
    a.m_reservedHeight = album.m_reservedHeight;
    a.m_softCoverAllowance = album.m_softCoverAllowance;
    a.m_hardCoverWidening = album.m_hardCoverWidening;
    a.m_spineWidth = album.m_spineWidth;
    a.m_basePrice = album.m_basePrice;
    a.m_pageCount = album.m_pageCount;
    a.m_basePageCount = album.m_basePageCount;
    a.m_resolutionX = album.m_resolutionX;
    a.m_resolutionY = album.m_resolutionY;
    a.m_albumName = album.m_albumName;
    a.m_extraValue = album.m_extraValue;
    a.m_extraText1 = album.m_extraText1;
    a.m_extraText2 = album.m_extraText2;
    a.m_separatePages = album.m_separatePages;
    a.m_singlePage = album.m_singlePage;
    const int n = album.GetSlotCount();
    a.m_pageSlots.resize(size_t(n));
    a.m_ringPositions.assign(size_t(n), 0);
    for (int slot = 0; slot < n; ++slot) {
        a.m_pageSlots[size_t(slot)] = CAlbumData::MakeRing();
        const CCanvasUndo* page = album.GetCurrentPage(slot);
        std::unique_ptr<CCanvasUndo> copy;
        if (page) {
            copy = ClonePageRecord(*page);
        } else {
            // Never edited: what the canvas shows for it, a blank page of the
            // spread's size.
            const QSizeF mm = album.GetSpreadSize(slot);
            copy = std::make_unique<CCanvasUndo>();
            copy->m_pageWidth = float(mm.width());
            copy->m_pageHeight = float(mm.height());
            // Four units per millimetre, truncated, and at least 1 a side so that the page has an
            // extent: 200.6 x 150 mm gives 802 x 600.
            copy->m_pageRect = IntRect{0, 0, std::max(1, int(mm.width() * 4)), std::max(1, int(mm.height() * 4))};
            copy->m_slotNumber = slot;
        }
        // Stored at the back because that is where GetCurrentPage has to find it while the slot's
        // ring position is 0.
        a.m_pageSlots[size_t(slot)]->back() = std::move(copy);
    }
    // Taken once, so a setting changed during an export cannot lay out some slots differently from
    // others.
    m_flyPageEdit = Env().m_allowFlyPageEdit != 0;
}

AlbumPageSnapshot::~AlbumPageSnapshot() = default;

QSize AlbumPageSnapshot::AlbumPixelSize(int slot) const
{
    const QSizeF mm = SpreadSize(slot);
    // For example, 210 mm at a resolution of 300 is 2480.3, which gives 2480 pixels.
    return QSize(static_cast<int>(mm.width() * m_album->m_resolutionX / kMmPerInch),
                 static_cast<int>(mm.height() * m_album->m_resolutionY / kMmPerInch));
}

std::optional<PageContent> AlbumPageSnapshot::slotContent(int slot) const
{
    if (slot < 0 || slot >= SlotCount())
        return std::nullopt;
    CCanvasUndo* page = m_album->GetCurrentPage(slot);
    if (!page)
        return std::nullopt;
    PageContent content = PageContentOf(*page, m_album.get(), m_flyPageEdit);
    content.geometry.PlaceSlot(*m_album, slot, m_flyPageEdit);
    return content;
}

bool AlbumPageSnapshot::WriteSlotJpeg(int slot, QIODevice& device, int quality) const
{
    std::optional<PageContent> content = slotContent(slot);
    if (!content)
        return false;
    OutputRenderOptions options;
    options.albumSize = true;
    return PageRenderer::WritePageJpeg(*content, options, device, quality);
}

QImage AlbumPageSnapshot::RenderSlot(int slot, QSize size, bool transparent) const
{
    std::optional<PageContent> found = slotContent(slot);
    if (!found)
        return {};
    PageContent& content = *found;
    OutputRenderOptions options;
    options.transparent = transparent;
    // A QSize is empty when either side is 0 or less, so 800 x 0 also falls back to the album's
    // size.
    if (size.isEmpty()) {
        options.albumSize = true;
    } else {
        options.width = size.width();
        options.height = size.height();
    }
    return PageRenderer::RenderPageBitmap(content, options);
}

// A null document makes the hold do nothing; any other must outlive it, as the destructor lowers
// the count again.
DocumentBusyHold::DocumentBusyHold(CFolvexDoc* document) : m_document(document)
{
    if (m_document)
        ++m_document->m_fileWork;
}

DocumentBusyHold::~DocumentBusyHold()
{
    if (m_document)
        --m_document->m_fileWork;
}
