#include "canvas/OutputSlotRenderer.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/OutputRenderingScope.h"

#include <algorithm>

QImage RenderSlotForOutput(const CAlbumData& album, int slot, bool transparent)
{
    if (slot < 0 || slot >= album.GetSlotCount())
        return {};
    const OutputRenderingScope output;
    CanvasController controller;
    // Only the slot's current page: its undo steps are not drawn.
    controller.PlacePage(album, slot, false);
    const CCanvasUndo* page = album.GetCurrentPage(slot);
    std::unique_ptr<CCanvasUndo> record;
    if (page && page->m_pageRect.right > page->m_pageRect.left && page->m_pageRect.bottom > page->m_pageRect.top) {
        record = ClonePageRecord(*page);
    } else {
        // A slot never edited is a blank page of the spread's size, whatever
        // the canvas window would make of it.
        const QSizeF mm = album.GetSpreadSize(slot);
        record = std::make_unique<CCanvasUndo>();
        record->m_pageWidth = float(mm.width());
        record->m_pageHeight = float(mm.height());
        record->m_pageRect = IntRect{0, 0, std::max(1, int(mm.width() * 4)), std::max(1, int(mm.height() * 4))};
        record->m_slotNumber = slot;
    }
    controller.LoadPage(std::move(record));
    controller.PlacePage(album, slot, false);
    return controller.RenderPageBitmap(0, 0, 0, 1, transparent ? 1 : 0);
}
