#pragma once

#include "canvas/CanvasHost.h"
#include "document/MainViewServices.h"
#include "geometry/GeometryHelpers.h"
#include "app/ui/CartoonPickerHost.h"
#include "app/CommandReceiver.h"
#include "app/LibraryCommands.h"
#include "app/SystemSettings.h"
#include "app/ViewCommands.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CanvasCommands;
class CanvasExchangeCommands;
class CArtfontshapeView;
class CanvasControllerServices;
class CanvasController;
class CanvasServices;
class CImageListView;
class CResourceView;
class InitViewThread;
class DocumentCommandHost;
class AlbumOutputCommands;
class DocumentCommands;
class DocumentDialogs;
class QTimer;
class CCanvasView;
class CBmpButtonST;
class CButtonST;
class CFolvexDoc;
class CPageInfo;
class CTitleStatic;
class CWinXPButtonST;
class CXPButton;
class QAbstractButton;

// The one view of the frame: it hosts the four panes (thumbnail pane,
// canvas, HTML resource pane, format toolbar) and lays them out; in the
// skinned style it also draws the window chrome (title band with caption
// buttons, tool band, rounded frames, vertical category tabs, page label and
// page buttons). Layout arithmetic is ViewLayout's; this class turns it into
// widget placements and paints.
class CFolvexView : public QWidget,
                    public CommandReceiver,
                    public CanvasHost,
                    public MainViewServices,
                    public ViewCommandHost,
                    public LibraryCommandHost {
    Q_OBJECT
public:
    CFolvexView(CFolvexDoc* document, int interfaceStyle, QWidget* parent = nullptr);
    ~CFolvexView() override;

    CFolvexDoc* Document() const override { return m_document; }
    [[nodiscard]] bool RibbonStyle() const { return m_interfaceStyle == 1; }

    // The panes, installed by their subsystems.
    void InstallCanvas(QWidget* canvas, CanvasServices* services, CommandReceiver* receiver);
    void InstallThumbnailPane(QWidget* pane, CommandReceiver* receiver);
    void InstallHtmlPane(QWidget* pane);
    void InstallFormatToolbar(QWidget* toolbar, CommandReceiver* receiver);
    // The page colour popup of the format controls, shown at a place of
    // the client area (it closes itself and reports message 1265).
    void InstallColourPopup(std::function<void(QRect)> show) { m_colourPopup = std::move(show); }
    // The online service's account checks for the settings dialog.
    void SetAccountChecks(AccountChecks checks) { m_accountChecks = std::move(checks); }
    // The page canvas the view made; it shows the document's current page.
    CCanvasView* CanvasView() const { return m_canvasView; }
    // Its controller while it is the installed canvas, else null.
    CanvasController* Controller() const override;
    CommandReceiver* CanvasReceiver() const { return m_canvasReceiver; }
    CommandReceiver* PaneReceiver() const { return m_paneReceiver; }
    // The format toolbar. The ribbon style never shows it: there it is made
    // after the window's first paint, or when first asked for.
    CommandReceiver* ToolbarReceiver();
    CArtfontshapeView* FormatToolbar();
    int CanvasZoomIndex() const;
    void SetCanvasZoom(int zoomIndex);

    // Commands sent to the view; each handler is registered by the code that
    // owns its command, and an empty one removes it.
    bool OnCommand(int id) override;
    void SetCommandHandler(int id, std::function<void()> handler);
    void SetPaneCurrentPage(int slot);
    int PaneCurrentPage() const { return m_paneCurrentPage; }
    void SetToolbarMode(int mode) { m_toolbarMode = mode; }
    int ToolbarMode() const { return m_toolbarMode; }
    // Allowed page counts of the album's type (filled by the library).
    std::vector<int> LoadPageCountOptions(bool onlyNewType = false)
    {
        return m_viewCommands.LoadPageCountOptions(onlyNewType);
    }
    void SetPageCountOptions(PageCountOptions options) { m_viewCommands.SetPageCountOptions(std::move(options)); }
    void ApplyPageCount(int index) { m_viewCommands.ApplyPageCount(index); }
    ViewCommands& Commands() { return m_viewCommands; }

    [[nodiscard]] bool HtmlShown() const { return m_htmlShown; }
    void SetHtmlShown(bool shown);
    int ListKind() const override { return m_listKind; }
    void SetListKind(int kind) override { m_listKind = kind; }
    // The HTML pane shows a page (its slot "navigate"); false without a pane.
    bool ShowHtmlPage(const QString& path) override;
    void CloseHtmlPage() override;
    QString AlbumPath() const { return m_albumPath; }

    // Messages: 1125 undo state, 1130 selection kind, 1265 popup closed;
    // the canvas's messages (CanvasHost).
    void OnUndoState(uint32_t wParam, uint32_t lParam) override;
    void OnSelectionKind(int kind) override;
    void OnPagePreview(int pageIndex) override;
    void OnInitPages() override;
    void OnPageContentChanged(int what) override;
    void OnViewCommand(int commandId) override { OnCommand(commandId); }
    void ShowHint(const QString& text) override;
    void ShowSize(float widthMm, float heightMm, bool show) override;
    void AutoSwitchRibbonTab() override;
    void OnPopupClosed(int wParam, int lParam);

    // Page exchange with the canvas: the canvas page goes back into the
    // current slot; a switch stores it and shows slot (mode 0 navigate, 1
    // reload with repaint, 2 reload without repaint); a slot past the table
    // is ignored.
    void StoreCanvasPage() override { StoreCanvasPage(true); }
    // endTyping false: a text under typing stays so (the autosave's store).
    void StoreCanvasPage(bool endTyping);

    // MainViewServices
    CanvasServices* Canvas() override { return m_canvasServices; }
    void PostApplyCurrentStyle(int shapeId, int mode) override;
    void SendApplyCurrentStyle(int shapeId, int mode) override { m_viewCommands.ApplyFormat(shapeId, mode); }
    void UpdateFormatToolbar(int selectionKind) override { OnSelectionKind(selectionKind); }
    // Runs the handler of message 1133 that the format dialogs install
    // (SetCommandHandler(MSG_FILL_EFFECTS)); nothing without one.
    void RunFillEffects() override { OnCommand(MSG_FILL_EFFECTS); }
    void ColorMenuClosed(int target, unsigned colorRef) override { OnPopupClosed(target, int(colorRef)); }
    // Message 1266: the page is drawn again and takes a pending background.
    void PageBackgroundChanged() override;
    void PostTemplatesOfSample() override;

    // ViewCommandHost
    void CanvasCommand(int id) override;
    void PaneCommand(int id) override;
    void ViewCommand(int id) override { OnCommand(id); }
    void SetPaneSelectedItem(int slot) override { SetPaneCurrentPage(slot); }
    void RefreshCanvas() override { RefreshCanvas(0); }
    void ShowPage(int slot) override { UpdatePageLabel(slot, true); }
    void ListRefresh() override { OnPageContentChanged(1); }
    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }
    int ButtonZone(int id) const override;
    int ShowMenu(const Menu& menu, QPoint at) override;
    void RunSolidEffectDialog() override;
    bool ClipboardHas(const QString& format) const override;
    void RunPreview() override;
    // The slot's page fitted into a size (null when there is no such page).
    QImage RenderPageImage(int slot, QSize size);
    bool RunSettings() override;
    // The commands of the Window, Document and Account rows of the view's
    // table (commands::ViewRows); false for an id of another row.
    bool RunWindowCommand(int id);
    bool RunDocumentCommand(int id);
    bool RunAccountCommand(int id);
    // The ids the view has a handler for, in ascending order.
    std::vector<int> HandledCommands() const;
    // The account commands 注册帐号, 激活帐号 and 修改帐号 (online/ui/AccountCommands).
    void OnRegisterAccount();
    void OnActivateAccount();
    void OnModifyAccount();
    void RunAbout() override;
    void RunTemplateManager() override;
    void OpenHomePage() override;
    bool ShowColourPopup(QRect place) override;
    void RebuildList() override;
    // Message 1244: lParam kTemplatesOfSample lists the page templates of
    // the sample album the thumbnail pane put in the environment.
    static constexpr int kTemplatesOfSample = 6;
    void OnTemplatesForPage(int lParam);
    // Message 1267 from the shape and balloon picker.
    void OnShapePicked(int id) { m_viewCommands.ShapePicked(id); }
    void OnPageSwitch(int slot, int mode);
    // The page label and the navigation buttons for slot.
    void UpdatePageLabel(int slot, bool force);
    // Navigation commands 145, 112, 113, 146.
    void OnNavigate(int command);

    // ---- Resource library (CFolvexViewLibrary.cpp)
    LibraryCommands& Library() { return m_library; }
    void ListFolder(int kind, int category, const QString& folder, bool deletable, bool resetScroll) override;
    void ShowAlbumPageList() override { OnShowAlbumPages(); }
    void MarkListButtons(int command) override;
    std::optional<QString> ChooseFolder(int kind, const QString& start) override;
    std::optional<BackgroundChoice> ChooseBackground(int position, const QString& folder) override;
    void ShowWebTemplatePage() override;
    // An album sample clicked in the HTML pane: downloaded, installed as a
    // template pack, and the page templates listed again when shown.
    void InstallSampleFrom(const QUrl& address);
    // The HTML pane, made when first shown.
    CResourceView* HtmlPane();

    // ---- Document commands and autosave (CFolvexViewDocument.cpp)
    DocumentCommands& Documents() { return *m_documentCommands; }
    AlbumOutputCommands& AlbumOutput() { return *m_albumOutput; }
    // The file and property dialogs the commands open (tests answer them).
    void SetDocumentDialogs(DocumentDialogs* dialogs);
    void SetAlbumPath(const QString& path) { m_albumPath = path; }
    // Commands 35150/128/147, 35149, 175/35143, 33104 and message 1133.
    void OnFullScreen();
    void OnFitView();
    void OnAlbumInfo();
    void OnEditAlbumTypes();
    void OnFillModeDialog();
    // Places and renders the current slot again and moves the canvas.
    void RefreshCanvas(int notifyPreview);
    // View timers 2 (autosave, every 60 s) and 1 (end of the temporary text).
    void OnAutosaveTimer();
    void OnTempTitleTimer();
    // The thumbnail pane refilled for a new or opened album.
    void RefillThumbnailPane();
    // Slot 0 of an album just opened, on screen before the rest of the open.
    void ShowOpenedFirstPage();

    // ---- Thumbnail pane and page previews (CFolvexViewPages.cpp)
    CImageListView* ImageList() const { return m_imageList; }
    // Command 114: the pane lists the album's pages.
    void OnShowAlbumPages();
    // The album page list: every slot's preview or page, the current one selected.
    void FillAlbumPageList() override;
    // The page list's thumbnails that waited for the first page of an opened
    // or new album to show.
    void StartWaitingPageThumbnails();
    // Message 1235: the pane shows what changed (0 always, 1 the photo
    // list's use marks, 2 the page templates).
    void OnListRefresh(int what);
    // A new album's pages pass once through the canvas (previews), ending
    // on the cover.
    void InitAllPages();
    // The pages of an opened album (mode 2: their previews) or of a photo
    // list (mode 6: filled from its templates, then their previews) passed
    // through InitViewThread behind its progress dialog.
    void RunPageInitialisation(int mode);
    InitViewThread* PageInitialisation() const { return m_initThread; }
    void StopPageInitialisation();
    // The page previews made on the worker, without a dialog, once the
    // window is painted (at once when it is).
    void StartBackgroundPreviews();
    // No background previews for this album any more (it is being replaced).
    void CancelBackgroundPreviews();
    [[nodiscard]] bool PreviewsPending() const { return m_previewsPending || m_previewsWanted || m_previewsInterrupted; }
    [[nodiscard]] bool TempTitleActive() const { return m_tempTitleActive; }

    // Re-runs the layout after a change of a layout setting.
    void Relayout();
    // Closing: a modified album asks to be saved (Yes/No/Cancel); false
    // keeps the window open.
    [[nodiscard]] bool CanClose();
    // After a clean close: the recovery entry says so and the settings are saved.
    void Shutdown();

    QAbstractButton* Button(int id) const { return m_buttons.value(id); }
    CXPButton* VerticalTab(int i) const { return m_verticalTabs[std::size_t(i)]; }
    CXPButton* HorizontalTab(int i) const { return m_horizontalTabs[std::size_t(i)]; }
    CPageInfo* PageLabel() const { return m_pageInfo; }
    CTitleStatic* TitleLabel() const { return m_titleLabel; }

signals:
    // Message 1130 reached the view (the frame switches its tab, syncs combos).
    void selectionKindChanged(int kind);
    // The canvas reported an edit or a selection (message 1125): command states may change.
    void statesChanged();
    // Message 1265: the popups of the format controls drop their pointers.
    void popupClosed(int wParam, int lParam);
    // The page count as the view paints it (the frame's page-count combo).
    void pageCountShown(const QString& count);
    // The canvas's messages 1124, 1131 and 1235, for the page switching.
    void pagePreview(int pageIndex);
    void initPages();
    void pageContentChanged(int what);
    // A saved or opened album file for the recent-file list.
    void recentFileAdded(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void adoptPane(QWidget* pane, bool hidden);
    void createButtons();
    CBmpButtonST* bmpButton(int id, const QString& caption, int picture, const QString& tooltip);
    CWinXPButtonST* xpButton(int id, const QString& caption, const QString& tooltip);
    // The view's own buttons: their face, and a click runs command id.
    void addCommandButton(CButtonST* button, int id);
    void layoutChildren();
    void drawCategoryTabs(QPainter& p);
    void refreshInterfaceColour();
    void showCombineOrBreak();
    // Elements in the canvas's multiple selection (the selected one at least).
    int selectedCount() const;
    void installDocumentCommands();
    void installPagePreviews();
    // A preview from the page initialisation, with its page list item.
    void onPageRendered(int slot, const QImage& preview, const QImage& thumbnail);
    // The album page list's item size while that list shows, else empty.
    QSize pageListItemSize() const;
    void startPreviewRun();
    // The format toolbar and the format dialogs the main view runs.
    void installFormatControls();
    void installLibraryCommands();
    QColor interfaceColour() const;

    CFolvexDoc* m_document = nullptr;
    int m_interfaceStyle = 1;
    QPointer<QWidget> m_canvas;
    CCanvasView* m_canvasView = nullptr;
    std::unique_ptr<CanvasCommands> m_canvasCommands;
    // Copy, paste, photo page and template commands, before the others.
    std::unique_ptr<CanvasExchangeCommands> m_exchangeCommands;
    std::unique_ptr<CanvasControllerServices> m_canvasAdapter;
    ViewCommands m_viewCommands{*this};
    LibraryCommands m_library{*this};
    // Command 179's shape and balloon picker.
    CartoonPickerHost m_cartoonPicker{*this, [this] { return Controller(); }, [this](int id) { OnShapePicked(id); }};
    QPointer<QWidget> m_thumbnailPane;
    QPointer<QWidget> m_htmlPane;
    QPointer<QWidget> m_formatBar;
    CArtfontshapeView* m_formatToolbar = nullptr;
    CanvasServices* m_canvasServices = nullptr;
    CommandReceiver* m_canvasReceiver = nullptr;
    CommandReceiver* m_paneReceiver = nullptr;
    CommandReceiver* m_toolbarReceiver = nullptr;

    QHash<int, QAbstractButton*> m_buttons;
    std::array<CXPButton*, 8> m_verticalTabs{};
    std::array<CXPButton*, 8> m_horizontalTabs{};
    CPageInfo* m_pageInfo = nullptr;
    CTitleStatic* m_titleLabel = nullptr;
    QHash<int, std::function<void()>> m_handlers;
    std::function<void(QRect)> m_colourPopup;
    AccountChecks m_accountChecks;

    std::array<int, 5> m_categorySel{0, 10, 0, 0, 0};
    int m_listKind = 1;
    QString m_albumPath;
    bool m_htmlShown = false;
    bool m_formatBarVisible = false;
    int m_toolbarMode = 10;
    int m_paneCurrentPage = -1;
    int m_zoomIndex = 1;

    CImageListView* m_imageList = nullptr;
    InitViewThread* m_initThread = nullptr;
    // A background run's previews are on their way; a page command stopped
    // them; some were of pages the slots no longer hold.
    bool m_previewsPending = false;
    bool m_previewsInterrupted = false;
    bool m_previewsDropped = false;
    bool m_modalPreviews = false;
    bool m_previewsWanted = false;
    bool m_pageThumbnailsWaiting = false;
    QMetaObject::Connection m_previewsAfterPaint;
    std::unique_ptr<DocumentDialogs> m_documentWindows;
    std::unique_ptr<DocumentCommandHost> m_documentHost;
    std::unique_ptr<DocumentCommands> m_documentCommands;
    std::unique_ptr<AlbumOutputCommands> m_albumOutput;
    QTimer* m_autosaveTimer = nullptr;
    QTimer* m_tempTitleTimer = nullptr;
    QString m_tempTitle;
    bool m_tempTitleActive = false;
};
