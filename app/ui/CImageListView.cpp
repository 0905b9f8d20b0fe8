/*
 * Shows one strip of thumbnails, for a library folder or for the album's pages, and turns mouse,
 * drag, menu and key events into template, page and canvas actions. A fill stops the worker,
 * replaces m_files, resizes m_thumbs to match, starts a new job and then sets the scroll range;
 * finished pictures come back through onThumbnail, which checks their generation. Items are
 * addressed by index, so m_files, m_thumbs and m_selectedItem have to change together. Painting
 * records the first visible item per kind and category, and RestoreScrollPos brings it back if
 * called before the fill. Page commands and drops stop the view's page initialisation, run
 * PageCommands and have the view refill the list.
 */
#include "app/ui/CImageListView.h"

#include "app/PageClipboard.h"
#include "app/PageCommands.h"
#include "app/ShellPictures.h"
#include "app/ThumbnailListing.h"
#include "app/ui/CFolvexView.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CommandIds.h"
#include "document/FileKindHelpers.h"
#include "document/FolderHelpers.h"
#include "document/LibraryDragText.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace {

// The page list's commands reach the main view's page switch.
class ViewPageSwitcher : public PageSwitcher {
public:
    explicit ViewPageSwitcher(CFolvexView& view) : m_view(view) {}
    void SwitchPage(int slot, int mode) override { m_view.OnPageSwitch(slot, mode); }
    void StoreCanvasPage() override { m_view.StoreCanvasPage(); }

private:
    // Held by reference: the switcher is built on the stack for a single command, and the view has
    // to outlive it.
    CFolvexView& m_view;
};

// The order is shared with kPageCommandLabels and with the enabled array in contextMenuEvent,
// which are read with the same index; the switch in runPageCommand repeats the ids. A new command
// needs an entry in each of them.
constexpr int kPageCommands[] = {32857, 32858, 32859, 32860, 32861};
constexpr const char* kPageCommandLabels[] = {"页面删除", "页面剪切", "页面复制", "插入空白页面", "页面黏贴"};

// The list slot of a kind for its remembered positions.
int listSlot(int kind)
{
    // The result is a row of m_rememberedFirst, which has 8 rows, so 7 is the highest slot that
    // fits. A kind without a case of its own shares row 0, as ListPhotos does.
    switch (kind) {
    case ListAlbumPages:
        return 1;
    case ListPageTemplates:
        return 2;
    case ListMasks:
        return 3;
    case ListClipArt:
        return 4;
    case ListBorders:
        return 5;
    case ListPictureTemplates:
        return 6;
    case ListBackgrounds:
        return 7;
    default:
        return 0;
    }
}

ThumbnailListing::Page currentPage()
{
    // Without a document or an album the default-made page goes back, so a library folder can
    // still be listed when no album is open.
    ThumbnailListing::Page page;
    const CFolvexDoc* doc = Env().m_pDocument;
    const CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    if (!album)
        return page;
    page.slot = doc->m_currentSlot;
    page.lastSlot = album->GetLastSlot();
    page.singlePage = album->m_singlePage != 0;
    page.binding = album->m_binding;
    page.flyleafEditing = Env().m_allowFlyPageEdit != 0;
    page.widthMm = album->m_pageWidth;
    page.heightMm = album->m_pageHeight;
    return page;
}

} // namespace

CImageListView::CImageListView(CFolvexView* view, QWidget* parent)
    : QAbstractScrollArea(parent), m_view(view), m_layout(Env().m_thumbSizeRate, Env().m_thumbListAtTop == 1)
{
    setObjectName(QStringLiteral("thumbwindow"));
    m_folder = QDir::homePath();
    // Taken from the environment before syncLayout runs at the end of the constructor: with equal
    // rates it sees no change and does not start a fill from here.
    m_rate = Env().m_thumbSizeRate;
    setAcceptDrops(true);
    // Drag events arrive at the viewport, and the scroll area passes them on to the handlers of
    // this class, so the viewport has to accept drops too.
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A child of the viewport, not part of the painted items: it does not move with the thumbnails
    // by itself, and showDeleteButton places it again after a scroll, a resize or a selection.
    m_deleteButton = new QToolButton(viewport());
    m_deleteButton->setIcon(QPixmap::fromImage(ShellPictures::Bitmap(479)));
    m_deleteButton->setToolTip(QStringLiteral("删除用户模板"));
    m_deleteButton->setAutoRaise(true);
    m_deleteButton->hide();
    // The click takes the same way as a command from outside, through OnCommand.
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { OnCommand(kDeleteTemplateCommand); });
    connect(&m_worker, &ThumbnailWorker::thumbnailReady, this, &CImageListView::onThumbnail);
    connect(&m_worker, &ThumbnailWorker::finished, this, &CImageListView::onWorkerFinished);
    syncLayout();
}

CImageListView::~CImageListView()
{
    // The thread is stopped while the members are still alive.
    m_worker.Stop();
}

int CImageListView::scrollPosition() const
{
    return m_layout.Horizontal() ? horizontalScrollBar()->value() : verticalScrollBar()->value();
}

int CImageListView::along(const QPoint& p) const
{
    // Reduces a viewport point to its coordinate in the scrolling direction. The layout and the
    // insert position work with this one number, so the handlers need no separate code for row and
    // column.
    return m_layout.Horizontal() ? p.x() : p.y();
}

int CImageListView::clientLength() const
{
    return m_layout.Horizontal() ? viewport()->width() : viewport()->height();
}

int CImageListView::rememberedSlot() const
{
    // Gives the column of m_rememberedFirst, which has 20 columns. Categories from 20 up share
    // column 1: 19 stays 19, 25 becomes 1. A category must not be negative, as it is used as an
    // array index. RestoreScrollPos applies the same rule to its argument.
    return m_category < 20 ? m_category : 1;
}

// The layout follows the list rate and the layout mode; a new rate makes
// the thumbnails again.
void CImageListView::syncLayout()
{
    const CEnvParam& env = Env();
    const bool horizontal = env.m_thumbListAtTop == 1;
    // Compared before m_rate is overwritten below; the answer is needed again at the end to decide
    // on a refill.
    const bool rateChanged = env.m_thumbSizeRate != m_rate;
    if (rateChanged || horizontal != m_layout.Horizontal())
        m_layout = ThumbnailLayout(env.m_thumbSizeRate, horizontal);
    // Done on each call, even when the layout was kept: the size across the strip changes with the
    // window, and a newly made layout has not been centred yet.
    m_layout.CentreAcross(horizontal ? viewport()->height() : viewport()->width());
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Stored before the refill. FillList changes the scroll range, which can show or hide a bar
    // and so resize the viewport; resizeEvent then calls syncLayout again, and an old m_rate would
    // start another fill.
    m_rate = env.m_thumbSizeRate;
    if (rateChanged && m_kind != ListAlbumPages)
        FillList();
}

void CImageListView::RecalcScrollSizes()
{
    QScrollBar* bar = m_layout.Horizontal() ? horizontalScrollBar() : verticalScrollBar();
    const int p = m_layout.Pitch();
    // The range is the part of the content that does not fit: content 2000 in a client length of
    // 600 gives 0 to 1400, and content shorter than the window gives 0 to 0.
    const int content = m_layout.ContentLength(int(m_files.size()), clientLength());
    bar->setRange(0, std::max(0, content - clientLength()));
    bar->setPageStep(p);
    bar->setSingleStep(p / 3);
    // Scrolls to the start of the first visible item: with a pitch of 90 and m_firstVisible 3 the
    // value is 270. The bar limits it to the range, so the range has to be set first, and a
    // remembered item beyond a shortened list ends at the last position.
    bar->setValue(m_firstVisible * p);
}

void CImageListView::RestoreScrollPos(int category, int kind, bool reset)
{
    // Only m_firstVisible is set; the bar moves when RecalcScrollSizes runs. Call this before
    // FillList, and before a repaint, since paintEvent overwrites m_firstVisible with the current
    // position. Kind and category are arguments, so the members need not have changed yet.
    const int c = category < 20 ? category : 1;
    m_firstVisible = reset ? 0 : m_rememberedFirst[size_t(listSlot(kind))][size_t(c)];
}

void CImageListView::StopThumbnailThread()
{
    m_worker.Stop();
}

void CImageListView::resetItems(int count)
{
    // One null image per item; paintEvent draws a grey box in place of a null one until the worker
    // delivers. The count has to equal the size of m_files.
    m_thumbs.assign(size_t(count), QImage());
    m_loadedCount = 0;
    // Moves the bars but leaves m_firstVisible alone: that is written in paintEvent, which runs
    // later, so a position set by RestoreScrollPos survives until RecalcScrollSizes uses it.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    m_selectedItem = -1;
    m_insertMark = -1;
    viewport()->update();
}

void CImageListView::FillList()
{
    // The old job ends before the list it belongs to is replaced.
    StopThumbnailThread();
    // The album's pages do not come from a folder; the view is asked to supply them. Without a
    // view the list stays as it is.
    if (m_kind == ListAlbumPages) {
        if (m_view)
            m_view->FillAlbumPageList();
        return;
    }
    ThumbnailListing::Query query{m_folder, m_kind, m_category, currentPage()};
    // The callback lets the listing read a template's page kind from its file header.
    m_files = ThumbnailListing::List(query, [](const QString& path) { return ReadTemplateFileHeader(path).pageKind; });
    resetItems(int(m_files.size()));
    ThumbnailWorker::FileJob job;
    job.folder = m_folder;
    job.names = m_files;
    job.kind = m_kind;
    job.category = m_category;
    // Built from the same query as the list, so the cache file belongs to just this folder, kind,
    // category and page.
    job.cacheFile = ThumbnailListing::CacheFile(query);
    job.rebuildCache = m_rebuildCache != 0;
    job.sampleCaptions = m_kind == ListPageTemplates && m_category == ThumbnailListing::kSampleAlbums;
    // The request to rebuild holds for one fill: it has been copied into the job, and the next
    // fill uses the cache again unless OnCommand sets it anew.
    m_rebuildCache = 0;
    m_worker.StartFiles(std::move(job), m_layout.Thumb());
    // Comes after the new m_files is in place, as the content length is computed from it, and
    // after resetItems, which put the bars to 0.
    RecalcScrollSizes();
    showDeleteButton();
}

void CImageListView::FillPages(const QStringList& names, ThumbnailWorker::PageJob job, int selected)
{
    ShowPages(names, selected);
    StartPageThumbnails(std::move(job));
}

void CImageListView::ShowPages(const QStringList& names, int selected)
{
    StopThumbnailThread();
    m_kind = ListAlbumPages;
    m_files = names;
    resetItems(int(names.size()));
    // Set after resetItems, which clears the selection to -1.
    m_selectedItem = selected;
    RecalcScrollSizes();
    // Needs the new scroll range, since the bar would cut the wanted position to the old one. A
    // selection of -1 leaves the position unchanged.
    EnsureItemVisible();
    showDeleteButton();
}

void CImageListView::StartPageThumbnails(ThumbnailWorker::PageJob job)
{
    // Stops again even when ShowPages has just done so, because this can also be called by itself
    // to draw the items anew.
    StopThumbnailThread();
    m_worker.StartPages(std::move(job), m_layout.Thumb());
}

void CImageListView::SetPageThumbnail(int slot, const QImage& preview, const CAlbumData& album)
{
    if (m_kind != ListAlbumPages || slot < 0 || slot >= int(m_thumbs.size()) || preview.isNull())
        return;
    QImage shown = ThumbnailWorker::FitOnWhite(preview, m_layout.Thumb());
    // The last item is outlined as kLastSpreadSlot, not by its index: with 12 items, slot 11 is
    // passed as kLastSpreadSlot and slot 10 as 10. The picture is still stored under its real
    // index.
    ThumbnailWorker::DrawPageOutline(shown, album,
                                     slot + 1 == int(m_thumbs.size()) ? CAlbumParam::kLastSpreadSlot : slot,
                                     Env().m_allowFlyPageEdit != 0);
    (void)SetPageThumbnailDrawn(slot, shown);
}

bool CImageListView::SetPageThumbnailDrawn(int slot, const QImage& item)
{
    // Size is judged before the slot, so true means that the size fits, not that something was
    // stored: for another kind of list or a slot out of range the picture is dropped and true
    // still comes back.
    if (item.isNull() || item.size() != m_layout.Thumb())
        return false;
    if (m_kind != ListAlbumPages || slot < 0 || slot >= int(m_thumbs.size()))
        return true;
    m_thumbs[size_t(slot)] = item;
    viewport()->update(m_layout.ItemRect(slot, scrollPosition()));
    return true;
}

void CImageListView::onThumbnail(int generation, int item, const QImage& picture)
{
    // A picture from an earlier job can still arrive after a new fill has begun. Its generation no
    // longer matches, and without this test it would land on an unrelated item of the new list.
    if (generation != m_worker.Generation() || item < 0 || item >= int(m_thumbs.size()))
        return;
    m_thumbs[size_t(item)] = picture;
    // The highest delivered index plus one, not a tally: if item 7 arrives first, the value is 8.
    m_loadedCount = std::max(m_loadedCount, item + 1);
    // The picture is kept even if the item is scrolled out of view; just the repaint is saved.
    const QRect rect = m_layout.ItemRect(item, scrollPosition());
    if (rect.intersects(viewport()->rect()))
        viewport()->update(rect);
}

void CImageListView::onWorkerFinished(int generation)
{
    // The end of a replaced job is not reported, so a listener hears of the current list.
    if (generation == m_worker.Generation())
        emit thumbnailsDone();
}

void CImageListView::EnsureItemVisible()
{
    if (m_selectedItem < 0)
        return;
    QScrollBar* bar = m_layout.Horizontal() ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(m_layout.ScrollToShow(m_selectedItem, bar->value(), clientLength()));
}

int CImageListView::UsedOnPage(int item) const
{
    const CFolvexDoc* doc = Env().m_pDocument;
    if (m_kind != ListPhotos || !doc || item < 0 || item >= int(m_files.size()))
        return -1;
    const QString path = ThumbnailListing::ItemPath(m_folder, m_files[item]);
    // The document is searched by the stored form of the path, so the local path has to be
    // converted first. paintEvent asks this for each visible photo on each repaint, so its cost is
    // felt while scrolling.
    return doc->FindPageByResource(platform::LocalPathToStored(path));
}

std::unique_ptr<QMimeData> CImageListView::DragData(int item) const
{
    if (item < 0 || item >= int(m_files.size()))
        return nullptr;
    if (m_kind == ListAlbumPages) {
        auto data = std::make_unique<QMimeData>();
        data->setText(PageCommands::PageDragText(item));
        return data;
    }
    // The category travels along for page templates; other kinds send -1.
    const int category = m_kind == ListPageTemplates ? m_category : -1;
    return std::unique_ptr<QMimeData>(
        library_drag::MakeMimeData({ThumbnailListing::ItemPath(m_folder, m_files[item]), m_kind, category}));
}

QString CImageListView::ToolTipText(int item) const
{
    const int page = UsedOnPage(item);
    const CFolvexDoc* doc = Env().m_pDocument;
    // A photo in use tells its page, and page 0 counts as used. Other items fall back to the hint
    // for the kind and category.
    if (page >= 0 && doc && doc->GetAlbum())
        return ThumbnailListing::PhotoUsedTip(page, doc->GetAlbum()->GetLastSlot(), doc->GetAlbum()->m_singlePage != 0);
    return ThumbnailListing::HintFor(m_kind, m_category).text;
}

void CImageListView::showDeleteButton()
{
    // The selection is checked against m_files because this also runs while a list is being
    // replaced: resetItems moves the bars, which leads here through scrollContentsBy before the
    // old selection is cleared.
    if (!m_deletable || m_selectedItem < 0 || m_selectedItem >= int(m_files.size())) {
        m_deleteButton->hide();
        return;
    }
    m_deleteButton->setGeometry(m_layout.DeleteButtonRect(m_selectedItem, scrollPosition()));
    m_deleteButton->show();
}

void CImageListView::selectItem(int item)
{
    // The old item has to be repainted too, or its highlight would stay on screen. The new index
    // must be that of an existing item.
    const int previous = m_selectedItem;
    m_selectedItem = item;
    const int scroll = scrollPosition();
    if (previous >= 0)
        viewport()->update(m_layout.ItemRect(previous, scroll));
    viewport()->update(m_layout.ItemRect(item, scroll));
}

void CImageListView::paintEvent(QPaintEvent* event)
{
    // Run before anything is measured, so a changed rate or orientation is taken up at the next
    // repaint without a separate notice.
    syncLayout();
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    const int scroll = scrollPosition();
    m_firstVisible = m_layout.FirstVisible(scroll);
    // This is the source of what RestoreScrollPos reads back. The row comes from the kind and the
    // column from the category: clip art in category 7 is kept at [4][7].
    m_rememberedFirst[size_t(listSlot(m_kind))][size_t(rememberedSlot())] = m_firstVisible;
    QImage marker = ShellPictures::Bitmap(487);
    // Made once per paint and shared by the marked photos; it is keyed on pure blue (0, 0, 255).
    const QBitmap transparent = QBitmap::fromImage(marker.createMaskFromColor(qRgb(0, 0, 255), Qt::MaskOutColor));
    const QSize thumb = m_layout.Thumb();
    for (int i = 0; i < int(m_files.size()); ++i) {
        const QRect item = m_layout.ItemRect(i, scroll);
        if (!item.intersects(event->rect()))
            continue;
        const QRect picture(item.topLeft(), thumb);
        if (i < int(m_thumbs.size()) && !m_thumbs[size_t(i)].isNull())
            p.drawImage(picture.topLeft(), m_thumbs[size_t(i)]);
        else
            p.fillRect(picture, QColor(240, 240, 240));
        if (m_kind == ListAlbumPages) {
            // A blank page is white on white: its outline shows where it is.
            p.setPen(QColor(190, 190, 190));
            // A rectangle drawn with a pen reaches one pixel past its width and height; taking one
            // off keeps the outline within the thumbnail.
            p.drawRect(picture.adjusted(0, 0, -1, -1));
        }
        if (i == m_selectedItem) {
            p.fillRect(picture, QColor(51, 153, 255, 90));
            p.setPen(QPen(QColor(51, 153, 255), 2));
            p.drawRect(picture.adjusted(1, 1, -1, -1));
        }
        if (m_kind == ListPhotos && UsedOnPage(i) >= 0) {
            QPixmap mark = QPixmap::fromImage(marker);
            mark.setMask(transparent);
            p.drawPixmap(picture.right() - 16, picture.top(), mark);
        }
    }
    // Neither -1 (no drag) nor 0 draws a line, in step with dragMoveEvent and dropEvent, which
    // refuse a position of 0. The line lies half a gap before the item's start: with margin 8,
    // pitch 100, gap 10, mark 3 and scroll 50 it is at 8 + 300 - 5 - 50 = 253.
    if (m_insertMark > 0) {
        const int at = ThumbnailLayout::kMargin + m_layout.Pitch() * m_insertMark - ThumbnailLayout::kGap / 2 - scroll;
        p.setPen(QPen(Qt::black, 2));
        const int cross = m_layout.CrossOffset();
        if (m_layout.Horizontal())
            p.drawLine(at, cross, at, viewport()->height() - cross);
        else
            p.drawLine(cross, at, viewport()->width() - cross, at);
    }
}

void CImageListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The layout is centred for the new size before the range is computed from it.
    syncLayout();
    RecalcScrollSizes();
    showDeleteButton();
}

void CImageListView::scrollContentsBy(int, int)
{
    // Replaces the base class's handling of a scroll: the button is moved to its item's new place
    // and the whole viewport is painted again.
    showDeleteButton();
    viewport()->update();
}

bool CImageListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The help event's position is in viewport coordinates, as ItemAt expects together with
        // the scroll position.
        const int item = m_layout.ItemAt(along(help->pos()), scrollPosition(), int(m_files.size()));
        if (item < 0) {
            QToolTip::hideText();
            return true;
        }
        const ThumbnailListing::Hint hint = ThumbnailListing::HintFor(m_kind, m_category);
        // The table's width makes the text wrap. The text is escaped because it is placed in HTML,
        // and it is inserted last, so a percent sign followed by a digit in it is not taken for a
        // placeholder.
        const QString html = QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                                 .arg(hint.width)
                                 .arg(ToolTipText(item).toHtmlEscaped());
        // The rectangle makes the tip disappear once the cursor leaves this item.
        QToolTip::showText(help->globalPos(), html, viewport(), m_layout.ItemRect(item, scrollPosition()));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CImageListView::mousePressEvent(QMouseEvent* event)
{
    // Cleared first, so a press with another button or beside the items cannot start a drag with
    // an item from an earlier press.
    m_pressedItem = -1;
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const int item = m_layout.ItemAt(along(event->position().toPoint()), scrollPosition(), int(m_files.size()));
    if (item >= 0) {
        // A press on the page already selected does not switch to it again.
        if (item != m_selectedItem) {
            if (m_kind == ListAlbumPages && m_view) {
                // Posted: the press ends before the page is switched.
                QMetaObject::invokeMethod(
                    m_view, [view = m_view, item] { view->OnPageSwitch(item, 0); }, Qt::QueuedConnection);
            }
            selectItem(item);
        }
        EnsureItemVisible();
        // Kept by index because EnsureItemVisible may have scrolled another item under the cursor;
        // the drag must still carry the one that was pressed.
        m_pressedItem = item;
        m_pressPoint = event->position().toPoint();
    }
    showDeleteButton();
    QAbstractScrollArea::mousePressEvent(event);
}

void CImageListView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts once the left button is held on an item and the cursor has moved by the
    // system's drag distance; smaller movements stay a click.
    if (!(event->buttons() & Qt::LeftButton) || m_pressedItem < 0 ||
        (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const int item = m_pressedItem;
    // Cleared before the drag runs, so one press starts at most one drag.
    m_pressedItem = -1;
    std::unique_ptr<QMimeData> data = DragData(item);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, hence the release.
    drag->setMimeData(data.release());
    if (item < int(m_thumbs.size()) && !m_thumbs[size_t(item)].isNull())
        drag->setPixmap(QPixmap::fromImage(m_thumbs[size_t(item)].scaled(80, 60, Qt::KeepAspectRatio)));
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void CImageListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A sample album opens onto its own page templates.
    const int item = event->button() == Qt::LeftButton
                         ? m_layout.ItemAt(along(event->position().toPoint()), scrollPosition(), int(m_files.size()))
                         : -1;
    if (item >= 0 && m_kind == ListPageTemplates && m_category == ThumbnailListing::kSampleAlbums && m_view) {
        // Names in this list start with the album's folder: "Sample\page" gives "Sample". The name
        // is stored at once, while the queued call runs after this handler has returned.
        Env().m_pickedTemplate = platform::ToGbk(m_files[item].section(QLatin1Char('\\'), 0, 0));
        QMetaObject::invokeMethod(
            m_view, [view = m_view] { view->OnTemplatesForPage(CFolvexView::kTemplatesOfSample); },
            Qt::QueuedConnection);
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CImageListView::contextMenuEvent(QContextMenuEvent* event)
{
    const CFolvexDoc* doc = Env().m_pDocument;
    if (m_kind != ListAlbumPages || !doc || !doc->GetAlbum())
        return;
    // The menu acts on the selected item, not on the one under the cursor: mousePressEvent does
    // not change the selection for the right button.
    const PageCommands::MenuState state =
        PageCommands::ContextMenu(*doc->GetAlbum(), m_selectedItem, PageClipboard::HasPage());
    // In the order of kPageCommands; delete and cut share one condition and so appear twice.
    const bool enabled[] = {state.deleteOrCut, state.deleteOrCut, state.copy, state.insert, state.paste};
    QMenu menu(this);
    for (int i = 0; i < 5; ++i) {
        QAction* action = menu.addAction(QString::fromUtf8(kPageCommandLabels[i]));
        action->setData(kPageCommands[i]);
        action->setEnabled(enabled[i]);
    }
    // Null when the menu is closed without a choice.
    if (QAction* chosen = menu.exec(event->globalPos()))
        OnCommand(chosen->data().toInt());
}

void CImageListView::keyPressEvent(QKeyEvent* event)
{
    // Delete acts on the canvas's selection.
    if (event->key() == Qt::Key_Delete && m_view && m_view->CanvasView()) {
        // A separate event is sent, so whatever the canvas does to it does not alter the one
        // passed to the base class below.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(m_view->CanvasView(), &copy);
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CImageListView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags are taken in the page list alone, and just with text that yields a slot above 0; files
    // and library items are refused.
    if (m_kind == ListAlbumPages && event->mimeData()->hasText() &&
        PageCommands::DraggedSlot(event->mimeData()->text()) > 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CImageListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_kind != ListAlbumPages || !event->mimeData()->hasText() ||
        PageCommands::DraggedSlot(event->mimeData()->text()) <= 0) {
        event->ignore();
        return;
    }
    const int mark = PageCommands::InsertPosition(along(event->position().toPoint()), scrollPosition(),
                                                  m_layout.Pitch(), ThumbnailLayout::kMargin);
    // Move events come in quick succession; the repaint is saved while the insert line stays where
    // it is.
    if (mark != m_insertMark) {
        m_insertMark = mark;
        viewport()->update();
    }
    if (mark > 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void CImageListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_insertMark = -1;
    viewport()->update();
    QAbstractScrollArea::dragLeaveEvent(event);
}

void CImageListView::dropEvent(QDropEvent* event)
{
    // Read before it is cleared. The page goes to the position last marked in dragMoveEvent, the
    // one the insert line showed; the drop point is not evaluated again.
    const int target = m_insertMark;
    m_insertMark = -1;
    viewport()->update();
    const int from = event->mimeData()->hasText() ? PageCommands::DraggedSlot(event->mimeData()->text()) : -1;
    CFolvexDoc* doc = Env().m_pDocument;
    if (m_kind != ListAlbumPages || from <= 0 || target <= 0 || !m_view || !doc) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const platform::ui::WaitCursor wait;
    // Stopped before the move, for the same reason as in runPageCommand.
    m_view->StopPageInitialisation();
    ViewPageSwitcher switcher(*m_view);
    const int moved = PageCommands(*doc, switcher).MovePage(from, target);
    // A negative result leaves selection and list as they were.
    if (moved >= 0) {
        m_selectedItem = moved;
        m_view->FillAlbumPageList();
    }
}

bool CImageListView::OnCommand(int id)
{
    // True means that the id belongs to this window, not that something was done: a deletion the
    // user declines returns true as well.
    if (id == kDeleteTemplateCommand) {
        deleteUserTemplate();
        return true;
    }
    if (id == VIEW_REFRESH_LIST) {
        // The page list is drawn again; a library list makes its thumbnails anew.
        if (m_kind == ListAlbumPages && m_view) {
            m_view->OnShowAlbumPages();
        } else {
            // Must be set before FillList, which passes it to the job and clears it.
            m_rebuildCache = 1;
            FillList();
        }
        return true;
    }
    if (std::find(std::begin(kPageCommands), std::end(kPageCommands), id) != std::end(kPageCommands)) {
        runPageCommand(id);
        return true;
    }
    return false;
}

void CImageListView::runPageCommand(int id)
{
    CFolvexDoc* doc = Env().m_pDocument;
    if (!doc || !m_view)
        return;
    const platform::ui::WaitCursor wait;
    // Slots are about to move: previews of the old order would land wrong.
    m_view->StopPageInitialisation();
    ViewPageSwitcher switcher(*m_view);
    PageCommands commands(*doc, switcher);
    const int slot = m_selectedItem;
    // Stays negative unless a command reports the slot to select; in that case neither the
    // selection nor the list is touched.
    int selected = -1;
    switch (id) {
    case 32857:
        selected = commands.DeletePage(slot);
        break;
    case 32858:
        selected = commands.CutPage(slot);
        break;
    case 32859:
        (void)commands.CopyPage(slot); // a failed copy is told
        // Copying leaves the page order alone, so there is no new selection and no refill.
        return;
    case 32860:
        selected = commands.InsertBlankPage(slot);
        break;
    case 32861:
        selected = commands.PastePage(slot);
        break;
    default:
        return;
    }
    if (selected < 0)
        return;
    m_selectedItem = selected;
    // A library list on display is not replaced by the album's pages.
    if (m_kind == ListAlbumPages)
        m_view->FillAlbumPageList();
}

// Deletes the selected user template, or a sample album's whole folder; only
// inside the list's folder, and links are removed, never followed.
void CImageListView::deleteUserTemplate()
{
    if (m_selectedItem < 0 || m_selectedItem >= int(m_files.size()))
        return;
    if (platform::ShowMessage(QStringLiteral("是否永久删除该模板?"), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;
    const QString name = m_files[m_selectedItem];
    // Links are resolved here so that the parent folder compared below is measured in the same
    // form.
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    const bool sample = m_kind == ListPageTemplates && m_category == ThumbnailListing::kSampleAlbums;
    // In the sample list one item stands for its album: "Sample\page" yields "Sample", and the
    // whole folder goes. Elsewhere the name is the file itself.
    const QString part = sample ? name.section(QLatin1Char('\\'), 0, 0) : name;
    const QFileInfo target(QDir(m_folder).filePath(part));
    // A path that does not exist resolves to an empty string, so without the test for an empty
    // root two missing folders would compare as equal. An empty part, "." and ".." are refused
    // because they name the list's folder itself or its parent.
    const bool inside = !root.isEmpty() && !part.isEmpty() && !part.contains(QLatin1Char('/')) &&
                        part != QLatin1String("..") && part != QLatin1String(".") &&
                        QFileInfo(target.absolutePath()).canonicalFilePath() == root;
    if (inside) {
        if (sample && target.isDir() && !target.isSymLink())
            (void)DeleteFolderTree(target.absoluteFilePath(), true); // the list read again below shows what is left
        else if (!sample && (target.isFile() || target.isSymLink()))
            QFile::remove(target.absoluteFilePath());
    }
    // Runs even if nothing was removed, so the list shows what is on disk.
    FillList();
}
