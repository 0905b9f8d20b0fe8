// The main view's side of the resource library: the thumbnail pane's
// folders, the list buttons, the choosers and the web template page.

#include "shell/CFolvexView.h"

#include "document/CEnvParam.h"
#include "library/LibraryFolders.h"
#include "library/ui/CBackgrndDlg.h"
#include "library/ui/CDirSelectDlg.h"
#include "online/SystemInfoQueries.h"
#include "platform/Gbk.h"
#include "shell/CImageListView.h"
#include "shell/CXPButton.h"

// Routes each library command id to m_library.Run; the id is captured by value, as the loop
// variable is gone when the handler runs.
void CFolvexView::installLibraryCommands()
{
    for (int id : LibraryCommands::Ids())
        SetCommandHandler(id, [this, id] { m_library.Run(id); });
    // The list starts on the photo folder.
    ListFolder(1, 0, library_folders::RememberedToLocal(Env().m_folders[RememberedPhotos]), false, true);
}

// Does nothing without a thumbnail pane. RestoreScrollPos is called while the pane's fields still
// describe the previous list, and FillList comes last, once they describe the new one.
void CFolvexView::ListFolder(int kind, int category, const QString& folder, bool deletable, bool resetScroll)
{
    if (!m_imageList)
        return;
    m_imageList->RestoreScrollPos(category, kind, resetScroll);
    m_imageList->m_deletable = deletable ? 1 : 0;
    m_imageList->m_category = category;
    m_imageList->m_kind = kind;
    m_imageList->m_folder = folder;
    m_imageList->FillList();
}

// Walks both tab rows with one index, so m_horizontalTabs must be at least as long as
// m_verticalTabs. The tab whose "command" property equals command becomes variant 2, the current
// look, and the others go back to 1.
void CFolvexView::MarkListButtons(int command)
{
    const int kind = LibraryCommands::KindOfCommand(command);
    for (std::size_t i = 0; i < m_verticalTabs.size(); ++i) {
        for (CXPButton* tab : {m_verticalTabs[i], m_horizontalTabs[i]}) {
            const bool mine = tab->property("command").toInt() == command;
            tab->m_variant = mine ? 2 : 1;
            tab->update();
        }
    }
    // The category tabs at the side are drawn by the view.
    if (kind)
        update();
}

// Cancelling gives nullopt, which a caller can tell apart from an empty folder name.
std::optional<QString> CFolvexView::ChooseFolder(int kind, const QString& start)
{
    CDirSelectDlg dialog(start, kind, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_folder;
}

// Position and folder are read back from the dialog rather than from the arguments, so changes
// made there reach the caller.
std::optional<BackgroundChoice> CFolvexView::ChooseBackground(int position, const QString& folder)
{
    CBackgrndDlg dialog(position, folder, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return BackgroundChoice{dialog.m_chosenFile, dialog.m_position, dialog.m_folder};
}

void CFolvexView::ShowWebTemplatePage()
{
    // The field holds GBK bytes and must be converted before it can serve as a QString.
    ShowHtmlPage(platform::FromGbk(GetSystemInfoField("HttpTemplate")));
}
