#include "shell/CArtfontshapeView.h"
#include "shell/CFolvexView.h"

void CFolvexView::installFormatControls()
{
    auto* toolbar = new CArtfontshapeView(this);
    toolbar->m_modeSource = [this] { return m_toolbarMode; };
    toolbar->m_canvasCommand = [this](int id) { CanvasCommand(id); };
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
