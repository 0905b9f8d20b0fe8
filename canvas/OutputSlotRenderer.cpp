#include "canvas/OutputSlotRenderer.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/OutputRenderingScope.h"

QImage RenderSlotForOutput(const CAlbumData& album, int slot, bool transparent)
{
    if (slot < 0 || slot >= album.GetSlotCount())
        return {};
    const OutputRenderingScope output;
    CanvasController controller;
    // Only the slot's current page: its undo steps are not drawn.
    controller.PlacePage(album, slot, false);
    const CCanvasUndo* page = album.GetCurrentPage(slot);
    controller.LoadPage(page ? ClonePageRecord(*page) : nullptr);
    controller.PlacePage(album, slot, false);
    return controller.RenderPageBitmap(0, 0, 0, 1, transparent ? 1 : 0);
}
