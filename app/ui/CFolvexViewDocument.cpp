// The main view's album commands, full-screen edit and view timers.

#include "app/ui/CFolvexView.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/AlbumTypeNames.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "platform/Gbk.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CMainFrame.h"
#include "app/PageTemplateDrop.h"
#include "app/ui/CTitleStatic.h"
#include "app/CommandRegistry.h"
#include "app/DocumentCommands.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/AlbumOutputCommands.h"
#include "document/CommandIds.h"
#include "platform/ui/WaitCursor.h"

#include <QTimer>

namespace {

// QTimer counts in milliseconds, so this is one minute between autosave attempts.
constexpr int kAutosaveInterval = 60000;
// Fifteen seconds for the temporary title that OnFullScreen puts up.
constexpr int kTempTitleTime = 15000;

// The view's side of the album commands.
class ViewDocumentHost : public DocumentCommandHost {
public:
    explicit ViewDocumentHost(CFolvexView& view) : m_view(view) {}

    void StoreCanvasPage() override { m_view.StoreCanvasPage(); }
    // Differs from the plain store only in passing false where StoreCanvasPage would take its
    // default argument.
    void StoreCanvasPageKeepingTyping() override { m_view.StoreCanvasPage(false); }
    QString AlbumPath() const override { return m_view.AlbumPath(); }
    void SetAlbumPath(const QString& path) override { m_view.SetAlbumPath(path); }
    void PostInitPages() override
    {
        // Queued, so OnInitPages runs from the event loop after the calling command has returned.
        // The view is the context object: if it is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(&m_view, [view = &m_view] { view->OnInitPages(); }, Qt::QueuedConnection);
    }
    void AlbumChanging() override
    {
        // Cancel rather than StopPageInitialisation: cancelling also clears the interrupted flag,
        // so a restart already queued finds nothing to do and no previews are begun for the album
        // being left.
        m_view.CancelBackgroundPreviews();
        if (CImageListView* pane = m_view.ImageList())
            pane->StopThumbnailThread();
    }
    void AlbumReplaced() override
    {
        // The canvas keeps the album of its placed page.
        if (CanvasController* canvas = m_view.Controller())
            canvas->SetAlbum(m_view.Document()->GetAlbum());
    }
    void ShowOpenedFirstPage() override { m_view.ShowOpenedFirstPage(); }
    void RefillThumbnailPane() override { m_view.RefillThumbnailPane(); }
    void UpdatePageLabel() override
    {
        if (const CFolvexDoc* doc = m_view.Document())
            m_view.UpdatePageLabel(doc->m_currentSlot, false);
    }
    void AddRecentFile(const QString& path) override { emit m_view.recentFileAdded(path); }

private:
    // Not owned: the view holds this host in m_documentHost, so the reference stays valid for the
    // host's life.
    CFolvexView& m_view;
};

} // namespace

void CFolvexView::installDocumentCommands()
{
    // Without a document neither the command objects nor the timers are made, which is why the
    // methods below test those pointers before using them.
    if (!m_document)
        return;
    m_documentWindows = std::make_unique<DocumentWindows>(this);
    m_documentHost = std::make_unique<ViewDocumentHost>(*this);
    // The commands are built from references to the host and the windows, so both must exist
    // before this line.
    m_documentCommands = std::make_unique<DocumentCommands>(*m_document, *m_documentHost, *m_documentWindows);
    InstallCanvasTemplateReaders(m_documentCommands.get());
    m_albumOutput = std::make_unique<AlbumOutputCommands>(*this);
    // Each id is captured by value and sent back through RunDocumentCommand, so an id added to
    // this group also needs a case in that switch; its false result is not looked at here.
    for (int id : commands::ViewIds(commands::ViewHandler::Document))
        SetCommandHandler(id, [this, id] { RunDocumentCommand(id); });
    for (int id : commands::ViewIds(commands::ViewHandler::FullScreen))
        SetCommandHandler(id, [this] { OnFullScreen(); });

    // Both timers are children of the view and are deleted with it. This one repeats from now on,
    // while the title timer is single-shot and waits for OnFullScreen to start it.
    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setInterval(kAutosaveInterval);
    connect(m_autosaveTimer, &QTimer::timeout, this, &CFolvexView::OnAutosaveTimer);
    m_autosaveTimer->start();
    m_tempTitleTimer = new QTimer(this);
    m_tempTitleTimer->setSingleShot(true);
    m_tempTitleTimer->setInterval(kTempTitleTime);
    connect(m_tempTitleTimer, &QTimer::timeout, this, &CFolvexView::OnTempTitleTimer);
}

// Routes an id to the document commands, the output commands or the view itself. True means that a
// case took the id, not that the command succeeded: a cancelled dialog gives true as well.
bool CFolvexView::RunDocumentCommand(int id)
{
    switch (id) {
    case VIEW_NEW_ALBUM:
        m_documentCommands->OnNewAlbum();
        return true;
    case VIEW_OPEN_ALBUM:
        m_documentCommands->OnOpenAlbum();
        return true;
    case VIEW_SAVE_ALBUM:
        m_documentCommands->OnSaveAlbum();
        return true;
    case VIEW_SAVE_ALBUM_AS:
        m_documentCommands->OnSaveAlbumAs();
        return true;
    case IDC_ALBUMATTRIBUTE:
        m_documentCommands->OnAlbumProperties();
        return true;
    case IDR_TOVIEWERFILE:
        m_albumOutput->OnToViewerFile();
        return true;
    case IDR_IMPORTVIEWERFILE:
        m_albumOutput->OnImportViewerFile();
        return true;
    case VIEW_TITLE_LABEL:
    case IDM_BINDING:
        OnAlbumInfo();
        return true;
    case IDM_SETALBUMTYPE:
        OnEditAlbumTypes();
        return true;
    case CANVAS_CUSTOM_VIEW:
        OnFitView();
        return true;
    default:
        return false;
    }
}

void CFolvexView::SetDocumentDialogs(DocumentDialogs* dialogs)
{
    // Null puts the view's own windows back. They are made before the commands in
    // installDocumentCommands, so they exist whenever this test passes.
    if (m_documentCommands)
        m_documentCommands->SetDialogs(dialogs ? *dialogs : *m_documentWindows);
}


void CFolvexView::OnAutosaveTimer()
{
    if (m_documentCommands)
        (void)m_documentCommands->OnAutosave(); // a failed one is tried again at the next tick
}

void CFolvexView::OnTempTitleTimer()
{
    if (m_tempTitleTimer)
        m_tempTitleTimer->stop();
    // Cleared before the label is updated, so that the update already finds the temporary title
    // switched off.
    m_tempTitleActive = false;
    if (m_document)
        UpdatePageLabel(m_document->m_currentSlot, false);
}

void CFolvexView::OnFillModeDialog()
{
    if (m_documentCommands)
        m_documentCommands->OnFillModeDialog();
}

void CFolvexView::OnEditAlbumTypes()
{
    m_documentWindows->EditAlbumTypes();
}

// Places the current slot on the canvas again without storing it first; notifyPreview is handed on
// unchanged to AfterPlacement.
void CFolvexView::RefreshCanvas(int notifyPreview)
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || !m_canvasView)
        return;
    CanvasController& canvas = m_canvasView->Controller();
    const IntRect window = canvas.PlacePage(*album, m_document->m_currentSlot, true);
    // An empty or inverted rectangle means there is no area to follow up: left 0 and right 0, for
    // example, ends here and AfterPlacement is not called.
    if (window.right <= window.left || window.bottom <= window.top)
        return;
    canvas.AfterPlacement(window, notifyPreview);
}

void CFolvexView::OnFullScreen()
{
    CEnvParam& env = Env();
    // The toggle's result drives all that follows: true maximises the window, starts the title
    // timer and moves the focus, false only lays out again and stops the timer.
    const bool on = env.ToggleFullScreenPreview();
    const platform::ui::WaitCursor wait;
    if (m_canvasView)
        m_canvasView->Controller().HidePrompt();
    QWidget* frame = window();
    // A view that is its own top-level window is not maximised. Turning the mode off does not undo
    // the maximising; the frame keeps its size.
    if (on && frame != this && !frame->isMaximized()) {
        frame->showMaximized();
        Relayout();
    } else {
        Relayout();
    }
    m_tempTitle = QStringLiteral("按ESC键退出全屏编辑模式");
    // The text is set in both directions; this flag alone tells whether it applies.
    m_tempTitleActive = on;
    // Starting a running QTimer restarts it, so the title gets its full time each time the mode is
    // switched on.
    if (m_tempTitleTimer && on)
        m_tempTitleTimer->start();
    else if (m_tempTitleTimer)
        m_tempTitleTimer->stop();
    if (m_document)
        UpdatePageLabel(m_document->m_currentSlot, false);
    if (on && m_canvasView)
        m_canvasView->setFocus();
}

void CFolvexView::OnFitView()
{
    if (!m_canvasView || !m_document || !m_document->GetAlbum())
        return;
    const platform::ui::WaitCursor wait;
    CanvasController& canvas = m_canvasView->Controller();
    // No undo step: the zoom is not part of what the undo ring restores.
    canvas.HidePrompt();
    // The index must be set before RefreshCanvas, which places the page again and so brings the
    // new zoom into effect. The ribbon's zoom display below is given the same index to keep the
    // two in step.
    canvas.SetZoomIndex(6);
    RefreshCanvas(0);
    if (RibbonStyle()) {
        if (auto* frame = qobject_cast<CMainFrame*>(window()))
            frame->ShowZoomLevel(6);
    }
}

void CFolvexView::OnAlbumInfo()
{
    CAlbumData* album = m_document ? m_document->GetAlbum() : nullptr;
    if (!album || album->m_binding == 6 || m_htmlShown || !m_canvasView)
        return;
    // The dialog works on the album itself. When it is refused, the method ends before the title,
    // the canvas or the modified flag is touched.
    if (!m_documentCommands->Dialogs().EditAlbumInformation(*album))
        return;
    // The type title is GBK text and has to be converted for the label.
    m_titleLabel->m_text = platform::FromGbk(GetAlbumTypeTitle(*album));
    update();
    // The cover's size depends on the binding: it is placed again (and its
    // elements follow) before the current page comes back.
    CanvasController& canvas = m_canvasView->Controller();
    // Remembered because m_currentSlot moves to the cover below, and it must name the slot that
    // the canvas holds at each step.
    const int current = m_document->m_currentSlot;
    // Stores the page being edited before the cover takes its place on the canvas; otherwise its
    // unsaved changes would be lost.
    canvas.StorePageInto(*album, current);
    m_document->m_currentSlot = 0;
    canvas.SetZoomIndex(1);
    IntRect window = canvas.ShowAlbumPage(*album, 0);
    // With page 3 current, page 3 is stored, slot 0 is shown and stored, then page 3 is shown
    // again and window becomes its rectangle. With the cover current, the first placement is
    // already the final one.
    if (current != 0) {
        canvas.StorePageInto(*album, 0);
        m_document->m_currentSlot = current;
        window = canvas.ShowAlbumPage(*album, current);
    }
    // Called once, with the rectangle of the page that stays on the canvas, so the passing display
    // of the cover is not followed up.
    canvas.AfterPlacement(window, 1);
    m_document->SetModifiedFlag(true);
}
