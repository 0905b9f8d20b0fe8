#include "canvas/OutputSlotRenderer.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "document/OutputRenderingScope.h"

QImage RenderSlotForOutput(const CAlbumData& album, int slot, bool transparent)
{
    if (slot < 0 || slot >= album.GetSlotCount())
        return {};
    const OutputRenderingScope output;
    CanvasController controller;
    controller.ShowAlbumPage(album, slot);
    return controller.RenderPageBitmap(0, 0, 0, 1, transparent ? 1 : 0);
}
