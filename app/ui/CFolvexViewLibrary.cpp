// The main view's side of the resource library: the thumbnail pane's
// folders, the list buttons, the choosers and the web template page.

#include "app/ui/CFolvexView.h"

#include "document/CEnvParam.h"
#include "document/RecoveryList.h"
#include "library/LibraryFolders.h"
#include "library/PackFile.h"
#include "library/ui/CBackgrndDlg.h"
#include "library/ui/CDirSelectDlg.h"
#include "online/SystemInfoQueries.h"
#include "online/ui/CGethttpFile.h"
#include "platform/Gbk.h"
#include "platform/ProgressState.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CResourceView.h"
#include "platform/ui/CXPButton.h"

void CFolvexView::installLibraryCommands()
{
    // The id is captured by value, so each handler keeps its own after the loop ends.
    for (int id : LibraryCommands::Ids())
        SetCommandHandler(id, [this, id] { m_library.Run(id); });
    // The list starts on the photo folder.
    ListFolder(1, 0, library_folders::RememberedToLocal(Env().m_folders[RememberedPhotos]), false, true);
}

void CFolvexView::ListFolder(int kind, int category, const QString& folder, bool deletable, bool resetScroll)
{
    if (!m_imageList)
        return;
    // Runs before the fields below are overwritten, so the pane still holds the old category and
    // kind while it receives the new ones as arguments.
    m_imageList->RestoreScrollPos(category, kind, resetScroll);
    m_imageList->m_deletable = deletable ? 1 : 0;
    m_imageList->m_category = category;
    m_imageList->m_kind = kind;
    m_imageList->m_folder = folder;
    // Comes last, since the list is to be filled from the folder, kind and category just set.
    m_imageList->FillList();
}

void CFolvexView::OnTemplatesForPage(int lParam)
{
    // Other values of lParam are ignored and leave the list kind as it was.
    if (lParam != kTemplatesOfSample)
        return;
    m_listKind = 1;
    m_library.ShowCurrentTemplate(Env().m_pickedTemplate);
}

void CFolvexView::MarkListButtons(int command)
{
    const int kind = LibraryCommands::KindOfCommand(command);
    // One index serves both tab rows, so m_horizontalTabs must have at least as many entries as
    // m_verticalTabs.
    for (std::size_t i = 0; i < m_verticalTabs.size(); ++i) {
        for (CXPButton* tab : {m_verticalTabs[i], m_horizontalTabs[i]}) {
            const bool mine = tab->property("command").toInt() == command;
            // Every tab is set, not just the chosen one, so the previously marked tab falls back
            // to variant 1.
            tab->m_variant = mine ? 2 : 1;
            tab->update();
        }
    }
    // The category tabs at the side are drawn by the view.
    if (kind)
        update();
}

// A cancelled dialog gives nullopt, which callers can tell apart from a chosen folder.
std::optional<QString> CFolvexView::ChooseFolder(int kind, const QString& start)
{
    CDirSelectDlg dialog(start, kind, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.m_folder;
}

std::optional<BackgroundChoice> CFolvexView::ChooseBackground(int position, const QString& folder)
{
    CBackgrndDlg dialog(position, folder, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return BackgroundChoice{dialog.m_chosenFile, dialog.m_position, dialog.m_folder};
}

void CFolvexView::ShowWebTemplatePage()
{
    const QString address = platform::FromGbk(GetSystemInfoField("HttpTemplate")).trimmed();
    const QUrl url(address);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    // Album samples are taken from the service's own page host only.
    if (CResourceView* pane = HtmlPane())
        pane->SetServiceHosts({url.host()});
    ShowHtmlPage(address);
}

// Makes the pane on first use and returns the same one afterwards.
CResourceView* CFolvexView::HtmlPane()
{
    if (auto* pane = qobject_cast<CResourceView*>(m_htmlPane.data()))
        return pane;
    // A pane of another type already holds the place: it is kept, and the caller gets null and
    // must test for it.
    if (m_htmlPane)
        return nullptr;
    auto* pane = new CResourceView(this);
    pane->m_installSample = [this](const QUrl& address) { InstallSampleFrom(address); };
    connect(pane, &CResourceView::backRequested, this, [this] { OnCommand(CResourceView::kBackCommand); });
    InstallHtmlPane(pane);
    return pane;
}

void CFolvexView::InstallSampleFrom(const QUrl& address)
{
    // Declared before the download, which holds its address, so it is destroyed after it.
    platform::ProgressState state;
    state.SetStatus(QStringLiteral("正在下载画册样册......"));
    CGethttpFile download(this, &state);
    download.m_remotePath = address.toString();
    if (download.exec() != QDialog::Accepted)
        return;
    const QString file = download.m_localPath;
    // The pack is installed whatever list is showing. Only a result of 1 with list kind 6 still
    // current switches the list to kind 1 and runs command 115.
    if (::InstallTemplatePack(file, library_folders::Writable(QStringLiteral("template")), 0) == 1 &&
        m_listKind == 6) {
        SetListKind(1);
        OnCommand(115);
    }
    // The downloaded pack goes with the next clean-up of temporary files.
    (void)SetRecoveryListEntry(file, QString(), 0); // unlisted, it is only left in the temporary folder
}
