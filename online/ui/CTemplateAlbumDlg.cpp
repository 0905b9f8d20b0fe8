/*
 * Shows a list of album templates with a description and a page-by-page preview, and opens a new
 * album from the chosen one. The first show scans the local templates, then a worker asks the
 * service for more, which are appended to the catalogue and the list. Selecting an entry loads its
 * sample pages, for network entries partly through a worker that posts names and files back to the
 * dialog. The page buttons move the preview position, and a timer then animates the turn into an
 * off-screen image that paintEvent copies. Closing the dialog waits for its download workers to
 * end.
 */
#include "online/ui/CTemplateAlbumDlg.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/MainViewServices.h"
#include "document/RectFitting.h"
#include "library/AlbumTypeFile.h"
#include "library/AlbumTypes.h"
#include "library/PackFile.h"
#include "library/TemplateInfoFile.h"
#include "online/ServiceWorker.h"
#include "online/SystemInfoQueries.h"
#include "online/TemplateQueries.h"
#include "online/ui/CGethttpFile.h"
#include "platform/AppPaths.h"
#include "platform/CrossThread.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/CBmpButtonST.h"
#include "platform/ui/CDlgButton.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The text area itself, in dialog coordinates; paintEvent draws the description here directly,
// without a label. The group box around it comes from widening this rectangle: left 35 - 10 = 25
// and top 35 - 22 = 13, the larger top margin leaving room for the box title.
constexpr QRect kDescription{35, 35, 195, 323};
constexpr int kPageButtonY = 360;

// The object name carries the numeric id, such as "button105" for id 105. Auto-default is turned
// off so that QDialog does not pick one of these buttons to be pressed by Enter.
QPushButton* button(QWidget* parent, int id, const char* text)
{
    auto* b = new CDlgButton(QString::fromUtf8(text), parent);
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setAutoDefault(false);
    return b;
}

// Falls back to the application's default family where the preferred one is not installed. The
// size is in pixels, so it does not follow the screen's DPI as the fixed pixel layout does not
// either.
QFont descriptionFont()
{
    QFont font(QFontDatabase::hasFamily(QString::fromUtf8("宋体")) ? QString::fromUtf8("宋体") : QFont().family());
    font.setPixelSize(14);
    return font;
}

} // namespace

// Builds the widgets only. The catalogue does not exist until OnInitDialog creates it on the first
// show, so code that can run earlier must allow for a null m_catalogue.
CTemplateAlbumDlg::CTemplateAlbumDlg(CFolvexDoc& document, QWidget* parent) : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("dialog%1").arg(kDialogId));
    setWindowTitle(QString::fromUtf8("画册模板展示"));
    setModal(true);
    setFixedSize(900, 640);

    auto* about = new QGroupBox(QString::fromUtf8("模板说明"), this);
    about->setGeometry(kDescription.adjusted(-10, -22, 10, 10));
    about->lower();

    // x is the distance of a button's left edge from the right edge of the preview area. With 40
    // wide buttons the step of 45 leaves gaps of 5, and the largest x puts "|<" leftmost. The row
    // order fixes the index in m_pageButtons, which the connections below and the picture ids in
    // SetPictures rely on.
    const struct {
        int id;
        const char* text;
        int x;
    } pages[] = {{145, "|<", 380}, {143, "<", 335}, {144, ">", 290}, {146, ">|", 245}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new CBmpButtonST(this);
        b->setObjectName(QStringLiteral("button%1").arg(pages[i].id));
        b->setText(QString::fromUtf8(pages[i].text));
        b->m_roundedBack = 1;
        b->m_bgIn = QColor(255, 237, 178);
        b->m_bgOut = b->m_bgFocus = QColor(243, 242, 255);
        // QRect::right() is the last column inside the rectangle, so + 1 gives the edge itself.
        b->setGeometry(TemplatePreview::kArea.right() + 1 - pages[i].x, kPageButtonY, 40, 20);
        m_pageButtons[i] = b;
    }
    connect(m_pageButtons[0], &QAbstractButton::clicked, this, &CTemplateAlbumDlg::OnFirstPage);
    connect(m_pageButtons[1], &QAbstractButton::clicked, this, &CTemplateAlbumDlg::OnPreviousPage);
    connect(m_pageButtons[2], &QAbstractButton::clicked, this, &CTemplateAlbumDlg::OnNextPage);
    connect(m_pageButtons[3], &QAbstractButton::clicked, this, &CTemplateAlbumDlg::OnLastPage);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list%1").arg(kListId));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(TemplateCatalogue::kIconSize, TemplateCatalogue::kIconSize));
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setGeometry(20, 395, 860, 195);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CTemplateAlbumDlg::OnSelectionChanged);
    // A double click selects the row with its first press, so OnCreateFromTemplate finds it in
    // m_selected.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnCreateFromTemplate(); });

    m_create = button(this, 105, "以模板创建画册");
    m_blank = button(this, 1020, "创建空白画册");
    m_back = button(this, 2, "返回");
    m_create->setGeometry(480, 600, 130, 28);
    m_blank->setGeometry(620, 600, 130, 28);
    m_back->setGeometry(760, 600, 120, 28);
    connect(m_create, &QPushButton::clicked, this, &CTemplateAlbumDlg::OnCreateFromTemplate);
    connect(m_blank, &QPushButton::clicked, this, &CTemplateAlbumDlg::OnCreateBlankAlbum);
    connect(m_back, &QPushButton::clicked, this, &CTemplateAlbumDlg::reject);

    // A tick every 10 ms at best; the timer runs only from startTurn until the turn ends or is
    // dropped.
    m_turnTimer = new QTimer(this);
    m_turnTimer->setInterval(10);
    connect(m_turnTimer, &QTimer::timeout, this, &CTemplateAlbumDlg::onTurnTimer);
}

void CTemplateAlbumDlg::SetPictures(const ButtonPictures& pictures)
{
    if (!pictures)
        return;
    // In the order of m_pageButtons: first, previous, next, last.
    const int ids[] = {226, 224, 225, 222};
    for (int i = 0; i < 4; ++i) {
        const auto [picture, transparent] = pictures(ids[i]);
        // The caption goes away only when SetBitmaps returns 0; otherwise the button keeps its "<"
        // or ">" text and stays readable.
        if (m_pageButtons[i]->SetBitmaps(picture, transparent) == 0)
            m_pageButtons[i]->setText(QString());
    }
}

// The workers hold a pointer to this dialog, so they must have ended before its members go. done()
// has usually stopped them already; this covers a dialog destroyed without it.
CTemplateAlbumDlg::~CTemplateAlbumDlg()
{
    stopWorkers();
}

int CTemplateAlbumDlg::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CTemplateAlbumDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the scan and the question to the service belong to
    // the first show. Doing this here, not in the constructor, lets the owner still set the album
    // type name, the default description and the blank button's visibility after construction.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
}

// Fills the list from disk before asking the service, so local templates can be chosen while the
// answer is still on its way.
void CTemplateAlbumDlg::OnInitDialog()
{
    CEnvParam& env = Env();
    const int set = env.m_templateSet;
    const std::string folder = GetTemplateSetName(set, m_albumTypeName);
    const std::string description =
        m_defaultDescription.empty() ? platform::Gbk("暂无模板说明") : m_defaultDescription;
    m_catalogue = std::make_unique<TemplateCatalogue>(folder, set, description, platform::paths::PrivateTempDir());
    m_servers = env.m_systemInfo;
    m_create->setEnabled(false);
    m_blank->setVisible(m_showBlankButton);
    m_catalogue->ScanLocal(TemplateCatalogue::SetFolders(folder));
    fillList();
    // Asked on a worker whether or not the start-up check has heard from the
    // service yet: an unreachable one adds nothing, without a word.
    struct Answer {
        std::vector<tagTEMPLATEINFO> rows;
        tagSYSTEMINFO servers;
    };
    // The worker gets copies of the set number and the server data, so it reads no member of the
    // dialog while the GUI thread may change it.
    const tagSYSTEMINFO known = m_servers;
    ServiceWorker::RunFor<Answer>(
        this,
        [set, known] {
            Answer answer;
            ReadTemplateList(answer.rows, set);
            answer.servers = known;
            // The second question is asked only when it is needed: there are templates to download
            // and no server address is known yet.
            if (!answer.rows.empty() && answer.servers.server0Address.empty())
                answer.servers = ReadSystemInfo(kSystemInfoConfigurationRow);
            return answer;
        },
        [this](const Answer& answer) {
            m_servers = answer.servers;
            onNetworkRows(answer.rows);
        });
}

// Keeps the rule that list row i shows catalogue entry i, on which the selection, setIcon and
// paintEvent depend. With 3 entries before the merge and 5 after it, items are added for entries 3
// and 4 only.
void CTemplateAlbumDlg::onNetworkRows(const std::vector<tagTEMPLATEINFO>& rows)
{
    const size_t before = m_catalogue->Entries().size();
    m_catalogue->MergeNetwork(rows);
    // Local entries keep their places (and the selection); descriptions
    // may have changed, the new entries are appended.
    std::vector<template_downloads::Icon> icons;
    for (size_t i = before; i < m_catalogue->Entries().size(); ++i) {
        bool download = false;
        const QString icon = m_catalogue->FindIcon(i, &download);
        auto* item = new QListWidgetItem(platform::FromGbk(m_catalogue->Entries()[i].name), m_list);
        item->setIcon(QPixmap::fromImage(m_catalogue->IconImage(icon)));
        // The item already shows what FindIcon returned; the queued download replaces it later
        // through setIcon.
        if (download) {
            const TemplateEntry& e = m_catalogue->Entries()[i];
            icons.push_back({i, e.iconAddress, e.downloadMode != 0, m_catalogue->IconFile(i)});
        }
    }
    m_networkListed = true;
    if (!icons.empty())
        startIconDownloads(std::move(icons));
    // The selected entry's description may have changed in the merge, and paintEvent reads it from
    // the catalogue.
    update();
}

void CTemplateAlbumDlg::fillList()
{
    // Clearing the list would otherwise send selection changes to OnSelectionChanged while rows
    // and entries do not match.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (size_t i = 0; i < m_catalogue->Entries().size(); ++i) {
        auto* item = new QListWidgetItem(platform::FromGbk(m_catalogue->Entries()[i].name), m_list);
        item->setIcon(QPixmap::fromImage(m_catalogue->IconImage(m_catalogue->FindIcon(i, nullptr))));
    }
}

// Runs as a posted call on behalf of the icon worker. The arrival is counted even when the row has
// no item.
void CTemplateAlbumDlg::setIcon(size_t entry, const QString& file)
{
    if (QListWidgetItem* item = m_list->item(int(entry)))
        item->setIcon(QPixmap::fromImage(m_catalogue->IconImage(file)));
    ++m_iconsArrived;
}

// A snapshot taken before a worker starts and handed over by value, so a later change of m_servers
// affects only downloads started afterwards.
template_downloads::Options CTemplateAlbumDlg::downloadOptions() const
{
    template_downloads::Options options;
    options.servers = m_servers;
    options.timeoutMs = m_serverWaitMs;
    return options;
}

void CTemplateAlbumDlg::startIconDownloads(std::vector<template_downloads::Icon> icons)
{
    const template_downloads::Options options = downloadOptions();
    // The lambda owns the icon list, and the inner callback refers to it, so that callback must
    // not outlive the FetchIcons call. What is posted to the dialog carries its own copies of the
    // entry and the file name, because it may run after the worker has finished.
    m_workers.emplace_back([this, icons = std::move(icons), options](std::stop_token stop) {
        template_downloads::FetchIcons(icons, options, stop, [this, &icons](size_t entry) {
            QString file;
            for (const auto& icon : icons)
                if (icon.entry == entry)
                    file = icon.file;
            platform::PostTo(this, [this, entry, file] { setIcon(entry, file); });
        });
    });
}

// Also called when the selection is cleared, where the preview must end up empty and Create
// disabled.
void CTemplateAlbumDlg::OnSelectionChanged()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        m_preview.Reset();
        m_turnTimer->stop();
        // Must come before showPage, which during a turn merely notes that a redraw is due and
        // would leave the old page on screen.
        m_turning = m_redrawPending = false;
        // Posts still under way from the last load now carry an outdated number and are dropped.
        ++m_sampleGeneration;
        m_selected = -1;
        m_create->setEnabled(false);
        showPage();
        return;
    }
    m_create->setEnabled(true);
    const int row = m_list->row(selected.first());
    // Selecting the same row again keeps the page the user has turned to and starts no second
    // download.
    if (row == m_selected)
        return;
    m_selected = row;
    startSampleLoad(size_t(row));
}

// Each load takes a new generation number, and results count only while it is current. If row 2
// loads as generation 5 and the user moves on to row 4, generation 6, a late page of row 2 finds 5
// against 6 and is ignored. The earlier worker is not stopped by this; it runs on until it is done
// or the dialog closes.
void CTemplateAlbumDlg::startSampleLoad(size_t index)
{
    const unsigned generation = ++m_sampleGeneration;
    m_turnTimer->stop();
    m_turning = m_redrawPending = false;
    m_shownPage = {};
    m_preview.Reset();
    const TemplateEntry& entry = m_catalogue->Entries()[index];
    if (!entry.network) {
        m_preview.SetPages(TemplatePreview::FolderPages(entry.previewFolder));
        showPage();
        return;
    }
    // The pages fetched before show at once; the listing adds the rest.
    const QString folder = m_catalogue->CacheFolder(index);
    m_preview.SetPages(TemplatePreview::FolderPages(folder));
    showPage();
    if (entry.remotePreviewFolder.empty() || folder.isEmpty())
        return;
    const template_downloads::Options options = downloadOptions();
    const std::string remote = entry.remotePreviewFolder;
    m_workers.emplace_back([this, generation, remote, folder, options](std::stop_token stop) {
        // Both callbacks merely post to the dialog. The generation is compared inside the posted
        // call, not before posting, since the selection can change in between.
        template_downloads::FetchSamples(
            remote, folder, options, stop,
            [this, generation, folder](const QStringList& names) {
                platform::PostTo(
                    this,
                    [this, generation, folder, names] {
                        if (generation != m_sampleGeneration)
                            return;
                        // Pages named by the listing but not yet on disk get their place too. With
                        // 1.jpg and 3.jpg in the folder and a listing of 1.jpg, 2.jpg and 3.jpg,
                        // the result has three files, and 2.jpg is filled in when it arrives.
                        QStringList files = TemplatePreview::FolderPages(folder);
                        for (const QString& name : names)
                            if (!files.contains(folder + '/' + name))
                                files << folder + '/' + name;
                        files.sort();
                        const int current = m_preview.Current();
                        m_preview.SetPages(files);
                        // Brings the user back to the position held before SetPages: steps forward
                        // until Current reaches it or Next has nowhere to go. The loop body is
                        // empty because Next does the moving.
                        while (current > 0 && m_preview.Current() < current && m_preview.Next() != 0) {
                        }
                        showPage();
                    });
            },
            [this, generation, folder](const QString& name) {
                platform::PostTo(this, [this, generation, file = folder + '/' + name] {
                    if (generation == m_sampleGeneration && m_preview.FileArrived(file))
                        showPage();
                });
            });
    });
}

// During a turn the picture must not change under the animation, so the request is remembered and
// onTurnTimer carries it out at the end.
void CTemplateAlbumDlg::showPage()
{
    if (m_turning) {
        m_redrawPending = true;
        return;
    }
    const TemplateCatalogue& catalogue = *m_catalogue;
    m_shownPage = m_preview.CurrentPicture([&catalogue](const QString& file) { return catalogue.InCache(file); });
    update();
}

void CTemplateAlbumDlg::OnFirstPage()
{
    startTurn(m_preview.First());
}

void CTemplateAlbumDlg::OnPreviousPage()
{
    startTurn(m_preview.Previous());
}

void CTemplateAlbumDlg::OnNextPage()
{
    startTurn(m_preview.Next());
}

void CTemplateAlbumDlg::OnLastPage()
{
    startTurn(m_preview.LastPage());
}

// The preview has already moved when this is called, so CurrentPicture is the page being turned
// to, while m_shownPage is still the one at rest. A click during a running turn starts over from
// that resting page towards the new target.
void CTemplateAlbumDlg::startTurn(TemplatePreview::Direction direction)
{
    if (direction == TemplatePreview::NoTurn)
        return;
    const TemplateCatalogue& catalogue = *m_catalogue;
    const QImage picture =
        m_preview.CurrentPicture([&catalogue](const QString& file) { return catalogue.InCache(file); });
    const QRect page = TemplatePreview::FittedPage(picture.size());
    // Nothing to animate: the picture is missing, or half of a page 1 pixel wide would be 0.
    // m_turning is cleared first so that showPage does not defer itself; a timer still running
    // stops at its next tick.
    if (picture.isNull() || page.width() < 2) {
        m_turning = false;
        showPage();
        return;
    }
    // The frames paint over the page at rest: what they leave shows it.
    const QColor face = palette().color(QPalette::Button);
    m_turnScreen = QImage(TemplatePreview::kArea.size(), QImage::Format_ARGB32_Premultiplied);
    m_turnScreen.fill(face);
    if (!m_shownPage.isNull()) {
        QPainter painter(&m_turnScreen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // FittedPage is relative to the preview area, as is everything in m_turnScreen; paintEvent
        // adds the area's position when it draws the image.
        painter.drawImage(TemplatePreview::FittedPage(m_shownPage.size()), m_shownPage);
    }
    // Scaled once here so that the frames can work at screen size. m_turnTarget keeps the
    // full-size picture, which becomes m_shownPage at the end of the turn.
    m_turnPicture = picture.scaled(page.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_turnTarget = picture;
    m_turnPage = page;
    m_turnProgress = 0;
    m_turnDirection = direction;
    m_turning = true;
    m_turnTimer->start();
}

void CTemplateAlbumDlg::onTurnTimer()
{
    if (!m_turning) {
        m_turnTimer->stop();
        return;
    }
    // Progress runs from 0 to half the page width. A page 600 wide has half = 300; if TurnStep
    // gives 20, the fifteenth tick reaches 300 and ends the turn without painting another frame.
    // An odd width loses its last column in the frames, 601 giving 2 * 300.
    const int half = m_turnPage.width() / 2;
    m_turnProgress = std::min(m_turnProgress + TemplatePreview::TurnStep(Env().m_pageTurnSpeed), half);
    if (m_turnProgress >= half) {
        m_turnTimer->stop();
        // Cleared before the pending redraw, because showPage would otherwise only set
        // m_redrawPending again.
        m_turning = false;
        m_shownPage = m_turnTarget;
        m_turnScreen = m_turnPicture = m_turnTarget = QImage();
        if (m_redrawPending) {
            m_redrawPending = false;
            showPage();
        }
        update();
        return;
    }
    const PageTurnFrame frame = PageTurnFrame::At(m_turnDirection, m_turnProgress, half, m_turnPage.height(),
                                                  m_turnPage.left(), m_turnPage.top());
    // Paints into the image that already holds earlier frames, so m_turnScreen must be kept from
    // tick to tick.
    TemplatePreview::PaintTurnFrame(m_turnScreen, m_turnPicture,
                                    QRect(m_turnPage.left(), m_turnPage.top(), 2 * half, m_turnPage.height()), frame,
                                    palette().color(QPalette::Button));
    update(TemplatePreview::kArea);
}

// Draws from the current state and changes none of it: background, description of the selected
// entry, then either the running turn or the page at rest.
void CTemplateAlbumDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(TemplatePreview::kArea, face);
    painter.fillRect(kDescription, face);
    if (m_selected >= 0 && m_catalogue && size_t(m_selected) < m_catalogue->Entries().size()) {
        painter.setFont(descriptionFont());
        painter.setPen(QColor(0, 0, 200));
        painter.drawText(kDescription, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         platform::FromGbk(m_catalogue->Entries()[size_t(m_selected)].description));
    }
    if (m_turning && !m_turnScreen.isNull()) {
        painter.drawImage(TemplatePreview::kArea.topLeft(), m_turnScreen);
    } else if (!m_shownPage.isNull()) {
        const QRect area = TemplatePreview::kArea;
        // IntRect has exclusive right and bottom edges, QRect inclusive ones, hence + 1 on the way
        // in and - 1 on the way out. An area with left 10 and width 100 has right() 109, passes
        // 110, and a fitted right of 110 becomes 109 again.
        const IntRect fitted = FitRectKeepAspect(IntRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                                                 IntRect{0, 0, m_shownPage.width(), m_shownPage.height()});
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(fitted.left, fitted.top), QPoint(fitted.right - 1, fitted.bottom - 1)),
                          m_shownPage);
    }
}

void CTemplateAlbumDlg::OnCreateFromTemplate()
{
    if (m_selected < 0 || size_t(m_selected) >= m_catalogue->Entries().size())
        return;
    // A copy, not a reference: the service's answer can still be merged into the catalogue while
    // the download dialog is open, and growing the list would leave a reference dangling.
    const TemplateEntry entry = m_catalogue->Entries()[size_t(m_selected)];
    bool opened = false;
    // The second argument tells a text list, such as sample.txt, from an album file; it is true
    // for names ending in "txt".
    if (!entry.network)
        opened = m_document.OpenAlbumFile(entry.sampleFile, entry.sampleFile.endsWith(QLatin1String("txt")));
    else
        opened = openNetworkTemplate(entry);
    // A sample that does not open, or a download the user cancelled, closes this dialog as
    // cancelled too; it does not return to the list.
    if (!opened) {
        reject();
        return;
    }
    CAlbumData* album = m_document.GetAlbum();
    if (album)
        album->m_albumName = platform::Gbk("我的画册");
    m_document.SetTitle(QString::fromUtf8("无标题"));
    // The page-template list goes to the template's own folder.
    CEnvParam& env = Env();
    env.SetPickedTemplate(entry.name);
    if (env.m_pMainViewServices)
        env.m_pMainViewServices->PostTemplatesOfSample();
    accept();
}

// Downloads the pack, installs it under the user's template folder and opens the sample it
// contains. Returns false when the download is not completed, the pack cannot be opened, or no
// sample file is found afterwards.
bool CTemplateAlbumDlg::openNetworkTemplate(const TemplateEntry& entry)
{
    // The download's own progress: no other job's dialog shares it.
    platform::ProgressState progress;
    progress.SetStatus(QString::fromUtf8("正在下载画册样册......"));
    CGethttpFile download(this, &progress);
    download.m_remotePath = platform::FromGbk(entry.sampleAddress);
    download.m_ftp = entry.downloadMode;
    if (download.DoModal() != platform::IDOK)
        return false;
    // The installer passes over a pack it cannot open without a word.
    if (!CanOpenPackOrTell(download.m_localPath)) {
        QFile::remove(download.m_localPath);
        return false;
    }
    // Folder name A and template name B give template/A/B under the user data folder.
    const QString destination = platform::paths::UserDataDir() + QStringLiteral("/template/") +
                                platform::FromGbk(m_catalogue->FolderName()) + '/' + platform::FromGbk(entry.name);
    // A pack that cannot be read is not recorded as installed; a sample it
    // brought whole still opens.
    const bool installed = InstallTemplatePack(download.m_localPath, destination, 1) == 1;
    // Either way the download is not a working file to recover.
    QFile::remove(download.m_localPath);
    TemplateInfo info;
    // The entry's own values win; an empty album name or a set number of 0 is filled in from the
    // catalogue.
    info.albumName = entry.albumName.empty() ? m_catalogue->FolderName() : entry.albumName;
    info.description = entry.description;
    info.templateName = entry.name;
    info.templateSet = entry.templateSet ? entry.templateSet : m_catalogue->TemplateSet();
    // An info file not written reads as none.
    if (installed)
        (void)WriteTemplateInfo(destination + QStringLiteral("/templateinfo.inf"), info);
    const QString album = destination + QStringLiteral("/sample.vlm");
    const QString list = destination + QStringLiteral("/sample.txt");
    // The album file is preferred; the text list is tried only when sample.vlm is not there.
    if (QFileInfo(album).isFile())
        return m_document.OpenAlbumFile(album, false);
    if (QFileInfo(list).isFile())
        return m_document.OpenAlbumFile(list, true);
    return false;
}

// Works without a selection as well: the album then keeps what CAlbumData starts with. The same
// holds when no album type has the wanted name.
void CTemplateAlbumDlg::OnCreateBlankAlbum()
{
    auto album = std::make_unique<CAlbumData>();
    if (m_selected >= 0 && size_t(m_selected) < m_catalogue->Entries().size()) {
        const TemplateEntry& entry = m_catalogue->Entries()[size_t(m_selected)];
        // For sets above 1 the album type is named by the entry; for the others the catalogue's
        // folder name is the type name.
        const std::string typeName = m_catalogue->TemplateSet() > 1 ? entry.albumName : m_catalogue->FolderName();
        AlbumTypeList types;
        // A list that fails to load or is empty is replaced by the built-in types, so there is
        // still something to search.
        if (!LoadAlbumTypes(types, 0) || types.empty())
            FillDefaultAlbumTypes(types);
        for (const tagALBUMTYPE& type : types) {
            if (type.name == typeName) {
                album->FromAlbumType(type);
                break;
            }
        }
    }
    album->m_albumName = platform::Gbk("我的画册");
    album->ResetPages();
    // The document takes ownership; album is null from here on.
    m_document.SetAlbum(std::move(album));
    m_document.m_state = CFolvexDoc::StateNewAlbum;
    m_document.SetTitle(QString::fromUtf8("无标题"));
    accept();
}

// Both accept and reject end here, so the workers have ended before DoModal returns.
void CTemplateAlbumDlg::done(int result)
{
    stopWorkers();
    m_turnTimer->stop();
    m_turning = false;
    m_preview.Reset();
    m_shownPage = {};
    QDialog::done(result);
}

// Asks all workers to stop before waiting for the first one, so they wind down side by side.
// Clearing alone would request each stop only as that jthread is destroyed, and the waits would
// add up. The clear joins the threads and blocks the caller, so a worker must not itself wait for
// the GUI thread.
void CTemplateAlbumDlg::stopWorkers()
{
    for (std::jthread& worker : m_workers)
        worker.request_stop();
    // Each transfer notices within a fraction of a second; a connect in
    // progress within its time-out.
    m_workers.clear();
}
