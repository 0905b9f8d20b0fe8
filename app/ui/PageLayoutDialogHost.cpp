/*
 * Gives the canvas a callback that runs the page layout dialog modally and turns its accepted
 * values into the canvas's grid.
 */
#include "app/ui/PageLayoutDialogHost.h"

#include "canvas/CanvasController.h"
#include "document/CAlbumData.h"
#include "library/ui/CPageLayout.h"

void InstallPageLayoutDialog(CanvasController& canvas, QWidget* parent, std::function<const CAlbumData*()> album)
{
    // The canvas and the parent are captured without being owned, so both must outlive the
    // callback.
    canvas.SetPageLayoutDialog([&canvas, parent, album = std::move(album)](CanvasController::PageLayoutGrid& grid) {
        // The album is asked for at each opening; with none, the page counts as single and
        // bothPages ends up false.
        const CAlbumData* a = album ? album() : nullptr;
        const bool singlePageAlbum = !a || a->m_singlePage;
        CPageLayout dialog(canvas.AlbumParam().m_spreadWidth, canvas.AlbumParam().m_spreadHeight, singlePageAlbum,
                           parent);
        // A cancelled dialog leaves the caller's grid as it was.
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const PageLayoutValues& v = dialog.Values();
        grid.photoWidth = v.photoWidth;
        grid.photoHeight = v.photoHeight;
        grid.left = v.borderX;
        grid.top = v.borderY;
        grid.spacingX = v.spacingX;
        grid.spacingY = v.spacingY;
        grid.columns = v.across;
        grid.rows = v.down;
        // A grid on each page of a spread, or one over the whole of it.
        grid.bothPages = !singlePageAlbum && v.singlePageLayout == 1;
        return true;
    });
}
