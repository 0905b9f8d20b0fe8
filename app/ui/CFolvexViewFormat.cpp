/*
 * Builds the view's format toolbar once and ties the two together. The toolbar reaches the view
 * through callbacks for its mode, canvas commands and the spacing dialog, while the view's signals
 * tell it when to refresh or to drop its popups.
 */
#include "elements/text/ui/CPhotoshapeDlg.h"
#include "elements/text/ui/CSetfontLeading.h"
#include "app/ui/CArtfontshapeView.h"
#include "app/ui/CFolvexView.h"

void CFolvexView::installFormatControls()
{
    // A second call would build another toolbar and connect the signals twice.
    if (m_formatToolbar)
        return;
    auto* toolbar = new CArtfontshapeView(this);
    toolbar->m_modeSource = [this] { return m_toolbarMode; };
    toolbar->m_canvasCommand = [this](int id) { CanvasCommand(id); };
    toolbar->m_runSpacingDialog = [this] { return CSetfontLeading::Ask(this); };
    // Child of the toolbar, so the pointer captured below lives as long as the callback's owner.
    auto* photoShapes = new CPhotoshapeDlg(toolbar);
    toolbar->m_showPhotoShapePanel = [photoShapes](QPoint at) { photoShapes->ShowAt(at); };
    m_formatToolbar = toolbar;
    InstallFormatToolbar(toolbar, toolbar);
    // Message 1130 in the classic style: the toolbar shows the current style.
    connect(this, &CFolvexView::selectionKindChanged, toolbar, [this, toolbar] {
        if (!RibbonStyle())
            toolbar->UpdateToolbarState();
    });
    // Message 1265: the format dialog forgets its colour menus.
    connect(this, &CFolvexView::popupClosed, toolbar, [toolbar] { toolbar->OnPopupClosed(); });
}
