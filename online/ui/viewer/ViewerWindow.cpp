/*
 * Draws the book and animates page turns. A page move changes m_book first; the turn then runs
 * from the screen as it was to the finished new one. changePage and onAutoTick take the old screen
 * before moving, startTurn composes the target, and stepTurn draws one frame per timer tick into
 * m_turnScreen. A non-null m_turnScreen means a turn is running, and paintEvent shows it;
 * otherwise it shows Composed, which is reused until the size, index or page mode changes or
 * m_screen is cleared.
 */
#include "ViewerWindow.h"

#include "ViewerAlbum.h"
#include "geometry/PageTurn.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <algorithm>

ViewerWindow::ViewerWindow(ViewerAlbum& album, QWidget* parent) : QWidget(parent), m_album(album)
{
    // Read once, so the album must be open before the window is made; it is held by reference and
    // must outlive the window.
    m_book.count = album.PageCount();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_autoTimer = new QTimer(this);
    connect(m_autoTimer, &QTimer::timeout, this, &ViewerWindow::onAutoTick);
    m_turnTimer = new QTimer(this);
    m_turnTimer->setInterval(kTurnInterval);
    connect(m_turnTimer, &QTimer::timeout, this, &ViewerWindow::stepTurn);
    setAuto(kFirstAutoInterval);
}

int ViewerWindow::AutoInterval() const
{
    // QTimer keeps its interval after stop(), so a stopped timer must be told apart here.
    return m_autoTimer->isActive() ? m_autoTimer->interval() : 0;
}

ViewerBook::Layout ViewerWindow::layout() const
{
    return m_book.Lay(size(), [this](int i) { return m_album.PictureSize(i); });
}

QImage ViewerWindow::pictureFor(const ViewerBook::Placed& p)
{
    return p.picture >= 0 ? m_album.Picture(p.picture, p.rect.size()) : QImage();
}

QRect ViewerWindow::spreadRect(const ViewerBook::Layout& l) const
{
    QRect r;
    if (l.left)
        r = r.united(l.left->rect);
    if (l.right)
        r = r.united(l.right->rect);
    return r;
}

void ViewerWindow::prepareBackground()
{
    // Only the size is compared here; a change of background has to clear the canvas.
    if (!m_backgroundCanvas.isNull() && m_backgroundCanvas.size() == size())
        return;
    m_backgroundCanvas = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_backgroundCanvas.fill(Qt::darkGray);
    const QImage tile = m_album.Background(m_background);
    if (tile.isNull())
        return;
    QPainter g(&m_backgroundCanvas);
    g.drawTiledPixmap(m_backgroundCanvas.rect(), QPixmap::fromImage(tile));
}

QImage ViewerWindow::Composed()
{
    if (!m_screen.isNull() && m_screen.size() == size() && m_screenIndex == m_book.index &&
        m_screenSingle == m_book.singlePage)
        return m_screen;
    prepareBackground();
    QImage screen = m_backgroundCanvas.copy();
    const ViewerBook::Layout l = layout();
    std::vector<std::pair<int, QSize>> wanted;
    for (const auto& page : {l.left, l.right}) {
        if (page && page->picture >= 0)
            wanted.emplace_back(page->picture, page->rect.size());
    }
    // Decodes both pages together; pictureFor below then finds them kept, as it asks for the same
    // sizes.
    m_album.Decode(wanted);
    QPainter g(&screen);
    std::vector<int> shown;
    for (const auto& page : {l.left, l.right}) {
        if (!page || page->picture < 0)
            continue; // a missing page shows the background under it
        const QImage picture = pictureFor(*page);
        // White shows through transparent pixels and stands for a page that cannot be decoded.
        g.fillRect(page->rect, Qt::white);
        if (!picture.isNull())
            g.drawImage(page->rect, picture);
        shown.push_back(page->picture);
    }
    g.end();
    // The next spread's pictures stay decoded with the current ones.
    ViewerBook next = m_book;
    // Works on a copy, so the real book stays put. These pictures are only spared from KeepOnly
    // here; prefetchNext decodes them.
    if (next.direction == ViewerBook::kBackward)
        next.Previous();
    else
        next.Next();
    const ViewerBook::Layout n = next.Lay(size(), [this](int i) { return m_album.PictureSize(i); });
    for (const auto& page : {n.left, n.right}) {
        if (page && page->picture >= 0)
            shown.push_back(page->picture);
    }
    m_album.KeepOnly(shown);
    m_screen = screen;
    m_screenIndex = m_book.index;
    m_screenSingle = m_book.singlePage;
    return screen;
}

void ViewerWindow::prefetchNext()
{
    ViewerBook next = m_book;
    if (next.direction == ViewerBook::kBackward)
        next.Previous();
    else
        next.Next();
    const ViewerBook::Layout n = next.Lay(size(), [this](int i) { return m_album.PictureSize(i); });
    std::vector<std::pair<int, QSize>> wanted;
    for (const auto& page : {n.left, n.right}) {
        if (page && page->picture >= 0)
            wanted.emplace_back(page->picture, page->rect.size());
    }
    // Waits for the decoding on the GUI thread, so callers queue this behind a paint or a finished
    // turn. The sizes come from the same Lay as in Composed, so the next spread finds its pictures
    // kept while window size and page mode stay.
    m_album.Decode(wanted);
}

void ViewerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_turnScreen.isNull())
        painter.drawImage(0, 0, m_turnScreen);
    else
        painter.drawImage(0, 0, Composed());
    if (!m_painted) {
        m_painted = true;
        emit firstPainted();
        // Queued so that the first picture appears before the next spread is decoded.
        QTimer::singleShot(0, this, &ViewerWindow::prefetchNext);
    }
}

void ViewerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backgroundCanvas = QImage();
    m_screen = QImage();
    // The book has already moved, so dropping the turn shows its destination at the new size.
    m_turnTimer->stop();
    m_turnScreen = QImage();
}

void ViewerWindow::changePage(const std::function<void()>& move)
{
    // Taken before move(), since Composed follows m_book. During a turn the half-turned frame is
    // the start, so the new turn goes on from what is on screen.
    const QImage before = m_turnScreen.isNull() ? Composed() : m_turnScreen;
    const int index = m_book.index;
    move();
    if (m_book.index == index && m_turnScreen.isNull()) {
        update();
        return;
    }
    startTurn(before);
}

void ViewerWindow::startTurn(const QImage& before)
{
    m_turnTarget = Composed();
    m_turnRect = spreadRect(layout());
    m_turnDirection = m_book.direction;
    m_turnProgress = 0;
    // Too small for two halves of at least one pixel: the target shows without a turn.
    if (m_turnRect.width() < 2 || m_turnRect.height() < 1) {
        m_turnScreen = QImage();
        update();
        return;
    }
    // The width is rounded down to even for two equal halves: 601 gives 600, and d in stepTurn is
    // 300.
    m_turnSource = m_turnTarget.copy(m_turnRect.left(), m_turnRect.top(), 2 * (m_turnRect.width() / 2), m_turnRect.height());
    // Outside the new spread the new picture shows at once.
    m_turnScreen = m_turnTarget.copy();
    {
        QPainter g(&m_turnScreen);
        g.drawImage(m_turnRect, before, m_turnRect);
    }
    m_turnTimer->start();
    update();
}

void ViewerWindow::stepTurn()
{
    if (m_turnScreen.isNull()) {
        m_turnTimer->stop();
        return;
    }
    const int d = m_turnRect.width() / 2, h = m_turnRect.height();
    // Single-page mode doubles the step: 15 becomes 30 per tick.
    const int speed = m_book.singlePage ? 2 * m_turnStep : m_turnStep;
    m_turnProgress = PageTurnFrame::Advance(m_turnProgress, speed, d);
    const PageTurnFrame f = PageTurnFrame::At(m_turnDirection, m_turnProgress, d, h, m_turnRect.left(), m_turnRect.top());
    // Each frame is drawn over the one before it, so m_turnScreen carries the turn's picture
    // between ticks.
    QPainter g(&m_turnScreen);
    g.setClipRect(QRect(m_turnRect.left(), m_turnRect.top(), 2 * d, h));
    f.Draw(g, m_turnSource);
    g.end();
    if (f.last) {
        m_turnTimer->stop();
        // A null frame ends the turn: paintEvent goes back to Composed.
        m_turnScreen = QImage();
        m_turnTarget = QImage();
        m_turnSource = QImage();
        QTimer::singleShot(0, this, &ViewerWindow::prefetchNext);
    }
    update();
}

void ViewerWindow::onAutoTick()
{
    bool stop = false;
    const QImage before = m_turnScreen.isNull() ? Composed() : m_turnScreen;
    const bool moved = m_book.AutoTick(stop);
    // stop can come together with a move; the timer ends but the last turn still runs.
    if (stop)
        m_autoTimer->stop();
    if (moved)
        startTurn(before);
}

void ViewerWindow::setAuto(int interval)
{
    m_autoTimer->start(interval);
}

QMenu* ViewerWindow::BuildContextMenu()
{
    // Built anew for each opening, so enabled and checked items match the present state. The
    // window owns it until the caller has it delete itself, as contextMenuEvent does.
    auto* menu = new QMenu(this);
    auto add = [this](QMenu* m, const QString& text, int id, bool enabled = true, bool checked = false,
                      bool checkable = false) {
        QAction* a = m->addAction(text);
        a->setData(id);
        a->setEnabled(enabled);
        a->setCheckable(checkable || checked);
        a->setChecked(checked);
        connect(a, &QAction::triggered, this, [this, id] { Run(id); });
        return a;
    };
    add(menu, QStringLiteral("上一页"), CmdPrevious, m_book.CanGoBack());
    add(menu, QStringLiteral("下一页"), CmdNext, m_book.CanGoForward());
    QMenu* pages = menu->addMenu(QStringLiteral("定位页面至"));
    // At most 220 items, the ids 2001 to 2220.
    const int n = std::min(m_book.MenuPageCount(), ViewerBook::kLastPageItem - ViewerBook::kFirstPageItem + 1);
    for (int page = n; page >= 1; --page)
        add(pages, QStringLiteral("第%1页").arg(page), 2000 + page, true, page == m_book.CurrentMenuPage(), true);
    menu->addSeparator();
    add(menu, m_book.singlePage ? QStringLiteral("双页显示") : QStringLiteral("单页显示"), CmdSinglePage);
    QMenu* automatic = menu->addMenu(QStringLiteral("自动翻页"));
    add(automatic, QStringLiteral("3秒"), CmdAuto3, true, AutoInterval() == 3000, true);
    add(automatic, QStringLiteral("5秒"), CmdAuto5, true, AutoInterval() == 5000, true);
    add(automatic, QStringLiteral("7秒"), CmdAuto7, true, AutoInterval() == 7000, true);
    QMenu* speed = menu->addMenu(QStringLiteral("翻页速度"));
    add(speed, QStringLiteral("快速"), CmdFast, true, m_turnStep == 30, true);
    add(speed, QStringLiteral("中速"), CmdMedium, true, m_turnStep == 15, true);
    add(speed, QStringLiteral("慢速"), CmdSlow, true, m_turnStep == 5, true);
    QMenu* backgrounds = menu->addMenu(QStringLiteral("背景"));
    // Items count up while the index counts down: item 1 is 2, item 3 is 0. Run uses the same
    // pairs.
    add(backgrounds, QStringLiteral("背景1"), CmdBackground1, true, m_background == 2, true);
    add(backgrounds, QStringLiteral("背景2"), CmdBackground2, true, m_background == 1, true);
    add(backgrounds, QStringLiteral("背景3"), CmdBackground3, true, m_background == 0, true);
    menu->addSeparator();
    const bool full = window()->isFullScreen();
    add(menu, full ? QStringLiteral("退出全屏") : QStringLiteral("全屏显示"), CmdFullScreen);
    add(menu, QStringLiteral("退出"), CmdExit);
    return menu;
}

void ViewerWindow::Run(int command)
{
    if (command > 2000 && command <= ViewerBook::kLastPageItem) {
        // A page chosen by hand ends automatic turning.
        m_autoTimer->stop();
        // An item past the menu's pages changes nothing.
        changePage([this, command] { (void)m_book.GoToMenuPage(command - 2000); });
        return;
    }
    switch (command) {
    case CmdPrevious:
        // Checked first, so a command that cannot move leaves automatic turning alone.
        if (!m_book.CanGoBack())
            return;
        m_autoTimer->stop();
        changePage([this] { m_book.Previous(); });
        break;
    case CmdNext:
        if (!m_book.CanGoForward())
            return;
        m_autoTimer->stop();
        changePage([this] { m_book.Next(); });
        break;
    case CmdSinglePage:
        // m_screen needs no clearing, as Composed compares the mode.
        m_book.singlePage = !m_book.singlePage;
        m_turnTimer->stop();
        m_turnScreen = QImage();
        update();
        break;
    case CmdAuto3:
    case CmdAuto5:
    case CmdAuto7:
        // Comes before the timer: at the last picture a forward direction turns back, where the
        // first tick would otherwise stop the timer.
        m_book.RestartAuto();
        setAuto(command == CmdAuto3 ? 3000 : command == CmdAuto5 ? 5000 : 7000);
        break;
    case CmdFast:
    case CmdMedium:
    case CmdSlow:
        // Read on each tick, so a running turn changes speed at once.
        m_turnStep = command == CmdFast ? 30 : command == CmdMedium ? 15 : 5;
        break;
    case CmdBackground1:
    case CmdBackground2:
    case CmdBackground3:
        m_background = command == CmdBackground1 ? 2 : command == CmdBackground2 ? 1 : 0;
        m_backgroundCanvas = QImage();
        // Composed does not compare the background, so its kept picture must go too.
        m_screen = QImage();
        update();
        break;
    case CmdFullScreen:
        if (window()->isFullScreen())
            window()->showMaximized();
        else
            window()->showFullScreen();
        break;
    case CmdExit:
        window()->close();
        break;
    default:
        break;
    }
}

void ViewerWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = BuildContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ViewerWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        window()->close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
