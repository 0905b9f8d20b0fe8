/*
 * Builds the main window and carries commands between its controls and the view. Ribbon, shortcuts
 * and zoom slider end in OnCommand, which clears m_delivery and gives the id to the router; the
 * Send, Canvas and Frame methods then pass the work on, and most of them note through deliver()
 * whether a receiver took it. States flow the other way: events only schedule UpdateCommandStates,
 * which takes one snapshot and applies it to the actions. The skinned frame has no ribbon or
 * status bar, so methods that touch these test RibbonStyle() or the pointer first.
 */
#include "app/ui/CMainFrame.h"

#include "canvas/CanvasController.h"
#include "document/CEnvParam.h"
#include "geometry/CreateShapeElement.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CanvasServices.h"
#include "elements/composite/CCalendarImage.h"
#include "elements/text/ArtShapeGallery.h"
#include "elements/text/PhotoShapeCommands.h"
#include "elements/text/ui/CArtfontshapeDlg.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "app/CommandActions.h"
#include "app/CommandIcons.h"
#include "document/CommandIds.h"
#include "app/CommandRegistry.h"
#include "app/FontControlState.h"
#include "app/FrameCommands.h"
#include "app/UpdateSnapshotBuilder.h"
#include "app/VisualLook.h"
#include "app/ZoomSliderMapping.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CalendarSetupRunner.h"
#include "app/ui/MainFrameCommandHost.h"
#include "app/ui/RibbonBar.h"
#include "app/ui/RibbonGallery.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// The least size that resizeEvent allows the skinned frame; the ribbon frame is not held to it.
constexpr int kMinimumSkinnedWidth = 900;
constexpr int kMinimumSkinnedHeight = 700;

// A gallery item that is a mode, not a shape: its caption on white, as the
// classic style's shape popup shows it.
QImage captionPicture(const QString& caption, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font = p.font();
    // A quarter of the tile's side, in pixels and so independent of the screen's resolution: a
    // tile of 48 gets text 12 pixels high.
    font.setPixelSize(size / 4);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return image;
}

// One row of the status bar's left part. The texts are UTF-8 and are converted with fromUtf8 when
// the pane is built.
struct Pane {
    int id;
    const char* text;
    const char* icon; // character of the pane's own picture, or null
    // How many wide characters must fit: createStatusBar measures a string of this length and
    // takes it as the label's minimum width.
    int templateChars;
    const char* tooltip;
};

// createStatusBar looks these four ids up again for the status bar's menu and uses the result
// directly, so a row taken out here must leave that list too.
constexpr Pane kPanes[] = {
    {ID_STATUS_ALBUMTYPE, "类型：", "类", 10, "画册类型"},
    {ID_STATUS_PAGEINFO, "画册：", "册", 10, "页面信息"},
    {ID_STATUS_SIZE, "尺寸：", "尺", 10, "图形尺寸"},
    {ID_STATUS_HINT, "", nullptr, 28, "操作提示"},
};

// An editable box shows a text: its item when it has one (so that the
// current item is what the box shows), else the text alone.
void showComboText(QComboBox& combo, const QString& text)
{
    // Without a match the index is -1, and setCurrentIndex(-1) empties the edit text; that is why
    // the text is written last. The comparisons keep a box that is already right from sending
    // change signals.
    const int index = combo.findText(text);
    if (combo.currentIndex() != index)
        combo.setCurrentIndex(index);
    if (index < 0 && combo.currentText() != text)
        combo.setEditText(text);
}

const char* kFontSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18", "20",
                            "22", "24", "26", "28", "36", "48", "72", "96"};

} // namespace

// The order matters: m_look is read before ApplyVisualLook uses it, and m_actions exists before
// the ribbon and the accelerators, which both take their actions from it. Any interface style
// other than 0 is stored as 1.
CMainFrame::CMainFrame(int interfaceStyle, QWidget* parent)
    : QMainWindow(parent), m_interfaceStyle(interfaceStyle == 0 ? 0 : 1), m_router(*this)
{
    m_look = VisualLook::StoredLook();
    m_actions = new CommandActions(this);
    connect(m_actions, &CommandActions::CommandTriggered, this, [this](int id, int index) { OnCommand(id, index); });
    setWindowTitle(QStringLiteral("Velmora"));
    if (!RibbonStyle()) {
        // The skinned frame: no caption, menu, ribbon or status bar.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    } else {
        // ApplyVisualLook ends by storing the look, so a start writes back the one just read. An
        // id outside its range leaves palette and store as they were.
        ApplyVisualLook(m_look);
        createRibbon();
        createStatusBar();
        m_tabSwitcher = RibbonTabSwitcher();
    }
    createAccelerators();
    resize(1200, 820);

    // The host comes first because FrameCommands is built on a reference to it and works through
    // it for as long as it lives.
    m_commandHost = std::make_unique<MainFrameCommandHost>(*this);
    m_frameCommands = std::make_unique<FrameCommands>(*m_commandHost);
    // Each of these ids gets a handler that FrameCommand() finds by id. The id is captured by
    // value, as the loop variable is gone when the handler runs.
    for (int id : FrameCommands::Ids())
        SetFrameCommandHandler(id, [this, id](int paletteIndex) { m_frameCommands->Run(id, paletteIndex); });
    // The runner gets a function rather than a pointer, because no view is set yet; it looks up
    // the controller of whatever view is there when it asks.
    m_calendarSetup = std::make_unique<CalendarSetupRunner>([this] { return m_view ? m_view->Controller() : nullptr; },
                                                            this);

    // The command states follow what can change them: input to the
    // program's windows, the clipboard, and the view's reports of edits,
    // selections and pages.
    qApp->installEventFilter(this);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::ScheduleCommandUpdate);
    ScheduleCommandUpdate();
}

// Defined here, where the types behind the unique_ptr members are complete; deleting them needs
// that.
CMainFrame::~CMainFrame() = default;

void CMainFrame::RunCalendarSetup()
{
    m_calendarSetup->Run();
}

void CMainFrame::createRibbon()
{
    m_ribbon = new RibbonBar(RibbonCommands::Definition(), *m_actions, this);
    // Both hooks are attached before SetActiveCategory below, so anything that call builds already
    // reaches setupElement and applyFrameStates.
    m_ribbon->SetElementSetup([this](int id) { setupElement(id); });
    // Controls built late start from the states the rules gave last.
    connect(m_ribbon, &RibbonBar::CategoryBuilt, this, [this] { applyFrameStates(); });
    setMenuWidget(m_ribbon);
    m_ribbon->SetActiveCategory(RibbonTabSwitcher::kHomeCategory);
}

void CMainFrame::createStatusBar()
{
    QStatusBar* bar = statusBar();
    for (const Pane& p : kPanes) {
        auto* pane = new QLabel(bar);
        const QString text = QString::fromUtf8(p.text);
        pane->setText(text);
        pane->setToolTip(QString::fromUtf8(p.tooltip));
        const QString widthTemplate(p.templateChars, QChar(0x54C8)); // "哈" repeated fixes the width
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(widthTemplate));
        auto* box = new QWidget(bar);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(3);
        if (p.icon) {
            auto* icon = new QLabel(box);
            icon->setPixmap(
                QPixmap::fromImage(CommandIcons::KeptTile(QString::fromUtf8(p.icon), QColor(52, 101, 164), 16)));
            row->addWidget(icon);
        }
        pane->setParent(box);
        row->addWidget(pane);
        // The bar holds the box, not the label, so the menu below can hide icon and text together
        // through the label's parentWidget().
        bar->addWidget(box);
        m_panes.insert(p.id, pane);
    }
    auto* zoomLabel = new QLabel(QStringLiteral("100%"), bar);
    zoomLabel->setToolTip(QStringLiteral("当前显示比例"));
    // Permanent widgets sit at the right end of the bar and are not covered by its temporary
    // messages.
    bar->addPermanentWidget(zoomLabel);
    // The zoom label is not in kPanes but is kept under its own id, so ShowZoomLevel and
    // StatusPaneText find it like the others.
    m_panes.insert(ID_STATUS_ZOOM, zoomLabel);

    auto* zoomBox = new QWidget(bar);
    auto* row = new QHBoxLayout(zoomBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    auto* minus = new QToolButton(zoomBox);
    minus->setText(QStringLiteral("−"));
    minus->setAutoRaise(true);
    auto* plus = new QToolButton(zoomBox);
    plus->setText(QStringLiteral("+"));
    plus->setAutoRaise(true);
    m_zoomSlider = new QSlider(Qt::Horizontal, zoomBox);
    m_zoomSlider->setRange(0, ZoomSliderMapping::kMaximum);
    m_zoomSlider->setValue(0);
    m_zoomSlider->setFixedWidth(100);
    m_zoomSlider->setToolTip(QStringLiteral("设置显示比例"));
    row->addWidget(minus);
    row->addWidget(m_zoomSlider);
    row->addWidget(plus);
    bar->addPermanentWidget(zoomBox);
    // The buttons move the slider instead of sending a command themselves. QSlider clamps the
    // value, so from 5 this goes to 0, and at 0 nothing changes and no command is sent.
    connect(minus, &QToolButton::clicked, this, [this] { m_zoomSlider->setValue(m_zoomSlider->value() - 10); });
    connect(plus, &QToolButton::clicked, this, [this] { m_zoomSlider->setValue(m_zoomSlider->value() + 10); });
    // The command carries no position; ZoomSliderMoved reads it from the slider. Code that only
    // wants to show a zoom must block this signal, as ShowZoomLevel does.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this] { OnCommand(ID_ZOOM_SLIDER); });

    // The status bar's own menu shows or hides each pane.
    const std::pair<QWidget*, const char*> shown[] = {
        {m_panes.value(ID_STATUS_ALBUMTYPE)->parentWidget(), "画册类型"},
        {m_panes.value(ID_STATUS_PAGEINFO)->parentWidget(), "页面信息"},
        {m_panes.value(ID_STATUS_SIZE)->parentWidget(), "图形尺寸"},
        {m_panes.value(ID_STATUS_HINT)->parentWidget(), "操作提示"},
        {zoomLabel, "显示比例"},
        {zoomBox, "缩放显示"},
    };
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_statusMenu = new QMenu(this);
    // The items are checked before toggled is connected, so building the menu does not touch the
    // panes. Afterwards each toggle shows or hides its widget directly, without passing through
    // OnCommand.
    for (const auto& [pane, label] : shown) {
        QAction* item = m_statusMenu->addAction(QString::fromUtf8(label));
        item->setCheckable(true);
        item->setChecked(true);
        connect(item, &QAction::toggled, pane, &QWidget::setVisible);
    }
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](QPoint at) { m_statusMenu->popup(bar->mapToGlobal(at)); });
}

void CMainFrame::createAccelerators()
{
    for (const commands::Accelerator& a : commands::Accelerators()) {
        // The table's names are Qt's portable ones: read as native text, each
        // would first be looked up among the translated names of every key.
        const QKeySequence keys(QString::fromLatin1(a.keys), QKeySequence::PortableText);
        auto* shortcut = new QShortcut(keys, this);
        // The keys act while this window is the active one, so a dialog opened over it keeps its
        // own keys.
        shortcut->setContext(Qt::WindowShortcut);
        const int id = a.id;
        m_actions->Action(id); // its state is kept like the ribbon's
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            // A disabled command never arrives.
            if (!m_actions->Action(id)->isEnabled())
                return;
            OnCommand(id);
        });
    }
}

// Fills one ribbon control when the ribbon asks for it by id. A control the ribbon cannot supply
// is skipped, and an id without a case stays as the ribbon made it.
void CMainFrame::setupElement(int id)
{
    // Galleries of shapes show the shapes.
    const auto shapeTiles = [](RibbonGallery* gallery, const QString& name, QColor colour, int firstId, int count,
                               int size) {
        // The gallery gets a function that draws item i as shape firstId + i, so the ids shown in
        // one group must be consecutive.
        gallery->AddGroup(name, count, [colour, firstId, size](int i) {
            return CommandIcons::ShapeTile(firstId + i, colour, size);
        });
    };
    const tagCALENDARPARAM& calendar = Env().m_calendarParam;
    switch (id) {
    case IDC_SHAPEINSERT:
        if (RibbonGallery* g = m_ribbon->Gallery(id)) {
            g->SetIconsPerRow(4);
            // 26 tiles: item 0 is kStraightLine and item 25 is kStraightLine + 25.
            shapeTiles(g, QStringLiteral("图形"), QColor(85, 87, 83), shape_ids::kStraightLine, 26, 20);
            g->SelectItem(-1);
        }
        break;
    case IDC_PHOTOCLIP:
        if (RibbonGallery* g = m_ribbon->Gallery(id)) {
            g->SetIconsPerRow(6);
            // The gallery's index runs on across its groups.
            const auto clips = [g](const QString& name, int firstIndex, int count) {
                // Each group counts its items from 0, and firstIndex turns that into the index
                // across the gallery: item 2 of the third group is 4 + 2 = 6. The groups cover
                // 0-1, 2-3 and 4-27, so a changed count must shift the groups after it.
                g->AddGroup(name, count, [firstIndex](int i) {
                    return photo_shape::Picture(photo_shape::GalleryCommand(firstIndex + i), 20);
                });
            };
            clips(QStringLiteral("自定义裁剪"), 0, 2);
            clips(QStringLiteral("增加裁剪区域"), 2, 2);
            clips(QStringLiteral("基本裁剪外形"), 4, 24);
            g->SelectItem(-1);
        }
        break;
    case IDC_FONTNAMECOMBO:
        if (QComboBox* c = m_ribbon->Combo(id))
            c->setEditText(QStringLiteral("宋体"));
        break;
    case IDC_FONTSIZECOMBO:
        if (QComboBox* c = m_ribbon->Combo(id)) {
            for (const char* size : kFontSizes)
                c->addItem(QString::fromLatin1(size));
            c->setCurrentText(QStringLiteral("20"));
        }
        break;
    case IDC_FONTSHAPE:
        if (RibbonGallery* g = m_ribbon->Gallery(id)) {
            // The palette's index i stands for the shape i + 498, but for the
            // plain layout (0) and the two free modes (1 and 2).
            const auto shapes = [g](const QString& name, int firstIndex, int count) {
                // Item 0 of the follow group is index 3 and so shape 501; the last item of the
                // bend group is 6 + 32 = 38 and so shape 536. Indexes 1 and 2 have no shape
                // picture and show their caption instead.
                g->AddGroup(name, count, [firstIndex](int i) {
                    const int index = firstIndex + i;
                    if (index == 1 || index == 2)
                        return captionPicture(ArtShapeGallery::Caption(index == 1 ? ArtShapeGallery::kFreeShapeId
                                                                                 : ArtShapeGallery::kFollowPathId),
                                              48);
                    return CArtfontshapeDlg::ShapePicture(index == 0 ? ArtShapeGallery::kFirstId : index + 498, 48);
                });
            };
            shapes(QStringLiteral("无转换"), 0, 1);
            shapes(QStringLiteral("自由转换"), 1, 2);
            shapes(QStringLiteral("跟随转换"), 3, 3);
            shapes(QStringLiteral("弯曲转换"), 6, 33);
        }
        break;
    case IDC_SET3DIMENSION:
        if (RibbonGallery* g = m_ribbon->Gallery(id)) {
            g->SetIconsPerRow(3);
            g->AddGroup(QStringLiteral("无立体效果"), 1, [](int) { return CommandIcons::ThreeDTile(0, 56); });
            // Tile 0 is the one without depth, used by the group above, so the ten rotations take
            // tiles 1 to 10.
            g->AddGroup(QStringLiteral("平行旋转"), 10, [](int i) { return CommandIcons::ThreeDTile(i + 1, 56); });
            g->AddSubItem(m_actions->Action(ID_3D_CUSTOM));
            g->SelectItem(-1);
        }
        break;
    case IDC_BKCOLORGALLERY:
        BuildColorGallery(ID_BKCOLOR_MORE, ID_BKCOLOR_FILL, IDC_BKCOLORGALLERY);
        break;
    case IDC_CALENDAR_MAIN_COLOR:
        BuildColorGallery(ID_CALENDAR_MAIN_COLOR_MORE, 0, IDC_CALENDAR_MAIN_COLOR);
        break;
    case IDC_WEEKEND_COLOR:
        BuildColorGallery(ID_WEEKEND_COLOR_MORE, 0, IDC_WEEKEND_COLOR);
        break;
    case IDC_HOLIDAY_COLOR:
        BuildColorGallery(ID_HOLIDAY_COLOR_MORE, 0, IDC_HOLIDAY_COLOR);
        break;
    case IDC_CARTOON:
    case IDC_EXTCARTOON:
        if (RibbonGallery* g = m_ribbon->Gallery(id)) {
            g->SetIconsPerRow(2);
            // The two balloon galleries differ in their first id and label; each shows seven
            // consecutive shapes from there.
            const int first = id == IDC_CARTOON ? shape_ids::kFirstBalloon : shape_ids::kFirstAddedBalloon;
            shapeTiles(g, RibbonCommands::Label(id), QColor(78, 154, 6), first, 7, 32);
            g->SelectItem(-1);
        }
        break;
    case IDC_CALENDARYEAR:
        if (QComboBox* c = m_ribbon->Combo(id)) {
            // The list holds 201 years. When the calendar's year lies outside it, showComboText
            // finds no item and writes the year as plain text.
            for (int year = 1900; year <= 2100; ++year)
                c->addItem(QStringLiteral("%1年").arg(year));
            showComboText(*c, QStringLiteral("%1年").arg(calendar.year));
        }
        break;
    case IDC_CALENDARMONTH:
        if (QComboBox* c = m_ribbon->Combo(id)) {
            for (int month = 1; month <= 12; ++month)
                c->addItem(QStringLiteral("%1月").arg(month));
            showComboText(*c, QStringLiteral("%1月").arg(calendar.month));
        }
        break;
    default:
        break;
    }
}

// Makes the view the central widget, which hands its ownership to the window, and connects the
// reports the frame lives on. The view must exist: the connections use it directly.
void CMainFrame::SetView(CFolvexView* view)
{
    m_view = view;
    setCentralWidget(view);
    // The tab is switched before the font boxes are synchronised. The skinned frame needs neither,
    // but its command states still follow the selection through the separate connection below.
    connect(view, &CFolvexView::selectionKindChanged, this, [this] {
        if (!RibbonStyle())
            return;
        OnCommand(ID_AUTO_SWITCH_TAB);
        SyncFontCombos();
        update();
    });
    connect(view, &CFolvexView::pageCountShown, this, &CMainFrame::FillPageCountCombo);
    for (auto signal : {&CFolvexView::statesChanged, &CFolvexView::initPages})
        connect(view, signal, this, &CMainFrame::ScheduleCommandUpdate);
    connect(view, &CFolvexView::selectionKindChanged, this, &CMainFrame::ScheduleCommandUpdate);
    connect(view, &CFolvexView::pagePreview, this, &CMainFrame::ScheduleCommandUpdate);
    // The constructor's request may already have been served without a view, so the states are
    // asked for again. If that request is still waiting, this one merges with it.
    ScheduleCommandUpdate();
}

bool CMainFrame::albumOpen() const
{
    const CFolvexDoc* doc = Env().m_pDocument;
    // A document that is still in StateConstructed, or that has no album, counts as not open; the
    // status bar and zoom methods then do nothing.
    return doc && doc->m_state != CFolvexDoc::StateConstructed && doc->GetAlbum();
}

bool CMainFrame::OnCommand(int id, int paletteIndex)
{
    // The record starts empty for each command, and the router's calls back into this class fill
    // it through deliver(). It therefore describes the latest OnCommand call, including one raised
    // by a selection change.
    m_delivery = {};
    const bool handled = m_router.Route(id, paletteIndex);
    if (handled)
        UpdateCommandStates();
    return handled;
}

// Merges requests: however many arrive before the event loop runs the queued call, there is one
// update. UpdateCommandStates clears the flag.
void CMainFrame::ScheduleCommandUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // Queued, because the event filter sees input before its receiver does: an update run at once
    // would read the states from before the click.
    QMetaObject::invokeMethod(this, &CMainFrame::UpdateCommandStates, Qt::QueuedConnection);
}

// Installed on the application, so it sees events of objects in other windows too. It only
// watches: the result comes from the base class, and the event goes on to its receiver. The widget
// test leaves out other objects, such as the native window, that get the same input.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::Close:
        // Input to any window of the program: a dialog or popup may have changed the album too.
        if (watched->isWidgetType())
            ScheduleCommandUpdate();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateCommandStates()
{
    // Cleared before the work, so a change that happens during the update can schedule another
    // one.
    m_updateScheduled = false;
    UpdateSnapshotBuilder::Sources sources;
    sources.document = Env().m_pDocument;
    sources.canvas = m_view ? m_view->Canvas() : nullptr;
    sources.controller = m_view ? m_view->Controller() : nullptr;
    sources.webMode = m_view && m_view->HtmlShown();
    sources.look = m_look;
    // The clipboard may have no data object; both flags then keep their defaults.
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) {
        sources.clipboardHasElements = data->hasFormat(QStringLiteral("AlbumImage"));
        sources.clipboardHasPage = data->hasFormat(QStringLiteral("AlbumPage"));
    }
    UpdateSnapshot snapshot = UpdateSnapshotBuilder::Take(sources);
    // Without a controller the zoom index is taken from the view, or is 1 when there is no view
    // either.
    if (!sources.controller)
        snapshot.zoomIndex = CanvasZoomIndex();
    m_actions->ApplyAll(snapshot);
    // Runs after ApplyAll, so the status bar switch ends up with the state the frame gives it.
    applyFrameStates();
    updateTogglePaneTip();
    UpdateTitle();
}

// Called after each state update and again when the ribbon builds a category late, so a switch
// that appears only then starts out right.
void CMainFrame::applyFrameStates()
{
    // The framework's own switch shows whether the status bar is visible.
    if (RibbonStyle() && m_actions->Has(ID_VIEW_STATUS_BAR))
        m_actions->Apply(ID_VIEW_STATUS_BAR, CommandState{true, statusBar()->isVisible() ? 1 : 0, false});
}

void CMainFrame::UpdateTitle()
{
    const CFolvexDoc* doc = Env().m_pDocument;
    const QString album = doc ? doc->GetTitle() : QString();
    // Qt replaces "[*]" with an asterisk while the window is marked as modified: an album "A"
    // shows as "A - Velmora" or "A* - Velmora". windowTitle() returns the text with the
    // placeholder, so the comparison below holds for both.
    const QString title =
        album.isEmpty() ? QStringLiteral("Velmora") : album + QStringLiteral("[*] - Velmora");
    if (windowTitle() != title)
        setWindowTitle(title);
    setWindowModified(doc && doc->IsModified());
}

void CMainFrame::updateTogglePaneTip()
{
    if (!m_ribbon)
        return;
    QAction* toggle = m_actions->Action(IDC_TOGGLEPANE);
    // The tip names what the next click does, so a minimised ribbon offers to expand.
    if (m_ribbon->IsMinimised()) {
        toggle->setToolTip(QStringLiteral("展开功能区"));
        toggle->setStatusTip(QStringLiteral("显示功能区，以便它始终展开，甚至在单击命令后也展开。"));
    } else {
        toggle->setToolTip(QStringLiteral("能区最小化"));
        toggle->setStatusTip(QStringLiteral("功仅显示功能区上选项卡的名称。"));
    }
}

// --- Operations

void CMainFrame::SetStatusPaneText(int paneId, const QString& text)
{
    // Without an open album the text is dropped, not kept for later; the caller must set it again
    // once an album is open.
    if (!RibbonStyle() || !albumOpen())
        return;
    if (QLabel* pane = m_panes.value(paneId))
        pane->setText(text);
}

QString CMainFrame::StatusPaneText(int paneId) const
{
    const QLabel* pane = m_panes.value(paneId);
    return pane ? pane->text() : QString();
}

void CMainFrame::ShowSizeInStatusBar(float width, float height, bool show)
{
    // The conversion to int cuts off the fraction: 210.9 by 297.5 shows as "210x297毫米". With show
    // false the pane is emptied and the numbers are ignored.
    SetStatusPaneText(ID_STATUS_SIZE, show ? QStringLiteral("%1x%2毫米").arg(int(width)).arg(int(height)) : QString());
}

void CMainFrame::ShowHintInStatusBar(const QString& text)
{
    // An empty hint clears the pane instead of leaving the bare prefix behind.
    SetStatusPaneText(ID_STATUS_HINT, text.isEmpty() ? QString() : QStringLiteral("提示：%1").arg(text));
}

void CMainFrame::ShowZoomLevel(int zoomIndex)
{
    // Valid zoom indexes are 1 to 6; any other leaves slider and label as they are.
    if (!RibbonStyle() || !albumOpen() || zoomIndex < 1 || zoomIndex > 6)
        return;
    const auto& factors = Env().m_zoomFactors;
    // Moving the slider would otherwise send ID_ZOOM_SLIDER and set the canvas zoom again from a
    // slider position that only reflects it.
    const QSignalBlocker block(m_zoomSlider);
    // The factor at index 6 can change, as ZoomSliderMoved shows, so the mapping is given its
    // present value for every index.
    m_zoomSlider->setValue(ZoomSliderMapping::PositionForZoom(zoomIndex, factors[6]));
    m_panes.value(ID_STATUS_ZOOM)->setText(ZoomSliderMapping::Label(factors[std::size_t(zoomIndex)]));
}

int CMainFrame::ZoomSliderPosition() const
{
    // -1 stands for a frame without a slider and cannot be mistaken for a position, as the range
    // starts at 0.
    return m_zoomSlider ? m_zoomSlider->value() : -1;
}

void CMainFrame::ZoomSliderMoved()
{
    // Noted as answered even when the method then returns early. A complete move adds 2 to the
    // count, because CanvasSetZoom below notes its own delivery.
    deliver(true, 0);
    if (!RibbonStyle() || !albumOpen())
        return;
    const int k = ZoomSliderMapping::ZoomForPosition(m_zoomSlider->value());
    auto& factors = Env().m_zoomFactors;
    // Index 6 has no fixed factor: it is set to the maximum here, before the label and the canvas
    // zoom use it.
    if (k == 6)
        factors[6] = ZoomSliderMapping::kMaximumCustomFactor;
    m_panes.value(ID_STATUS_ZOOM)->setText(ZoomSliderMapping::Label(factors[std::size_t(k)]));
    CanvasSetZoom(k);
}

void CMainFrame::FillPageCountCombo(const QString& currentCount)
{
    if (!RibbonStyle() || !albumOpen() || !m_ribbon)
        return;
    QComboBox* combo = m_ribbon->Combo(IDC_SETPAGENUM);
    if (!combo)
        return;
    // The view asks for this at every paint: refilling the box under its
    // open list would repaint the view behind it again without end and
    // throw away what the user is choosing.
    if (combo->view()->isVisible())
        return;
    const std::vector<int> counts = m_view ? m_view->LoadPageCountOptions(true) : std::vector<int>{};
    QStringList items;
    // The options are listed in reverse, the last one of the view first. Without a view the list
    // is empty, and the box shows just the current count.
    for (auto it = counts.rbegin(); it != counts.rend(); ++it)
        items << QString::number(*it);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // Holds until the method ends, so neither refilling the box nor showing the count passes for a
    // choice by the user.
    const QSignalBlocker block(combo);
    // The items are rebuilt only when they differ, since the method runs at each paint and the
    // list rarely needs to change.
    if (shown != items) {
        combo->clear();
        combo->addItems(items);
    }
    showComboText(*combo, currentCount);
}

void CMainFrame::SyncFontCombos()
{
    if (!RibbonStyle() || !m_view || !m_ribbon)
        return;
    CanvasController* controller = m_view->Controller();
    CanvasServices* canvas = m_view->Canvas();
    // The controller's selection counts when there is a controller, even if it is empty; the
    // canvas is asked only without one. No element gives kind -1, and then no control is changed.
    CRendImage* element = controller ? controller->GetSelectedElement() : canvas ? canvas->GetSelectedElement() : nullptr;
    const int kind = element ? element->m_kind : -1;
    const CEnvParam& env = Env();
    // The text the controls describe: an art font, or the cell of a
    // calendar under editing (the balloon text of a comic element is not
    // looked at: that element is not built).
    bool text = kind == 10;
    if (kind == 17) {
        auto* calendar = dynamic_cast<CCalendarImage*>(element);
        // A calendar by itself has no text to describe; one of its cells must be selected.
        text = calendar && calendar->GetSelectedCell();
    }
    if (text && env.m_pCurrentStyle) {
        // Stays -1 when there is no controller or when it reports no caret.
        int caretLine = -1;
        if (controller) {
            std::array<int32_t, 14> caret{};
            controller->GetTextEditState(caret);
            if (caret[CanvasController::kCaretFound])
                caretLine = caret[CanvasController::kCaretLine];
        }
        const FontControlState s = FontControlState::From(*env.m_pCurrentStyle, env.m_sameFace != 0,
                                                          env.m_sameSize != 0, env.m_lineAlignments, caretLine);
        if (QComboBox* c = m_ribbon->Combo(IDC_FONTNAMECOMBO)) {
            const QSignalBlocker block(c);
            c->setCurrentIndex(s.selectFace ? c->findText(s.face) : -1);
            // Written after the index, because a change of index replaces the edit text. A face
            // that is not in the list is shown this way too.
            c->setEditText(s.face);
        }
        if (QComboBox* c = m_ribbon->Combo(IDC_FONTSIZECOMBO)) {
            const QSignalBlocker block(c);
            // A size with an item needs nothing more, as selecting the item shows its text.
            // Otherwise the index is -1 and the size is written as plain text.
            const int index = s.selectSize ? c->findText(s.size) : -1;
            c->setCurrentIndex(index);
            if (index < 0)
                c->setEditText(s.size);
        }
        const std::pair<int, int> pictures[] = {{IDC_FONTITALIC, s.italicImage},
                                                {IDC_FONTBOLD, s.boldImage},
                                                {IDC_FONT_SAMEHEIGHT, s.sameHeightImage},
                                                {IDC_FONTALIGNMENT, s.alignImage},
                                                {IDC_TEXTALIGNMENT, s.verticalImage}};
        for (const auto& [id, picture] : pictures) {
            if (QAction* action = m_actions->Action(id)) {
                action->setIcon(QIcon(QPixmap::fromImage(FontControlState::Picture(picture))));
                // Keeps the picture's number with the action, since an icon cannot be asked which
                // picture it was made from.
                action->setProperty("fontPicture", picture);
            }
        }
    }
    // The year and month boxes follow a selected calendar whether or not one of its cells is
    // selected.
    if (kind == 17) {
        const tagCALENDARPARAM& calendar = env.m_calendarParam;
        if (QComboBox* c = m_ribbon->Combo(IDC_CALENDARYEAR))
            showComboText(*c, QStringLiteral("%1年").arg(calendar.year));
        if (QComboBox* c = m_ribbon->Combo(IDC_CALENDARMONTH))
            showComboText(*c, QStringLiteral("%1月").arg(calendar.month));
    }
}

void CMainFrame::BuildColorGallery(int moreColoursId, int fillEffectsId, int galleryId)
{
    RibbonGallery* gallery = m_ribbon ? m_ribbon->Gallery(galleryId) : nullptr;
    if (!gallery)
        return;
    // Emptied first, so the method can be called again on a gallery that is already filled.
    gallery->RemoveAll();
    gallery->SetIconsPerRow(10);
    // The swatches are drawn when the gallery first opens: the ribbon's
    // start builds this gallery and never shows it.
    const auto addSwatches = [gallery](const QString& name, int kind) {
        // A kind without swatches gets no group, so no heading stands over an empty row; this can
        // happen with the recently used colours.
        const int count = Env().ColorSwatchCount(kind);
        if (count == 0)
            return;
        // The copies of the drawing function share this list. The first item asked for draws the
        // swatches of its kind at 18 by 18, and later items only read them. value(i) gives a null
        // image when the list is too short.
        auto drawn = std::make_shared<QList<QImage>>();
        gallery->AddGroup(name, count, [drawn, kind](int i) {
            if (drawn->isEmpty())
                (void)Env().MakeColorSwatchImages(drawn.get(), kind, 18, 18);
            return drawn->value(i);
        });
    };
    // Kinds 0 and 1 always have swatches: their palettes are built in.
    addSwatches(QStringLiteral("主题颜色"), 0);
    addSwatches(QStringLiteral("标准色"), 1);
    addSwatches(QStringLiteral("最近使用的颜色"), 2);
    gallery->AddSubItem(m_actions->Action(moreColoursId));
    // An id of 0 means no fill effects entry; the three calendar colour galleries pass it.
    if (fillEffectsId != 0)
        gallery->AddSubItem(m_actions->Action(fillEffectsId));
    gallery->SelectItem(-1);
}

void CMainFrame::AutoSwitchRibbonTab()
{
    deliver(true, 0);
    if (!RibbonStyle() || !m_ribbon || !m_view)
        return;
    CanvasServices* canvas = m_view->Canvas();
    // -1 stands for no canvas. Whether such a kind is ignored is left to the switcher, which is
    // also told if an album is open.
    const int kind = canvas ? canvas->GetSelectedType() : -1;
    if (RibbonTabSwitcher::Ignored(albumOpen(), kind))
        return;
    RibbonTabSwitcher::Input in;
    in.minimised = m_ribbon->IsMinimised();
    in.singleSelection = SelectionCount() == 1;
    in.drawingInput = RibbonTabSwitcher::DrawingInput(ToolMode());
    in.activeCategory = m_ribbon->ActiveCategory();
    // Only a result above 0 changes the tab; 0 or less leaves the user's tab in place.
    const int category = m_tabSwitcher.Switch(in);
    if (category > 0)
        m_ribbon->SetActiveCategory(category);
}

void CMainFrame::ApplyVisualLook(int lookId)
{
    deliver(true, 0);
    // Both ends of the range are valid looks. Any other id is still noted as answered but changes
    // nothing and is not stored.
    if (lookId < ID_VIEW_APPLOOK_FIRST || lookId > ID_VIEW_APPLOOK_WINDOWS_7)
        return;
    // The wait cursor lasts until the method returns.
    const platform::ui::WaitCursor wait;
    m_look = lookId;
    QColor colour;
    // A look without an interface colour leaves m_lookBackground at its earlier value.
    if (VisualLook::InterfaceColour(lookId, &colour))
        Env().m_lookBackground = MakeColorRef(colour.red(), colour.green(), colour.blue());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VisualLook::RibbonBackground(lookId));
    setPalette(palette);
    if (m_ribbon)
        m_ribbon->setPalette(palette);
    update();
    if (m_view)
        m_view->update();
    VisualLook::StoreLook(lookId);
}

void CMainFrame::RelayPopupClosed(int wParam, int lParam)
{
    if (m_view)
        m_view->OnPopupClosed(wParam, lParam);
}

// --- CommandTargets

bool CMainFrame::HasMainView() const
{
    return m_view != nullptr;
}

bool CMainFrame::HasCanvas() const
{
    return m_view && (m_view->Canvas() || m_view->CanvasReceiver());
}

int CMainFrame::SelectionCount() const
{
    // One selected element may be missing from the multiple selection, so the larger number
    // counts: an empty list with one selected element gives 1, a list of three gives 3. Without a
    // controller the result is at most 1.
    if (const CanvasController* controller = m_view ? m_view->Controller() : nullptr)
        return std::max(int(controller->MultiSelection().size()), controller->GetSelectedElement() ? 1 : 0);
    CanvasServices* canvas = m_view ? m_view->Canvas() : nullptr;
    return canvas && canvas->GetSelectedElement() ? 1 : 0;
}

int CMainFrame::ToolMode() const
{
    if (const CanvasController* controller = m_view ? m_view->Controller() : nullptr)
        return controller->ToolMode();
    CanvasServices* canvas = m_view ? m_view->Canvas() : nullptr;
    return canvas ? canvas->ToolMode() : 0;
}

int CMainFrame::CanvasZoomIndex() const
{
    // Without a view this is 1, the lowest index ShowZoomLevel accepts, so callers can use the
    // result as an index.
    return m_view ? m_view->CanvasZoomIndex() : 1;
}

int CMainFrame::DocumentCurrentSlot() const
{
    const CFolvexDoc* doc = Env().m_pDocument;
    return doc ? doc->m_currentSlot : -1;
}

void CMainFrame::SendToView(int id)
{
    // Refused both when there is no view and when the view declines the command. The three methods
    // below do the same for their receivers.
    deliver(m_view && m_view->OnCommand(id), id);
}

void CMainFrame::SendToCanvas(int id)
{
    CommandReceiver* canvas = m_view ? m_view->CanvasReceiver() : nullptr;
    deliver(canvas && canvas->OnCommand(id), id);
}

void CMainFrame::SendToPane(int id)
{
    CommandReceiver* pane = m_view ? m_view->PaneReceiver() : nullptr;
    deliver(pane && pane->OnCommand(id), id);
}

void CMainFrame::SendToToolbar(int id)
{
    CommandReceiver* toolbar = m_view ? m_view->ToolbarReceiver() : nullptr;
    deliver(toolbar && toolbar->OnCommand(id), id);
}

void CMainFrame::ActivateMainView()
{
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::SetPaneCurrentPage(int slot)
{
    if (m_view)
        m_view->SetPaneCurrentPage(slot);
}

void CMainFrame::SetToolbarMode(int mode)
{
    if (m_view)
        m_view->SetToolbarMode(mode);
}

void CMainFrame::SetToolMode(int mode)
{
    deliver(true, 0);
    // The controller takes precedence, as in ToolMode(), so the mode set here is read back from
    // the same object.
    if (CanvasController* controller = m_view ? m_view->Controller() : nullptr) {
        controller->SetToolMode(mode);
        return;
    }
    if (CanvasServices* canvas = m_view ? m_view->Canvas() : nullptr)
        canvas->SetToolMode(mode);
}

void CMainFrame::SetAddToSelection(int flag)
{
    deliver(true, 0);
    Env().SetAddToSelection(flag);
}

void CMainFrame::ToggleSinglePageArrangement()
{
    deliver(true, 0);
    Env().ToggleSinglePageArrangement();
}

void CMainFrame::SetShapeId(int shapeId)
{
    Env().SetArtShapeId(shapeId);
}

void CMainFrame::ClearGallerySelection(int galleryId)
{
    if (RibbonGallery* gallery = m_ribbon ? m_ribbon->Gallery(galleryId) : nullptr)
        gallery->SelectItem(-1);
}

void CMainFrame::CanvasSaveBitmapAs()
{
    // The canvas's command map saves the selection under the ribbon's id.
    SendToCanvas(IDC_EXPORTPHOTO);
}

void CMainFrame::CanvasRotate90()
{
    deliver(true, 0);
    if (CanvasServices* canvas = m_view ? m_view->Canvas() : nullptr)
        canvas->Rotate90();
}

// Only the sign of the angle counts: -90 sends the reverse quarter turn, while 180, like any value
// from 0 up, sends the half turn. The second argument is ignored.
void CMainFrame::CanvasSetElementAngle(double angle, bool)
{
    // The canvas takes the relative quarter and half turns as its commands.
    SendToCanvas(angle < 0 ? IDC_REVROTATE90 : IDC_ROTATE180);
}

void CMainFrame::CanvasFlipHorizontal()
{
    deliver(true, 0);
    if (CanvasServices* canvas = m_view ? m_view->Canvas() : nullptr)
        canvas->FlipHorizontal();
}

void CMainFrame::CanvasFlipVertical()
{
    deliver(true, 0);
    if (CanvasServices* canvas = m_view ? m_view->Canvas() : nullptr)
        canvas->FlipVertical();
}

void CMainFrame::CanvasSetZoom(int zoomIndex)
{
    deliver(true, 0);
    if (m_view)
        m_view->SetCanvasZoom(zoomIndex);
}

void CMainFrame::CanvasEditBackground(int side)
{
    CanvasController* canvas = m_view ? m_view->Controller() : nullptr;
    // Side 2 is the right background at index 1; any other value means the left one at index 0. A
    // missing background is noted as refused under the matching edit id.
    CRendImage* background = canvas ? canvas->Backgrounds()[side == 2 ? 1 : 0].get() : nullptr;
    deliver(background != nullptr, side == 2 ? IDR_EDITRIGHTBACK : IDR_EDITLEFTBACK);
    if (background)
        canvas->EditElement(background, 1);
}

void CMainFrame::CanvasExtendCartoon(int shapeId)
{
    // The command carries nothing but its id, so the shape is put into the environment before it
    // is sent.
    Env().SetArtShapeId(shapeId);
    SendToCanvas(IDC_EXTCARTOON);
}

void CMainFrame::CanvasFontMorph()
{
    deliver(true, 0);
    if (CanvasServices* canvas = m_view ? m_view->Canvas() : nullptr)
        canvas->OnFontMorph();
}

// Only the direction counts: 120 and 240 each send one zoom-in command. A delta of 0 also zooms
// in.
void CMainFrame::CanvasMouseWheel(int delta)
{
    SendToCanvas(delta < 0 ? IDC_PHOTOZOOMOUT : IDC_PHOTOZOOMIN);
}

void CMainFrame::ToggleRibbonMinimised()
{
    deliver(true, 0);
    if (!m_ribbon)
        return;
    m_ribbon->SetMinimised(!m_ribbon->IsMinimised());
    updateTogglePaneTip();
}

void CMainFrame::RunContactDialog()
{
    // Noted before exec(), which returns only when the user has closed the dialog.
    deliver(true, ID_CONTACTUS);
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::FrameworkCommand(int id)
{
    switch (id) {
    case ID_APP_EXIT:
        // close() goes through closeEvent, which may refuse it; the command still counts as
        // answered.
        close();
        break;
    case ID_VIEW_STATUS_BAR:
        if (RibbonStyle())
            statusBar()->setVisible(!statusBar()->isVisible());
        break;
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
        // Whether a handler is set decides the answer, and it is noted before the handler runs.
        // Returning here keeps deliver() below from counting the command twice.
        deliver(bool(m_appCommand), id);
        if (m_appCommand)
            m_appCommand(id);
        return;
    default:
        // SendToView notes the delivery itself, hence the return instead of the break.
        SendToView(id);
        return;
    }
    deliver(true, id);
}

void CMainFrame::SetFrameCommandHandler(int id, std::function<void(int)> handler)
{
    // A second handler for the same id replaces the first, and an empty function removes it, after
    // which FrameCommand refuses the id.
    if (handler)
        m_frameHandlers.insert(id, std::move(handler));
    else
        m_frameHandlers.remove(id);
}

void CMainFrame::FrameCommand(int id, int paletteIndex)
{
    const auto it = m_frameHandlers.constFind(id);
    deliver(it != m_frameHandlers.constEnd(), id);
    // The handler runs from its entry in the table, so it must not remove or replace that entry
    // while it is running.
    if (it != m_frameHandlers.constEnd())
        (*it)(paletteIndex);
}

// Keeps the account of the current command: answers are only counted, while refusals keep their
// id. That is why callers that always answer can pass 0.
void CMainFrame::deliver(bool answered, int id)
{
    if (answered)
        ++m_delivery.answered;
    else
        m_delivery.refused.push_back(id);
}

// --- Window events

void CMainFrame::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!m_painted) {
        // Set at the first paint, so later paints do not call firstPainted again. The timer of 0
        // lets this paint event finish before the call is made from the event loop.
        m_painted = true;
        QTimer::singleShot(0, this, &CMainFrame::firstPainted);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Closing while the album is being written is refused silently.
    const CFolvexDoc* doc = Env().m_pDocument;
    if (doc && doc->m_saving) {
        event->ignore();
        return;
    }
    // Asked only after the saving test, so CanClose() is not called while the album is being
    // written.
    if (m_view && !m_view->CanClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The minimum size and the rounded outline below are for the frameless window; the ribbon
    // frame keeps the system's border.
    if (RibbonStyle())
        return;
    const QRect client = rect();
    if (width() < kMinimumSkinnedWidth || height() < kMinimumSkinnedHeight) {
        move(0, 0);
        resize(kMinimumSkinnedWidth, kMinimumSkinnedHeight);
    }
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(client), 5, 5);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}
