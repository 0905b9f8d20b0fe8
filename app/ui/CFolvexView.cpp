/*
 * Builds the main editing view and keeps its parts in step: a canvas, a thumbnail pane, an
 * optional HTML pane and either skinned buttons or a ribbon frame. User actions arrive as command
 * ids at OnCommand, which looks up the handler registered in the constructor. Page changes run
 * through OnPageSwitch, which stores the canvas into the old slot before loading the new one.
 * layoutChildren computes the canvas and list areas and puts them into the shared Env(), where
 * paintEvent reads them back. Buttons, tabs and labels must exist before a pane is installed,
 * because installing one lays everything out at once.
 */
#include "app/ui/CFolvexView.h"
#include "app/ui/OrderCommands.h"

#include "app/CanvasCommands.h"
#include "app/SystemSettings.h"
#include "app/CanvasControllerServices.h"
#include "app/CommandRegistry.h"
#include "app/DocumentCommands.h"
#include "app/InitViewThread.h"
#include "app/PageNavigation.h"
#include "app/PageTemplateDrop.h"
#include "app/ShellPictures.h"
#include "app/ThumbnailListing.h"
#include "app/ViewLayout.h"
#include "app/ViewMenus.h"
#include "app/ui/AccountCommands.h"
#include "app/ui/AlbumOutputCommands.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CAdviceDlg.h"
#include "app/ui/CAlbumPrev.h"
#include "app/ui/CArtfontshapeView.h"
#include "platform/ui/CBmpButtonST.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMyToolTipCtrl.h"
#include "app/ui/CPageInfo.h"
#include "app/ui/CSystemSet.h"
#include "app/ui/CTitleStatic.h"
#include "app/ui/CWinXPButtonST.h"
#include "app/ui/CanvasExchangeCommands.h"
#include "app/ui/PageColourPopup.h"
#include "app/ui/PageLayoutDialogHost.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/AlbumTypeNames.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CanvasServices.h"
#include "document/CommandIds.h"
#include "document/RecoveryList.h"
#include "library/UserTemplateManager.h"
#include "library/ui/CEditModel.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"
#include "platform/ui/CXPButton.h"

#include "app/ui/FileQuestion.h"
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

// While a worker holds the album file, OnInitPages calls itself again after this many milliseconds
// instead of blocking the GUI thread.
constexpr int kBusyRetryMs = 20;

// One category of the thumbnail list. The kind is compared with m_listKind to find the selected
// tab, the command is what a click sends to OnCommand, and the two captions serve the horizontal
// and the vertical tab row.
struct Tab {
    int kind;
    int command;
    const char* horizontal;
    const char* vertical;
};

// The row index is also the position on screen: ViewLayout and drawCategoryTabs both place a tab
// by it, not by its kind, so the second tab has kind 5. The loops over the tabs count to a literal
// 8, so a change of the row count must reach them and the tab arrays too.
constexpr Tab kTabs[8] = {
    {1, 102, "图片列表", "图片"}, {5, 114, "画册内容", "画册"}, {6, 115, "页面模板", "样板"},
    {3, 106, "图片蒙板", "蒙板"}, {2, 107, "页面插图", "插图"}, {8, 137, "图片镶边", "镶边"},
    {9, 158, "图片模板", "模板"}, {4, 109, "页面背景", "背景"},
};

// The top colour is also the background of the Caption and Top buttons, so that these merge with
// the band paintEvent draws behind them.
const QColor kBandTop(156, 170, 193);
const QColor kBandBottom(208, 212, 221);

// Decodes a UTF-8 literal from the tables above or the command rows; despite the short name it
// looks up no translation.
QString tr8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The document is only pointed to, not owned. Any interface style other than 0 counts as 1, so a
// stored 3 gives the same view as 1. The order of the steps below matters, as several of them call
// back into the half-built view.
CFolvexView::CFolvexView(CFolvexDoc* document, int interfaceStyle, QWidget* parent)
    : QWidget(parent), m_document(document), m_interfaceStyle(interfaceStyle == 0 ? 0 : 1)
{
    setObjectName(QStringLiteral("CFolvexView"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    CEnvParam& env = Env();
    env.SetDocument(document);
    env.SetMainView(this);
    m_albumPath = DocumentCommands::UntitledPath();
    m_listKind = 1;
    // Must come before the first Install call: that call ends in layoutChildren, which uses the
    // buttons, tabs, title label and page label without testing them for null.
    createButtons();
    m_canvasView = new CCanvasView(this, this);
    m_canvasCommands = std::make_unique<CanvasCommands>(m_canvasView->Controller());
    // Takes the canvas commands by reference, so those are made first. The callback lets it ask
    // for a save path with this view as the dialog's parent.
    m_exchangeCommands = std::make_unique<CanvasExchangeCommands>(
        m_canvasView->Controller(), *m_canvasCommands,
        [this](const QString& suffix, const QString& name, const QString& filter) {
            return AskFilePath(this, QFileDialog::AcceptSave, suffix, filter, name);
        });
    // The context menu's choices take the same way as the frame's commands.
    m_canvasView->Controller().SetCommandRoute([this](int id) { m_exchangeCommands->OnCommand(id); });
    // The album is looked up at each call and not captured, so the dialog gets the album the
    // document has at that moment, or null.
    InstallPageLayoutDialog(m_canvasView->Controller(), this,
                            [this] { return m_document ? m_document->GetAlbum() : nullptr; });
    m_canvasAdapter =
        std::make_unique<CanvasControllerServices>(m_canvasView->Controller(), *m_exchangeCommands, document);
    // From here on m_canvas equals m_canvasView, which is the condition under which Controller()
    // returns a controller; before this call it returns null.
    InstallCanvas(m_canvasView, m_canvasAdapter.get(), m_exchangeCommands.get());
    CanvasExchangeCommands::InstallTemplateReaders();
    env.SetMainViewServices(this);
    m_imageList = new CImageListView(this, this);
    InstallThumbnailPane(m_imageList, m_imageList);
    // The four page buttons share one handler; the command id captured by value tells OnNavigate
    // which way to go.
    for (int command : PageNavigation::kCommands)
        SetCommandHandler(command, [this, command] { OnNavigate(command); });
    installDocumentCommands();
    installPagePreviews();
    // Message 1133 from a colour menu: the fill effects dialog.
    SetCommandHandler(MSG_FILL_EFFECTS, [this] { OnFillModeDialog(); });
    // In ribbon style the format controls are put off until the frame has painted once, which
    // keeps their cost out of the first paint. Whoever needs them earlier goes through
    // ToolbarReceiver or FormatToolbar, which install them on demand, so installFormatControls has
    // to bear being called more than once.
    auto* frame = qobject_cast<CMainFrame*>(window());
    if (RibbonStyle() && frame && !frame->IsPainted()) {
        CArtfontshapeView::SettleDefaultFace();
        connect(frame, &CMainFrame::firstPainted, this, [this] { installFormatControls(); }, Qt::SingleShotConnection);
    } else {
        installFormatControls();
    }
    // SetCommandHandler replaces a handler already registered for an id. If an id appeared in two
    // of the lists from here on, the later registration would win, so the order of these loops is
    // part of the routing.
    for (int id : ViewCommands::Ids())
        SetCommandHandler(id, [this, id] { m_viewCommands.Run(id); });
    // Each picker id opens the same picker, so the id is not passed on.
    for (int id : commands::ViewIds(commands::ViewHandler::Picker))
        SetCommandHandler(id, [this] { m_cartoonPicker.Show(); });
    for (int id : commands::ViewIds(commands::ViewHandler::Window))
        SetCommandHandler(id, [this, id] { RunWindowCommand(id); });
    for (int id : commands::ViewIds(commands::ViewHandler::Account))
        SetCommandHandler(id, [this, id] { RunAccountCommand(id); });
    for (int id : commands::ViewIds(commands::ViewHandler::Order))
        SetCommandHandler(id, [this, id] { order_commands::Run(*this, id); });
    InstallPageColourPopup(*this);
    installLibraryCommands();
}

// Returns whether the id is an account command, not whether the user completed the dialog: a
// cancelled registration still gives true.
bool CFolvexView::RunAccountCommand(int id)
{
    switch (id) {
    case IDR_NEWUSER:
        OnRegisterAccount();
        return true;
    case IDD_ACTIVATEUSER:
        OnActivateAccount();
        return true;
    case IDD_MODIFYCOUNT:
        OnModifyAccount();
        return true;
    case IDD_ADVICE: {
        CAdviceDlg dialog(Env().m_accountId, Env().m_accountPassword, this);
        dialog.exec();
        return true;
    }
    default:
        return false;
    }
}

// Lists the ids that have a handler now, in ascending order whatever order the container yields.
// An id whose handler was removed with an empty function no longer appears.
std::vector<int> CFolvexView::HandledCommands() const
{
    std::vector<int> ids(m_handlers.keyBegin(), m_handlers.keyEnd());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void CFolvexView::OnRegisterAccount()
{
    (void)account_commands::RunRegistration(this); // a cancelled one leaves the account as it was
}

void CFolvexView::OnActivateAccount()
{
    account_commands::RunActivation(this);
}

void CFolvexView::OnModifyAccount()
{
    account_commands::RunModification(this);
}

// Tells which part of a split button the mouse is over, so that a handler can tell the main part
// from the drop-down part. An unknown id, another button class or a button without a split gives
// 1.
int CFolvexView::ButtonZone(int id) const
{
    const auto* button = qobject_cast<const CButtonST*>(m_buttons.value(id));
    return button && button->m_splitWidth > 0 ? button->m_hoverZone : 1;
}

namespace {

// Fills a menu recursively. A separator flag is tested first, then a non-empty item list makes a
// submenu, and what remains becomes an action. Only those actions carry a command id in their
// data, which ShowMenu reads back. An item is made checkable only when it is checked, so an
// unchecked one has no check mark column of its own.
void fillMenu(QMenu& target, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (item.separator) {
            target.addSeparator();
        } else if (!item.items.empty()) {
            fillMenu(*target.addMenu(item.text), item.items);
        } else {
            QAction* action = target.addAction(item.text);
            action->setData(item.id);
            action->setEnabled(item.enabled);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

} // namespace

// Runs the menu modally at a point in view coordinates and returns the chosen id, or 0 when it is
// dismissed. Since 0 means no choice, no selectable item should have the id 0. The id is read
// while the popup, which owns its actions, still exists.
int CFolvexView::ShowMenu(const Menu& menu, QPoint at)
{
    QMenu popup(menu.title, this);
    fillMenu(popup, menu.items);
    const QAction* chosen = popup.exec(mapToGlobal(at));
    return chosen ? chosen->data().toInt() : 0;
}

void CFolvexView::RunSolidEffectDialog()
{
    // The frame's own custom 3-D command: one dialog, one way of recording it.
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->OnCommand(ID_3D_CUSTOM);
}

// Asks the clipboard afresh at each call, since other programs can change it at any time; a
// clipboard without data counts as not having the format.
bool CFolvexView::ClipboardHas(const QString& format) const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(format);
}

// Shows the album in a modal dialog that starts at the current slot and fetches each picture
// through RenderPageImage. The dialog lives only for this call, which bounds the use of the
// captured view pointer.
void CFolvexView::RunPreview()
{
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album)
        return;
    CAlbumPrev preview([this](int slot, QSize size) { return RenderPageImage(slot, size); }, m_document->m_currentSlot,
                       CAlbumPrev::LastSlot(album->m_pageCount, album->m_singlePage != 0), this);
    // Full screen also without a window manager to maximise it.
    if (const QScreen* screen = window()->screen())
        preview.setGeometry(screen->availableGeometry());
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

// Draws one slot at the largest size that fits the given one without distorting the page: a 400 by
// 300 spread asked for at 200 by 200 comes out as 200 by 150. A missing album or adapter, a slot
// out of range or an empty spread gives a null image, which callers must expect.
QImage CFolvexView::RenderPageImage(int slot, QSize size)
{
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_canvasAdapter || slot < 0 || slot >= album->GetSlotCount())
        return {};
    const QSizeF page = album->GetSpreadSize(slot);
    if (page.isEmpty())
        return {};
    return m_canvasAdapter->RenderPageImage(slot, page.toSize().scaled(size, Qt::KeepAspectRatio));
}

// Loads the settings into the dialog and writes them back only when it is accepted; on cancel it
// returns false with nothing stored. The canvas pointer handed on can be null when no canvas of
// this view is installed.
bool CFolvexView::RunSettings()
{
    CanvasController* canvas = Controller();
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    const QString stored = platform::SettingsStore::GetString(QString::fromLatin1(CEnvParam::kSettingsKey),
                                                              QStringLiteral("INTERFACESTYLE"));
    // Without an open album the dialog gets 300.0 in place of the album's horizontal resolution.
    CSystemSet dialog(SystemSettings::Load(canvas), album ? album->m_resolutionX : 300.0, Env().m_interfaceStyle,
                      stored, m_accountChecks, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const SystemSettings settings = dialog.Settings();
    settings.Store(canvas);
    Env().m_accountType = dialog.UserType();
    // The new settings may change the areas and colours, so everything is placed and painted
    // again.
    Relayout();
    return true;
}

void CFolvexView::RunAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

// The dialog can add or remove templates however it is closed, so the list is filled again without
// looking at its result.
void CFolvexView::RunTemplateManager()
{
    CEditModel dialog(UserTemplateManager::DefaultRoots(), this);
    dialog.exec();
    if (m_imageList)
        m_imageList->FillList();
}

void CFolvexView::OpenHomePage()
{
    // The service's home page is a setting; only a web address is opened.
    const QUrl url(platform::SettingsStore::GetString(QString::fromLatin1(CEnvParam::kSettingsKey),
                                                      QStringLiteral("HOMEPAGE"),
                                                      QStringLiteral("https://www.velmora.example/")));
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

// Calls the installed popup with the place to open at. False tells the caller that no popup has
// been installed.
bool CFolvexView::ShowColourPopup(QRect place)
{
    if (!m_colourPopup)
        return false;
    m_colourPopup(place);
    return true;
}

void CFolvexView::RebuildList()
{
    // The pane rebuilds its thumbnail cache and fills its list again.
    if (m_paneReceiver)
        m_paneReceiver->OnCommand(VIEW_REFRESH_LIST);
}

void CFolvexView::CloseHtmlPage()
{
    // Back to the editing area, at the size the window has.
    SetHtmlShown(false);
}

// The shape id and mode are captured by value and applied on a later turn of the event loop.
// Should the view be destroyed before that, Qt drops the call.
void CFolvexView::PostApplyCurrentStyle(int shapeId, int mode)
{
    // Posted: the format control's handler returns before the page changes.
    QMetaObject::invokeMethod(
        this, [this, shapeId, mode] { m_viewCommands.ApplyFormat(shapeId, mode); }, Qt::QueuedConnection);
}

void CFolvexView::PageBackgroundChanged()
{
    if (CanvasController* canvas = Controller())
        canvas->RenderPage(1, 1, 1, 1);
}

// Queued, so the caller's handler has returned before OnTemplatesForPage runs.
void CFolvexView::PostTemplatesOfSample()
{
    QMetaObject::invokeMethod(
        this, [this] { OnTemplatesForPage(kTemplatesOfSample); }, Qt::QueuedConnection);
}

// Goes straight to the receiver given to InstallCanvas and does not consult the handler table
// OnCommand uses.
void CFolvexView::CanvasCommand(int id)
{
    if (m_canvasReceiver)
        m_canvasReceiver->OnCommand(id);
}

// The counterpart for the thumbnail pane: the receiver from InstallThumbnailPane gets the id
// directly, and without one nothing happens.
void CFolvexView::PaneCommand(int id)
{
    if (m_paneReceiver)
        m_paneReceiver->OnCommand(id);
}

// Shows the pane first and then tells it where to go. True means that the pane is shown, not that
// the page has loaded.
bool CFolvexView::ShowHtmlPage(const QString& path)
{
    if (!m_htmlPane)
        HtmlPane();
    // Tested again because the call above may leave the view without a pane.
    if (!m_htmlPane)
        return false;
    SetHtmlShown(true);
    // The pane is known here only as a QWidget, so its navigate method is called by name; an
    // installed pane must offer an invokable one that takes a QString.
    QMetaObject::invokeMethod(m_htmlPane, "navigate", Q_ARG(QString, path));
    return true;
}

// Writes what the canvas holds into the document's current slot. A caller that changes slots must
// therefore call it while m_currentSlot still names the old page. With endTyping false a text
// under typing stays open.
void CFolvexView::StoreCanvasPage(bool endTyping)
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_canvasView)
        return;
    CanvasController& canvas = m_canvasView->Controller();
    // A stored page never keeps a text under typing: an emptied one goes.
    if (endTyping && canvas.EditState() != 0)
        canvas.EndTextEditing();
    canvas.StorePageInto(*album, m_document->m_currentSlot);
}

// Moves the canvas to another slot; an invalid slot is ignored with nothing stored. Mode 0 does
// the full work. Modes 1 and 2 stop after rendering, so they start no page turn and leave the undo
// and redo flags as they were.
void CFolvexView::OnPageSwitch(int slot, int mode)
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_canvasView || slot < 0 || slot >= album->GetSlotCount())
        return;
    CanvasController& canvas = m_canvasView->Controller();
    canvas.HidePrompt();
    // Must come before m_currentSlot changes, or the old page's elements would be written into the
    // new slot.
    StoreCanvasPage();
    // The old slot, zoom and canvas position are noted before ShowAlbumPage can change them; the
    // page turn further down compares them with the new ones. Going from slot 3 to 2 passes 1 to
    // StartPageTurn, going from 2 to 3 passes 2, and a switch to slot 0 or to the same slot turns
    // no leaf.
    const int previous = m_document->m_currentSlot;
    const int zoomBefore = canvas.ZoomIndex();
    const QRect placedBefore = m_canvasView->geometry();
    m_document->m_currentSlot = slot;
    canvas.StopPageTurn();
    const IntRect window = canvas.ShowAlbumPage(*album, slot);
    // Forced, since a temporary title belongs to the page being left.
    UpdatePageLabel(slot, true);
    // The two modes differ in one render argument: 1 passes 1 as the second, 2 passes 0.
    if (mode == 1 || mode == 2) {
        canvas.RenderPage(1, mode == 1 ? 1 : 0, 1, 1);
        return;
    }
    // The render reports the selection kind and the zoom (1130, 1125).
    canvas.AfterPlacement(window);
    // In whole view a leaf turns over to the new spread (not to the cover,
    // and only where the window stayed in place).
    if (slot != 0 && slot != previous && zoomBefore == 1 && canvas.ZoomIndex() == 1 &&
        m_canvasView->geometry() == placedBefore)
        canvas.StartPageTurn(slot < previous ? 1 : 2);
    // The undo and redo flags in the environment described the former page, so they are read again
    // from the canvas.
    CEnvParam& env = Env();
    env.SetAddToSelection(0);
    env.SetRedoAvailable(canvas.CanRedo());
    env.SetUndoAvailable(canvas.CanUndo());
    // The skinned undo and redo buttons stay hidden in ribbon style, so only the other style sets
    // them here.
    if (!RibbonStyle()) {
        m_buttons.value(VIEW_UNDO)->setEnabled(env.m_undoAvailable != 0);
        m_buttons.value(VIEW_REDO)->setEnabled(env.m_redoAvailable != 0);
    }
}

// Brings the places that show the page position up to date: the ribbon frame's status pane, the
// page label and the enabled state of the navigation buttons. The force argument concerns only the
// label, where it ends a temporary title.
void CFolvexView::UpdatePageLabel(int slot, bool force)
{
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album)
        return;
    const int last = album->GetLastSlot();
    const bool single = album->m_singlePage != 0;
    if (RibbonStyle()) {
        if (auto* frame = qobject_cast<CMainFrame*>(window())) {
            // A negative index means that there is no zoom level to show, so the frame keeps the
            // one it has.
            if (CanvasZoomIndex() >= 0)
                frame->ShowZoomLevel(CanvasZoomIndex());
            frame->SetStatusPaneText(33921, PageNavigation::StatusText(slot, last, album->m_pageCount, single));
        }
    }
    if (m_pageInfo) {
        // A temporary text stays until its timer ends it or a page switch
        // forces the page's own text.
        if (!m_tempTitleActive || force) {
            // The album keeps its name in GBK, so it is converted before it joins the label text.
            const QString name = platform::FromGbk(album->m_albumName);
            m_pageInfo->m_text = PageNavigation::LabelText(name, slot, last, single);
            if (m_tempTitleActive) {
                m_tempTitleActive = false;
                if (m_tempTitleTimer)
                    m_tempTitleTimer->stop();
            }
        } else {
            m_pageInfo->m_text = m_tempTitle;
        }
        m_pageInfo->update();
    }
    // Enabled answers in the order of kCommands, so the same index pairs an answer with its
    // button.
    const std::array<bool, 4> enabled = PageNavigation::Enabled(slot, last, album->m_pageCount);
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        if (QAbstractButton* b = m_buttons.value(PageNavigation::kCommands[i]))
            b->setEnabled(enabled[i]);
    }
}

// Handles the page buttons. A negative target means there is nowhere to go; the list and the focus
// are still refreshed, so a press at the last page also returns the keyboard to the canvas.
void CFolvexView::OnNavigate(int command)
{
    const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album)
        return;
    // Kept from before the switch, because PageKindMayChange below needs the slot the command
    // started from.
    const int previous = m_document->m_currentSlot;
    const int target = PageNavigation::Target(command, previous, album->GetLastSlot());
    if (target >= 0)
        OnPageSwitch(target, 0);
    // The list of album pages only moves its selection to the new slot. The template list is
    // refilled, which costs more, and only when the new page may be of another kind than the old
    // one.
    if (m_imageList && m_listKind == ListAlbumPages) {
        m_imageList->m_selectedItem = m_document->m_currentSlot;
        m_imageList->EnsureItemVisible();
        m_imageList->viewport()->update();
    } else if (m_imageList && m_listKind == ListPageTemplates && !Env().m_fullScreenPreview) {
        // True only for an album of double pages whose binding is not 1 and while fly page editing
        // is off; any one of these failing makes it false.
        const bool halves = !album->m_singlePage && album->m_binding != 1 && !Env().m_allowFlyPageEdit;
        if (PageNavigation::PageKindMayChange(command, previous, album->GetLastSlot(), halves))
            m_imageList->FillList();
    }
    // The list or a button may have had the focus, so it goes back to the canvas, and the tool
    // returns to mode 0.
    if (m_canvasView) {
        m_canvasView->setFocus();
        m_canvasView->Controller().SetToolMode(0);
    }
}

// Brings the view in line with the document's state after a start, a new album or an open. A new
// album goes to InitAllPages, an opened one shows slot 0 and then reloads its pages, and a photo
// list has its templates applied before slot 0 is shown. In any other state the shown page stays,
// so a repeated call does no harm to it.
void CFolvexView::OnInitPages()
{
    if (m_document && m_document->IsAlbumFileBusy()) {
        // Posted before an open or save whose worker now holds the album:
        // handled once that work is over.
        QTimer::singleShot(kBusyRetryMs, this, &CFolvexView::OnInitPages);
        return;
    }
    // Sent before the album is looked at, so listeners hear it without an album too, but not while
    // the file is still busy.
    emit initPages();
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_canvasView) {
        StartWaitingPageThumbnails();
        return;
    }
    // A copy, because m_state is set to ready below while later tests still need to know how the
    // album arrived.
    const int state = m_document->m_state;
    if (state == CFolvexDoc::StateNewAlbum) {
        InitAllPages();
    } else if (state == CFolvexDoc::StateOpened || state == CFolvexDoc::StatePhotoList) {
        // Handled once, whatever runs while the progress dialog is open.
        m_document->m_state = CFolvexDoc::StateReady;
        m_document->m_currentSlot = 0;
        CanvasController& canvas = m_canvasView->Controller();
        // A photo list's pages are made from its templates first.
        if (state == CFolvexDoc::StatePhotoList) {
            // Painting is off while the templates are applied, so no half-made page shows. It must
            // be switched on again before slot 0 is placed. The page pairs are dropped only after
            // the template pass has run.
            m_canvasView->setUpdatesEnabled(false);
            RunPageInitialisation(InitViewThread::kApplyTemplates);
            m_document->m_pagePairs.clear();
            m_canvasView->setUpdatesEnabled(true);
        }
        // The canvas holds no page of this album yet: slot 0 is loaded, never
        // overwritten with what the canvas held.
        canvas.AfterPlacement(canvas.ShowAlbumPage(*album, 0), 1);
        // An opened album's list items come with the previews the dialog
        // below has drawn; the list's own pass then only fits those.
        if (state != CFolvexDoc::StateOpened)
            StartWaitingPageThumbnails();
        UpdatePageLabel(0, true);
        // For a photo list the pane's items are made anew, as its pages have only just been
        // created; in both cases the selection goes to the first page.
        if (m_listKind == ListAlbumPages && m_imageList) {
            if (state == CFolvexDoc::StatePhotoList)
                FillAlbumPageList();
            m_imageList->m_selectedItem = 0;
            m_imageList->viewport()->update();
        }
        m_canvasView->setFocus();
        // An album without a file is the untitled one of the start folder
        // (also one recovered from an untitled album's autosave).
        if (DocumentCommands::IsUntitled(m_document->GetPathName())) {
            // The document gets an empty path while the view keeps the untitled path in
            // m_albumPath. The test above reads the path, so it has to come before this reset. The
            // album name is stored in GBK, the title as a QString.
            m_document->SetPathName(QString());
            m_albumPath = DocumentCommands::UntitledPath();
            album->m_albumName = platform::ToGbk(QStringLiteral("我的画册"));
            m_document->SetTitle(QStringLiteral("无标题"));
        } else {
            m_albumPath = m_document->GetPathName();
        }
        // The first page shows behind the dialog while the others get their
        // previews.
        if (state == CFolvexDoc::StateOpened)
            RunPageInitialisation(InitViewThread::kReloadPages);
    }
    // An album already initialised shows the page it had.
    StartWaitingPageThumbnails();
    // Reached only with an album present. The type name goes to pane 33920; the page position in
    // pane 33921 is left to UpdatePageLabel.
    if (RibbonStyle()) {
        if (auto* frame = qobject_cast<CMainFrame*>(window())) {
            if (CanvasZoomIndex() >= 0)
                frame->ShowZoomLevel(CanvasZoomIndex());
            frame->SetStatusPaneText(33920, platform::FromGbk(album->m_typeName));
        }
    }
}

// Gives the controller only while the installed canvas is the view's own. After InstallCanvas with
// another widget or with null it returns null, so callers have to test the result.
CanvasController* CFolvexView::Controller() const
{
    return m_canvas && m_canvas == m_canvasView ? &m_canvasView->Controller() : nullptr;
}

// Without the view's own canvas it answers with the index last given to SetCanvasZoom.
int CFolvexView::CanvasZoomIndex() const
{
    return m_canvas && m_canvas == m_canvasView ? m_canvasView->Controller().ZoomIndex() : m_zoomIndex;
}

// Withdraws what the constructor registered in the environment; otherwise callers there would keep
// pointers to a destroyed widget.
CFolvexView::~CFolvexView()
{
    if (m_documentCommands)
        InstallCanvasTemplateReaders(nullptr);
    Env().ForgetMainView(this);
    Env().ForgetMainViewServices(this);
}

// Read from the environment at each call, so a changed look is seen at the next paint by
// refreshInterfaceColour.
QColor CFolvexView::interfaceColour() const
{
    const COLORREF c = Env().m_lookBackground;
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Makes a picture button for a command and registers it. The picture number is captured by value,
// as the bitmap is fetched later, when the button is first shown.
CBmpButtonST* CFolvexView::bmpButton(int id, const QString& caption, int picture, const QString& tooltip)
{
    auto* button = new CBmpButtonST(this);
    button->setText(caption);
    // Most of the view's skinned buttons never show in the ribbon style.
    button->SetBitmapWhenShown([picture] { return ShellPictures::Bitmap(picture); },
                               ShellPictures::TransparentColour(picture));
    button->SetTooltipText(tooltip);
    // The same grey as the bottom band, which suits the Bottom buttons; callers for other places
    // overwrite the three colours after this returns.
    const QColor grey(208, 212, 221);
    button->m_bgIn = button->m_bgOut = button->m_bgFocus = grey;
    addCommandButton(button, id);
    return button;
}

// Gives a button the common font and enters it into m_buttons, where the layout and state code
// finds it by id. A click looks its handler up in OnCommand at that moment, so buttons can be made
// before the handlers are registered. Without a focus policy a click leaves the keyboard where it
// was.
void CFolvexView::addCommandButton(CButtonST* button, int id)
{
    button->m_font = QFont(QStringLiteral("宋体"));
    button->m_font.setPixelSize(12);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    m_buttons.insert(id, button);
}

// The text button counterpart of bmpButton, drawn on the same grey as the bottom band.
CWinXPButtonST* CFolvexView::xpButton(int id, const QString& caption, const QString& tooltip)
{
    auto* button = new CWinXPButtonST(this);
    button->setText(caption);
    button->SetTooltipText(tooltip);
    button->m_roundedBack = 1;
    button->m_bgOut = QColor(208, 212, 221);
    addCommandButton(button, id);
    return button;
}

// Makes a button for each row of the command table that has a skin. layoutChildren walks the same
// table and uses the buttons without a null test, so a row with a new skin needs a button from
// here.
void CFolvexView::createButtons()
{
    using commands::Skin;
    const QColor colour = interfaceColour();
    // Returns pointers to the rows of one skin, in table order. They point into the table itself,
    // so it has to stay in place while the loops run.
    const auto rows = [](Skin skin) {
        std::vector<const commands::ViewRow*> out;
        for (const commands::ViewRow& row : commands::ViewRows()) {
            if (row.skin == skin)
                out.push_back(&row);
        }
        return out;
    };
    for (const commands::ViewRow* t : rows(Skin::ListTool)) {
        CBmpButtonST* b = bmpButton(t->id, QString(), t->picture, tr8(t->tooltip));
        b->m_bgIn = b->m_bgOut = b->m_bgFocus = colour;
    }
    for (int i = 0; i < 8; ++i) {
        // Each category gets two tabs, one for either direction. Both exist all the time, and
        // layoutChildren shows the set that suits the list's place.
        for (int vertical = 1; vertical >= 0; --vertical) {
            auto* tab = new CXPButton(this);
            tab->setText(tr8(vertical ? kTabs[i].vertical : kTabs[i].horizontal));
            tab->m_style = vertical ? 2 : 1;
            tab->m_variant = i == 0 ? 2 : 1;
            tab->m_faceColour = colour;
            tab->setFocusPolicy(Qt::NoFocus);
            const int command = kTabs[i].command;
            // The tabs are not entered in m_buttons; they are reached through the two arrays, and
            // this property keeps the command with the tab.
            tab->setProperty("command", command);
            connect(tab, &QAbstractButton::clicked, this, [this, command] { OnCommand(command); });
            (vertical ? m_verticalTabs : m_horizontalTabs)[std::size_t(i)] = tab;
        }
    }
    for (const commands::ViewRow* t : rows(Skin::Navigation)) {
        CBmpButtonST* b = bmpButton(t->id, QString(), t->picture, tr8(t->tooltip));
        b->m_bgOut = b->m_bgFocus = Qt::white;
        b->m_bgIn = QColor(255, 237, 178);
    }
    // Window buttons are plain CButtonST objects and get no shared font, so the steps that
    // addCommandButton does for the others are written out here, including the entry in m_buttons.
    for (const commands::ViewRow* t : rows(Skin::Caption)) {
        auto* b = new CButtonST(this);
        const int picture = t->picture;
        b->SetBitmapWhenShown([picture] { return ShellPictures::Bitmap(picture); },
                              ShellPictures::TransparentColour(picture));
        b->m_bgIn = b->m_bgOut = b->m_bgFocus = kBandTop;
        b->setFocusPolicy(Qt::NoFocus);
        const int id = t->id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons.insert(id, b);
    }
    // Made on its own ahead of the Bottom buttons; the loop over the Text rows below skips its id.
    xpButton(VIEW_PAGE_COUNT_MENU, tr8(commands::FindViewRow(VIEW_PAGE_COUNT_MENU)->caption),
             tr8(commands::FindViewRow(VIEW_PAGE_COUNT_MENU)->tooltip));
    for (const commands::ViewRow* t : rows(Skin::Bottom)) {
        CBmpButtonST* b = bmpButton(t->id, tr8(t->caption), t->picture, tr8(t->tooltip));
        b->m_align = 1;
        // A split width above 0 makes ButtonZone report the hovered part instead of the fixed 1.
        b->m_splitWidth = t->split;
        b->m_bottomInset = t->band;
        if (t->id == VIEW_INSERT_TEXT)
            b->m_font.setPixelSize(11);
    }
    // The starting state before a page is loaded: nothing to undo or redo, and nothing selected
    // that could be ungrouped. OnUndoState and showCombineOrBreak take over from here.
    m_buttons.value(VIEW_UNDO)->setEnabled(false);
    m_buttons.value(VIEW_REDO)->setEnabled(false);
    m_buttons.value(VIEW_UNGROUP)->hide();
    for (const commands::ViewRow* t : rows(Skin::Text)) {
        // A second button under the same id would replace the first in m_buttons, and the first
        // would stay behind as a child that no layout reaches.
        if (t->id == VIEW_PAGE_COUNT_MENU)
            continue;
        CWinXPButtonST* b = xpButton(t->id, tr8(t->caption), tr8(t->tooltip));
        if (t->id == IDC_SUBMIT)
            b->m_font.setPixelSize(14);
    }
    for (const commands::ViewRow* t : rows(Skin::Return)) {
        CBmpButtonST* back = bmpButton(t->id, QString(), t->picture, tr8(t->tooltip));
        back->m_bgOut = back->m_bgFocus = Qt::white;
        back->m_bgIn = QColor(255, 237, 178);
    }
    m_pageInfo = new CPageInfo(this);
    for (const commands::ViewRow* t : rows(Skin::Top)) {
        CBmpButtonST* b = bmpButton(t->id, QString(), t->picture, tr8(t->tooltip));
        b->m_bgIn = b->m_bgOut = b->m_bgFocus = kBandTop;
        b->m_splitWidth = t->split;
    }
    m_titleLabel = new CTitleStatic(this);
    CMyToolTipCtrl::AddControlToolTip(m_titleLabel,
                                      QStringLiteral("点击标题显示画册的基本信息，并允许用户改变画册装订方式。"));
}

// Acts on the top-level window, not on the view. False means that the id is none of the four
// window commands.
bool CFolvexView::RunWindowCommand(int id)
{
    QWidget* frame = window();
    switch (id) {
    case VIEW_CLOSE_BUTTON:
        frame->close();
        return true;
    case VIEW_MINIMISE_BUTTON:
        frame->showMinimized();
        return true;
    case VIEW_RESTORE_BUTTON:
        frame->showNormal();
        return true;
    case VIEW_MAXIMISE_BUTTON:
        frame->showMaximized();
        return true;
    default:
        return false;
    }
}

// A pane becomes the view's child; panes shown on demand start hidden.
void CFolvexView::adoptPane(QWidget* pane, bool hidden)
{
    if (pane) {
        // Qt hides a widget when it gets a new parent, so the visibility is set afterwards.
        // Lowering the pane keeps the view's own buttons above it where they overlap.
        pane->setParent(this);
        pane->setVisible(!hidden);
        pane->lower();
    }
    // Also done for a null pane, as taking a pane away changes the layout too.
    Relayout();
}

// The fields are set before adoptPane because its relayout already works with the new canvas. The
// services and the receiver are only pointed to, so they must live as long as they are installed.
void CFolvexView::InstallCanvas(QWidget* canvas, CanvasServices* services, CommandReceiver* receiver)
{
    m_canvas = canvas;
    m_canvasServices = services;
    m_canvasReceiver = receiver;
    adoptPane(canvas, false);
}

// The pane and its command receiver come separately, since the pane is known here only as a
// QWidget; the constructor passes the same object for both.
void CFolvexView::InstallThumbnailPane(QWidget* pane, CommandReceiver* receiver)
{
    m_thumbnailPane = pane;
    m_paneReceiver = receiver;
    adoptPane(pane, false);
}

// Starts hidden; SetHtmlShown makes it visible through the layout.
void CFolvexView::InstallHtmlPane(QWidget* pane)
{
    m_htmlPane = pane;
    adoptPane(pane, true);
}

// Installs the format controls first, because in ribbon style they may still be waiting for the
// first paint and the receiver would be null.
CommandReceiver* CFolvexView::ToolbarReceiver()
{
    installFormatControls();
    return m_toolbarReceiver;
}

CArtfontshapeView* CFolvexView::FormatToolbar()
{
    installFormatControls();
    return m_formatToolbar;
}

// In ribbon style the toolbar is parented, hidden and placed once by hand. In the other style it
// goes through adoptPane and stays hidden until OnSelectionKind shows it. A null toolbar takes the
// second way in both styles and just causes a relayout.
void CFolvexView::InstallFormatToolbar(QWidget* toolbar, CommandReceiver* receiver)
{
    m_formatBar = toolbar;
    m_toolbarReceiver = receiver;
    if (RibbonStyle() && toolbar) {
        // Never shown in this style, so nothing moves: a relayout would
        // render the page again, which takes the selection's style as the
        // current one over a change still on its way.
        toolbar->setParent(this);
        toolbar->hide();
        toolbar->lower();
        toolbar->setGeometry(ViewLayout::FormatToolbar(Env().m_canvasArea));
        return;
    }
    adoptPane(toolbar, true);
}

// Accepts indices 1 to 6 and ignores others, so 0 or 7 leaves the zoom as it is. The index is
// remembered even when the canvas is not the view's own, as CanvasZoomIndex then answers with it.
void CFolvexView::SetCanvasZoom(int zoomIndex)
{
    if (zoomIndex < 1 || zoomIndex > 6)
        return;
    m_zoomIndex = zoomIndex;
    if (m_canvas && m_canvas == m_canvasView)
        m_canvasView->Controller().SetZoom(zoomIndex);
}

// False means that no handler is registered for the id, so the caller can offer it elsewhere. True
// means only that the handler ran, not that its work succeeded.
bool CFolvexView::OnCommand(int id)
{
    const auto it = m_handlers.constFind(id);
    if (it == m_handlers.constEnd())
        return false;
    (*it)();
    return true;
}

// An empty function removes the entry, so OnCommand never meets a handler it cannot call.
void CFolvexView::SetCommandHandler(int id, std::function<void()> handler)
{
    if (handler)
        m_handlers.insert(id, std::move(handler));
    else
        m_handlers.remove(id);
}

void CFolvexView::SetHtmlShown(bool shown)
{
    m_htmlShown = shown;
    Relayout();
}

// For changes the window system does not know of, such as a shown pane or a new setting.
// resizeEvent leaves out the update, because Qt repaints a resized widget itself.
void CFolvexView::Relayout()
{
    layoutChildren();
    update();
}

void CFolvexView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// Places and shows all children from the window size and the environment's settings. The areas
// come first, since nearly everything else is placed relative to them, then the parts common to
// both styles, and last the skinned controls, which ribbon style hides before returning early.
void CFolvexView::layoutChildren()
{
    CEnvParam& env = Env();
    ViewLayout::Input in;
    in.width = width();
    in.height = height();
    in.fullScreen = env.m_fullScreenPreview != 0;
    in.ribbonStyle = RibbonStyle();
    in.listShown = env.m_thumbPaneShown != 0;
    in.layoutMode = env.m_thumbListAtTop;
    in.listRate = env.m_thumbSizeRate;
    in.verticalScrollWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    in.horizontalArrowWidth = in.verticalScrollWidth;
    // The former areas go in along with the new input, so the calculation can start from where the
    // canvas and list were.
    const ViewLayout::Areas areas = ViewLayout::CalcViewLayout(in, {env.m_canvasArea, env.m_thumbPaneArea});
    // Compared before SetWindowAreas overwrites the old area. PlacePage uses the answer to decide
    // whether the page's elements are scaled.
    const bool canvasResized = !(areas.canvas == env.m_canvasArea);
    env.SetWindowAreas(areas.canvas, areas.list);
    const IntRect& c = areas.canvas;
    const IntRect& l = areas.list;
    const bool list = in.listShown, full = in.fullScreen, html = m_htmlShown;
    // The list, its tools and its tabs appear only when the list is switched on and neither full
    // screen nor the HTML pane takes its place.
    const bool listVisible = list && !full && !html;
    const int layoutMode = in.layoutMode;

    for (const commands::ViewRow& row : commands::ViewRows()) {
        if (row.skin == commands::Skin::ListTool)
            m_buttons.value(row.id)->setVisible(listVisible);
    }
    if (m_thumbnailPane)
        m_thumbnailPane->setVisible(listVisible);
    for (int i = 0; i < 8; ++i) {
        // Mode 0 shows only the vertical tabs and mode 1 only the horizontal ones; any other mode
        // passes both tests and shows both rows.
        m_verticalTabs[std::size_t(i)]->setVisible(listVisible && layoutMode != 1);
        m_horizontalTabs[std::size_t(i)]->setVisible(listVisible && layoutMode != 0);
    }
    // Skinned style always has the page buttons outside the HTML pane; ribbon style has them only
    // when the setting asks for them.
    const bool navigation = (!RibbonStyle() || env.m_showPageButtons) && !html;
    for (std::size_t i = 0; i < PageNavigation::kCommands.size(); ++i) {
        m_buttons.value(PageNavigation::kCommands[i])->setVisible(navigation);
        m_buttons.value(PageNavigation::kCommands[i])->setGeometry(ViewLayout::NavigationButton(c, int(i)));
    }
    if (m_canvas) {
        m_canvas->setVisible(!html);
        // The canvas places its own window inside the canvas area; a new
        // size scales the shown page's elements with the page.
        const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
        // Pages still to be initialised are all placed and drawn by that step.
        const int state = m_document ? m_document->m_state : CFolvexDoc::StateReady;
        const bool pagesPending = state == CFolvexDoc::StateNewAlbum || state == CFolvexDoc::StateOpened ||
                                  state == CFolvexDoc::StatePhotoList;
        if (m_canvas == m_canvasView && album && !html && !pagesPending) {
            CanvasController& canvas = m_canvasView->Controller();
            // A negative current slot, before any page is shown, is placed as slot 0.
            canvas.AfterPlacement(canvas.PlacePage(*album, std::max(0, m_document->m_currentSlot), canvasResized));
        }
    }

    ViewLayout::ListChildren children;
    // When the layout has no place for the list's children this returns false, and they keep their
    // last geometry.
    if (ViewLayout::PlaceListChildren(layoutMode, l, children)) {
        m_buttons.value(VIEW_LIST_SIZE_MENU)->setGeometry(children.sizeButton);
        m_buttons.value(VIEW_CHOOSE_PHOTO_FOLDER_BUTTON)->setGeometry(children.contentButton);
        m_buttons.value(VIEW_CLOSE_LIST)->setGeometry(children.closeButton);
        if (m_thumbnailPane)
            m_thumbnailPane->setGeometry(children.pane);
    }
    for (int i = 0; i < 8; ++i) {
        m_verticalTabs[std::size_t(i)]->setGeometry(ViewLayout::VerticalTab(l, i));
        m_horizontalTabs[std::size_t(i)]->setGeometry(ViewLayout::HorizontalTab(l, i));
    }
    if (m_htmlPane) {
        m_htmlPane->setVisible(html);
        if (html)
            m_htmlPane->setGeometry(ViewLayout::HtmlPane(RibbonStyle(), width(), height()));
    }
    if (m_formatBar)
        m_formatBar->setGeometry(ViewLayout::FormatToolbar(c));

    using commands::Skin;
    // The ribbon replaces the skinned controls, so each button but the list tools and page buttons
    // handled above is hidden, and nothing below applies.
    if (RibbonStyle()) {
        for (const commands::ViewRow& row : commands::ViewRows()) {
            if (row.skin != Skin::None && row.skin != Skin::ListTool && row.skin != Skin::Navigation)
                m_buttons.value(row.id)->hide();
        }
        m_titleLabel->hide();
        m_pageInfo->hide();
        if (m_formatBar)
            m_formatBar->hide();
        return;
    }

    m_pageInfo->setGeometry(ViewLayout::PageLabel(c, m_formatBarVisible));
    m_buttons.value(VIEW_LEAVE_FULL_SCREEN)->setGeometry(ViewLayout::FullScreenReturnButton(c));
    for (const commands::ViewRow& row : commands::ViewRows()) {
        QAbstractButton* b = m_buttons.value(row.id);
        switch (row.skin) {
        case Skin::Caption:
            b->setGeometry(ViewLayout::SkinnedButton(row.id, width(), height()));
            // Restore shows only for a maximised window and maximise only for one that is not, so
            // one of the two is seen at a time; full screen hides the whole group.
            b->setVisible(!full && (row.id == VIEW_RESTORE_BUTTON    ? window()->isMaximized()
                                    : row.id == VIEW_MAXIMISE_BUTTON ? !window()->isMaximized()
                                                                     : true));
            break;
        case Skin::Top:
        case Skin::Bottom:
        case Skin::Text:
            b->setGeometry(ViewLayout::SkinnedButton(row.id, width(), height()));
            // The button that closes the HTML pane is the reverse of its neighbours: it shows only
            // with the pane, the others only without it and outside full screen.
            b->setVisible(row.id == VIEW_CLOSE_HTML_PANE ? html : !full && !html);
            break;
        case Skin::Return:
            b->setVisible(full && !html);
            break;
        default:
            break;
        }
    }
    if (full) {
        m_titleLabel->hide();
    } else {
        if (const CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr)
            m_titleLabel->m_text = platform::FromGbk(GetAlbumTypeTitle(*album));
        m_titleLabel->setGeometry(ViewLayout::TitleLabel(width()));
        m_titleLabel->show();
    }
    // The loop above decides by skin alone, so the choice between the group and ungroup buttons
    // has to be made again after it.
    if (!full && !html)
        showCombineOrBreak();
    m_pageInfo->setVisible(!html);
    if (html && m_formatBar)
        m_formatBar->hide();
}

// The primary element may be selected while the multiple selection is empty, so the larger number
// counts: an empty list with a primary element gives 1, a list of three gives 3.
int CFolvexView::selectedCount() const
{
    const int primary = m_canvasServices && m_canvasServices->GetSelectedElement() ? 1 : 0;
    if (const CanvasController* canvas = Controller())
        return std::max(int(canvas->MultiSelection().size()), primary);
    return primary;
}

// Shows ungroup in place of group when exactly one element of type 12 or 16 is selected. With none
// or several the kind is -1, which leaves group showing.
void CFolvexView::showCombineOrBreak()
{
    CanvasServices* canvas = m_canvasServices;
    const int kind = selectedCount() == 1 && canvas->GetSelectedElement() ? canvas->GetSelectedType() : -1;
    const bool breakUp = kind == 12 || kind == 16;
    m_buttons.value(VIEW_UNGROUP)->setVisible(breakUp);
    m_buttons.value(VIEW_GROUP)->setVisible(!breakUp);
}

// Paints only the ground beneath the children, using the areas layoutChildren last stored; a
// changed area therefore needs a layout before its repaint.
void CFolvexView::paintEvent(QPaintEvent*)
{
    if (!m_document)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CEnvParam& env = Env();
    const IntRect& c = env.m_canvasArea;
    const IntRect& l = env.m_thumbPaneArea;
    const QPen grey(QColor(200, 200, 200), 2);
    const auto rectOf = [](const IntRect& r) { return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top); };

    p.setPen(grey);
    p.setBrush(Qt::white);
    // Drawn one pixel inside the area so that the pen, two pixels wide, is not cut off: for an
    // area starting at 0 the line at 1 covers 0 to 2.
    p.drawRoundedRect(rectOf(c).adjusted(1, 1, -1, -1), 5, 5);
    if (!RibbonStyle() || env.m_showPageButtons)
        p.drawLine(QPointF(c.left + 1, c.top + 24), QPointF(c.right - 3, c.top + 24));
    if (!env.m_fullScreenPreview) {
        if (env.m_thumbPaneShown) {
            p.setBrush(interfaceColour());
            p.drawRoundedRect(rectOf(l).adjusted(1, 1, -1, -1), 5, 5);
            if (env.m_thumbListAtTop != 1)
                drawCategoryTabs(p);
        }
        if (!RibbonStyle()) {
            const int w = width(), h = height();
            QPainterPath top, bottom;
            // The band height of 52 is the same that mousePressEvent tests for dragging the
            // window; change them together.
            top.addRoundedRect(QRectF(0, 0, w, 52), 5, 5);
            bottom.addRoundedRect(QRectF(0, h - 52, w, 52), 5, 5);
            p.fillPath(top, kBandTop);
            p.fillPath(bottom, kBandBottom);
            p.setPen(grey);
            p.setBrush(Qt::NoBrush);
            p.drawPath(top);
            p.drawPath(bottom);
        }
    }
    // Without an album the count shows as 0. Ribbon style sends it as a signal, the other style
    // writes it on the page count button.
    const int pages = m_document->GetAlbum() ? m_document->GetAlbum()->m_pageCount : 0;
    if (RibbonStyle())
        emit pageCountShown(QString::number(pages));
    else
        m_buttons.value(VIEW_PAGE_COUNT_MENU)->setText(QStringLiteral("︽ %1页").arg(pages));
    // Run at the end of each paint, which is how a changed interface colour reaches the buttons
    // and tabs.
    refreshInterfaceColour();
}

// Draws the outlines of the vertical tabs on the view itself, one every 50 pixels. The third tab,
// i = 2, is shifted by 100, so it runs from 128 to 183 below the top of the list area.
void CFolvexView::drawCategoryTabs(QPainter& p)
{
    const IntRect& l = Env().m_thumbPaneArea;
    const QColor colour = interfaceColour();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(86, 133, 186), 2.0));
    for (int i = 0; i < 8; ++i) {
        const int dy = 50 * i;
        QPolygonF tab({QPointF(l.left + 25, l.top + 28 + dy), QPointF(l.left + 6, l.top + 28 + dy),
                       QPointF(l.left + 4, l.top + 30 + dy), QPointF(l.left + 3, l.top + 33 + dy),
                       QPointF(l.left + 3, l.top + 70 + dy), QPointF(l.left + 25, l.top + 83 + dy)});
        if (kTabs[i].kind != m_listKind) {
            p.setBrush(colour);
            p.drawPolygon(tab);
            continue;
        }
        // The selected tab is filled white and reaches two pixels further right, from 25 to 27, to
        // cover the list's border. Its outline is an open line, so the right side stays free and
        // the tab seems to join the list.
        QPolygonF covered = tab;
        covered[0].setX(l.left + 27);
        covered[5].setX(l.left + 27);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(covered);
        p.setPen(QPen(QColor(86, 133, 186), 2.0));
        p.drawPolyline(tab);
    }
    p.restore();
}

void CFolvexView::refreshInterfaceColour()
{
    const QColor colour = interfaceColour();
    for (const commands::ViewRow& row : commands::ViewRows()) {
        if (row.skin != commands::Skin::ListTool)
            continue;
        // The cast holds because createButtons makes the list tools as CBmpButtonST. Comparing one
        // of the three colours is enough, since they are set together.
        auto* b = static_cast<CButtonST*>(m_buttons.value(row.id));
        if (b->m_bgOut != colour) {
            b->m_bgIn = b->m_bgOut = b->m_bgFocus = colour;
            b->update();
        }
    }
    // Only on a change: this runs from the view's paint, and a repaint of a
    // tab repaints the view beneath it, so an unconditional update never idles.
    for (const auto& tabs : {m_verticalTabs, m_horizontalTabs}) {
        for (auto* tab : tabs) {
            if (tab->m_faceColour != colour) {
                tab->m_faceColour = colour;
                tab->update();
            }
        }
    }
}

void CFolvexView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A click on the view's bare ground hands the keyboard to the canvas.
    if (m_canvas)
        m_canvas->setFocus(Qt::MouseFocusReason);
    // The borderless skinned frame is dragged by its top band.
    if (!RibbonStyle() && !window()->isMaximized() && event->position().y() < 52 && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

// Takes two numbers packed into wParam, undo in the low half and redo in the high half. Only 0 and
// 1 are taken over; a larger value leaves that flag alone. So 0x00010000 means no undo but redo,
// and 0xFFFF0001 means undo with redo unchanged.
void CFolvexView::OnUndoState(uint32_t wParam, uint32_t lParam)
{
    CEnvParam& env = Env();
    const unsigned undo = wParam & 0xFFFF, redo = wParam >> 16;
    if (undo <= 1)
        env.SetUndoAvailable(undo != 0);
    if (redo <= 1)
        env.SetRedoAvailable(redo != 0);
    // Sent before the ribbon return, so listeners hear of the new flags in both styles.
    emit statesChanged();
    if (RibbonStyle())
        return;
    const int selected = selectedCount();
    if (!env.m_fullScreenPreview) {
        showCombineOrBreak();
        m_buttons.value(VIEW_GROUP)->setEnabled(selected > 1);
    }
    // The low half of lParam rules the rotate and 3-D buttons: 0 or a multiple selection disables
    // them, 1 with exactly one selected element enables them, and any other combination leaves
    // them as they are.
    const unsigned s = lParam & 0xFFFF;
    if (s == 0 || selected > 1) {
        m_buttons.value(VIEW_ROTATE_BUTTON)->setEnabled(false);
        m_buttons.value(VIEW_3D_BUTTON)->setEnabled(false);
    } else if (s == 1 && selected == 1) {
        m_buttons.value(VIEW_ROTATE_BUTTON)->setEnabled(true);
        m_buttons.value(VIEW_3D_BUTTON)->setEnabled(true);
    }
    m_buttons.value(VIEW_UNDO)->setEnabled(env.m_undoAvailable != 0);
    m_buttons.value(VIEW_REDO)->setEnabled(env.m_redoAvailable != 0);
}

// Sets the format toolbar's mode and visibility for a new selection. Kind 0 means nothing is
// selected: the bar hides, but the mode stays, so the same kind selected again needs no repaint
// for a changed mode.
void CFolvexView::OnSelectionKind(int kind)
{
    const IntRect& c = Env().m_canvasArea;
    if (kind != 0) {
        const int previous = m_toolbarMode;
        const CanvasController* canvas = Controller();
        const int selected = canvas ? int(canvas->MultiSelection().size())
                             : m_canvasServices && m_canvasServices->GetSelectedElement() ? 1
                                                                                          : 0;
        // More than one element gives mode 13 whatever the kind. Otherwise kinds 1, 2 and 3 give
        // modes 1, 10 and 11, and a higher kind keeps the former mode.
        if (selected > 1)
            m_toolbarMode = 13;
        else if (kind >= 1 && kind <= 3)
            m_toolbarMode = kind == 1 ? 1 : kind == 2 ? 10 : 11;
        if (!RibbonStyle()) {
            m_formatBarVisible = true;
            if (m_formatBar) {
                m_formatBar->show();
                if (previous != m_toolbarMode)
                    m_formatBar->update();
            }
            m_pageInfo->setGeometry(ViewLayout::PageLabelForSelection(c, true));
        }
    } else if (!RibbonStyle()) {
        m_formatBarVisible = false;
        if (m_formatBar)
            m_formatBar->hide();
        m_pageInfo->setGeometry(ViewLayout::PageLabelForSelection(c, false));
    }
    // Sent last, so a listener that asks the view finds the new mode and geometry.
    emit selectionKindChanged(kind);
}

void CFolvexView::OnPopupClosed(int wParam, int lParam)
{
    emit popupClosed(wParam, lParam);
}

// Asks about unsaved changes before the album is replaced or the window closes; true means the
// caller may go on. An unmodified album asks nothing, No gives up the changes, and any answer but
// Yes or No counts as cancel.
bool CFolvexView::CanClose()
{
    if (!m_document || !m_document->IsModified())
        return true;
    const QString name = m_document->GetTitle().isEmpty() ? QStringLiteral("无标题") : m_document->GetTitle();
    const int answer = platform::ShowMessage(QStringLiteral("是否保存对画册“%1”的修改？").arg(name),
                                             platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDNO)
        return true;
    if (answer != platform::IDYES)
        return false;
    // An album with its file is saved there; an untitled one (also one
    // recovered from an untitled album's autosave) asks where, as the save
    // command does. A failed or cancelled save keeps the window open: the
    // user's work is not dropped.
    const QString path = m_document->GetPathName();
    if (!DocumentCommands::IsUntitled(path))
        return m_document->OnSaveDocument(path);
    return m_documentCommands->OnSaveAlbum();
}

// Called by the application's ExitInstance. The settings are saved last and also without a
// document.
void CFolvexView::Shutdown()
{
    if (m_document)
        // An entry left names a storage deleted at the end: the next scan drops it.
        (void)SetRecoveryListEntry(m_document->GetWorkingStoragePath(), QString(), 0);
    SaveSettingsOrTell();
}

// Passes the text to the frame's status bar; when the top-level window is not a CMainFrame the
// hint is dropped.
void CFolvexView::ShowHint(const QString& text)
{
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->ShowHintInStatusBar(text);
}

void CFolvexView::ShowSize(float widthMm, float heightMm, bool show)
{
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->ShowSizeInStatusBar(widthMm, heightMm, show);
}

void CFolvexView::AutoSwitchRibbonTab()
{
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->AutoSwitchRibbonTab();
}
