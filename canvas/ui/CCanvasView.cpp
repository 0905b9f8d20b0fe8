/*
 * Connects a Qt scroll area to the CanvasController it owns. Mouse, key, input method and drag
 * events are translated into the controller's flags and ids and passed on; in return the
 * controller calls the CanvasWindow methods to repaint, move the window or set the scroll bars.
 * Painting asks the controller for a composed picture and copies it to the viewport. Whether a
 * text is being typed, told by TypedText(), decides which keys, Tab presses and input method
 * queries belong to the canvas rather than to the surrounding window.
 */
#include "canvas/ui/CCanvasView.h"

#include "canvas/ui/CanvasDialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

// The pointing device's buttons and keys as the canvas's key flags.
int keyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// A magnifier: the zoom window's cursor.
QCursor zoomCursor()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 2));
    g.setBrush(QColor(255, 255, 255, 200));
    g.drawEllipse(QRectF(2, 2, 16, 16));
    g.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(16, 16), QPointF(28, 28));
    g.setPen(QPen(Qt::black, 1.5));
    g.drawLine(QPointF(6, 10), QPointF(14, 10));
    g.drawLine(QPointF(10, 6), QPointF(10, 14));
    g.end();
    // The hot spot is the centre of the lens: the circle runs from 2 to 18, so its middle is 10.
    return QCursor(picture, 10, 10);
}

// A curved arrow: the cursor over the rotation handle.
QCursor rotateCursor()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter g(&picture);
    g.setRenderHint(QPainter::Antialiasing);
    // The wide white stroke goes first and the thin black one over it, which leaves a light rim
    // that shows on dark pictures.
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 4.0}, std::pair{QColor(Qt::black), 2.0}}) {
        g.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        g.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise: from 30 over 270 degrees,
        // so the arc ends at 300.
        g.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 270 * 16);
        // The head at the arc's end (at 300 degrees), pointing along it.
        g.setBrush(colour);
        // The cosine of 300 degrees is 0.5 and the sine -0.866; as y grows downwards the sign
        // turns, giving about (21, 24.7) on the circle of radius 10 around (16, 16).
        const QPointF tip(16 + 10 * 0.5, 16 + 10 * 0.866);
        g.drawPolygon(QPolygonF{tip + QPointF(-6, 1), tip + QPointF(2, -5), tip + QPointF(2, 5)});
    }
    g.end();
    return QCursor(picture, 16, 16);
}

// The rotation and zoom cursors are painted anew on each call; a value without a case gets the
// arrow.
QCursor cursorFor(int cursor)
{
    switch (cursor) {
    case CURSOR_IBEAM:
        return Qt::IBeamCursor;
    case CURSOR_CROSS:
        return Qt::CrossCursor;
    case CURSOR_ROTATE:
        return rotateCursor();
    case CURSOR_SIZE_WE:
        return Qt::SizeHorCursor;
    case CURSOR_SIZE_NS:
        return Qt::SizeVerCursor;
    case CURSOR_NODE:
        return Qt::UpArrowCursor;
    case CURSOR_MOVE:
        return Qt::SizeAllCursor;
    case CURSOR_GRAB:
        return Qt::PointingHandCursor;
    case CURSOR_SIZE_DIAGONAL:
        return Qt::SizeFDiagCursor;
    case CURSOR_ZOOM:
        return zoomCursor();
    case CURSOR_ADD_SELECTION:
        return Qt::DragCopyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The menu data as a menu: an item with items opens a submenu, an item of
// id 0 without text is a separator.
void fillMenu(QMenu& menu, const std::vector<PopupMenuItem>& items)
{
    for (const PopupMenuItem& item : items) {
        // Tested before the separator, so that an item with sub-items still opens its submenu when
        // it has id 0 and no text.
        if (!item.items.empty()) {
            QMenu* sub = menu.addMenu(item.text);
            sub->setEnabled(item.enabled);
            fillMenu(*sub, item.items);
        } else if (item.id == 0 && item.text.isEmpty()) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(item.text);
            // The command id travels as the action's data; the popup handler set in the
            // constructor reads it back from the chosen action.
            action->setData(item.id);
            action->setEnabled(item.enabled);
            // Only a checked item is made checkable: Qt ignores setChecked() on other actions, and
            // unchecked items show no empty box.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

} // namespace

CCanvasView::CCanvasView(CanvasHost* host, QWidget* parent, CanvasClock* clock)
    : QAbstractScrollArea(parent), m_controller(std::make_unique<CanvasController>(host, clock))
{
    setObjectName(QStringLiteral("Canvas"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without tracking, Qt sends moves only while a button is held, and the cursor could not
    // follow what lies under the pointer.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The window, the dialogs, the popup handler and the scroll bar extent are all in place before
    // OnInitialUpdate() runs at the end.
    m_controller->SetWindow(this);
    InstallCanvasDialogs(*m_controller, this);
    m_controller->SetTrackPopupMenu([this](const PopupMenu& data, QPoint client) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("CanvasPopupMenu"));
        menu.setTitle(data.title);
        fillMenu(menu, data.items);
        // exec() blocks until the menu closes and gives null when it is dismissed, which is
        // returned as command 0.
        const QAction* chosen = menu.exec(viewport()->mapToGlobal(client));
        return chosen ? chosen->data().toInt() : 0;
    });
    m_controller->SetScrollBarExtent(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_controller->OnInitialUpdate();
}

CCanvasView::~CCanvasView()
{
    // Done while the view is still whole: m_controller is destroyed only after this body, when it
    // must no longer hold a pointer to this window.
    m_controller->SetWindow(nullptr);
}

void CCanvasView::ShowAlbumPage(const CAlbumData& album, int slot)
{
    // The inner call puts the page in, and its result goes straight to AfterPlacement().
    m_controller->AfterPlacement(m_controller->ShowAlbumPage(album, slot));
}

void CCanvasView::Invalidate()
{
    viewport()->update();
    // Input methods keep what the focused window answered for ImEnabled at
    // its last update: typing that starts or ends without a focus change
    // must tell them, or composed text never reaches the page.
    const bool typing = m_controller->TypedText() != nullptr;
    if (typing != m_takesInputMethod) {
        m_takesInputMethod = typing;
        // Without the focus only the remembered state changes, since the input method is then not
        // working for this window.
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

void CCanvasView::ScrollStateChanged()
{
    const CanvasController& c = *m_controller;
    const QSize view = viewport()->size();
    // Setting ranges and values makes Qt call scrollContentsBy(); the flag keeps those calls from
    // going back to the controller as scrolling by the user.
    m_updatingBars = true;
    // The smaller of the two limits counts: with a total width of 1500, a view of 800 and a
    // ScrollMax of 900 the range ends at 700. A page smaller than the view gives a negative
    // difference, which becomes 0.
    horizontalScrollBar()->setRange(0,
                                    std::max(0, std::min(c.ScrollMax().x(), c.ScrollTotal().width() - view.width())));
    verticalScrollBar()->setRange(0,
                                  std::max(0, std::min(c.ScrollMax().y(), c.ScrollTotal().height() - view.height())));
    horizontalScrollBar()->setSingleStep(c.ScrollLineStep());
    verticalScrollBar()->setSingleStep(c.ScrollLineStep());
    horizontalScrollBar()->setPageStep(c.ScrollPageStep(0));
    verticalScrollBar()->setPageStep(c.ScrollPageStep(1));
    // The values come after the ranges because a scroll bar clamps its value to the range it has
    // at that moment.
    horizontalScrollBar()->setValue(c.ScrollPosition().x());
    verticalScrollBar()->setValue(c.ScrollPosition().y());
    m_updatingBars = false;
}

void CCanvasView::MoveWindow(const IntRect& rect)
{
    // The right and bottom edges are exclusive, so the differences are the size; the position
    // counts from the parent's corner.
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CCanvasView::SetWaitCursor(bool on)
{
    // Qt keeps override cursors on a stack, so each call with true needs one with false, or the
    // wait cursor stays.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CCanvasView::paintEvent(QPaintEvent*)
{
    CanvasController& c = *m_controller;
    if (c.Turning()) {
        // The page turn draws its own frames; the page waits for its end.
        QPainter painter(viewport());
        c.PaintPageTurn(painter);
        return;
    }
    // When BeginPaint() returns false, nothing is drawn in this event.
    if (!c.BeginPaint(float(logicalDpiX()), float(logicalDpiY())))
        return;
    // Set before PaintCanvas(), so that the picture is composed with the ratio of the screen the
    // viewport is on now.
    c.SetDevicePixelRatio(viewport()->devicePixelRatioF());
    const QImage composed = c.PaintCanvas(viewport()->size(), c.SelectionPaintArgs(c.RepaintCaret()));
    QPainter painter(viewport());
    painter.drawImage(0, 0, composed);
    // The controller gets the very picture that was just drawn, so both agree on what the window
    // shows.
    c.SetShownPicture(composed);
}

void CCanvasView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The viewport's size is passed, not the event's, as the scroll bars take no part in the
    // client area.
    m_controller->OnSize(viewport()->width(), viewport()->height());
}

void CCanvasView::scrollContentsBy(int dx, int dy)
{
    if (m_updatingBars)
        return;
    // The distances only tell which axis moved; the new position is read from the bar itself. The
    // controller does the scrolling, so the base class is not called.
    if (dx)
        m_controller->ScrollTo(0, horizontalScrollBar()->value());
    if (dy)
        m_controller->ScrollTo(1, verticalScrollBar()->value());
}

void CCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_controller->OnLButtonDown(keyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
}

void CCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    const int flags = keyFlags(event->buttons(), event->modifiers());
    const int cursor = m_controller->OnMouseMove(flags, event->position().toPoint());
    // Without a cursor of its own the window shows its arrow, except that a
    // drag keeps the cursor it has.
    if (cursor != CURSOR_UNCHANGED)
        viewport()->setCursor(cursorFor(cursor));
    else if (!(flags & MK_LBUTTON))
        viewport()->setCursor(Qt::ArrowCursor);
}

void CCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release Qt's buttons() no longer holds the button let go, so the flags arrive here
    // without MK_LBUTTON.
    if (event->button() == Qt::LeftButton)
        m_controller->OnLButtonUp(keyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
}

void CCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click here and not to mousePressEvent(), so the
    // controller gets no OnLButtonDown() for it.
    if (event->button() == Qt::LeftButton)
        m_controller->OnLButtonDblClk(keyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
}

void CCanvasView::wheelEvent(QWheelEvent* event)
{
    // Only the vertical turn is passed on, in Qt's unit of an eighth of a degree: a usual wheel
    // notch gives 120 or -120.
    m_controller->OnMouseWheel(keyFlags(event->buttons(), event->modifiers()), event->angleDelta().y(),
                               event->position().toPoint());
    event->accept();
}

void CCanvasView::contextMenuEvent(QContextMenuEvent* event)
{
    m_controller->OnContextMenu(event->pos());
    event->accept();
}

void CCanvasView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_controller->OnSetFocus();
}

void CCanvasView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_controller->OnKillFocus();
}

int CCanvasView::DragCharactersOut(const QString& path)
{
    auto* data = new QMimeData;
    data->setText(path);
    // The view becomes the drag's source, by which dragEnterEvent() and dropEvent() recognise a
    // drag that began here. The drag owns its data, and Qt deletes the drag itself.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Blocks until the drag ends: 1 for a copy, 2 for a move, 0 when nothing took it.
    switch (drag->exec(Qt::CopyAction | Qt::MoveAction)) {
    case Qt::CopyAction:
        return 1;
    case Qt::MoveAction:
        return 2;
    default:
        return 0;
    }
}

bool CCanvasView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && m_controller->TypedText()) {
        // Delete, the arrows and plain characters edit the text (the frame's
        // Del would delete the whole element); Ctrl and Alt keys stay the
        // frame's.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key to keyPressEvent() instead of firing a
        // shortcut. A plain "a" passes by the first test and Ctrl+V by the second, while Ctrl+S
        // passes neither and stays a shortcut.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
            characterCommand(*key) != 0) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Paste, copy and cut keys while typing work on the characters, as the
// typing menu's items do (the frame's would take whole elements).
int CCanvasView::characterCommand(const QKeyEvent& key)
{
    // These ids are the values of TextMenuItem, so a key and its menu item run the same command; 0
    // means no such key.
    if (key.matches(QKeySequence::Paste))
        return 32855;
    if (key.matches(QKeySequence::Copy))
        return 32854;
    if (key.matches(QKeySequence::Cut))
        return 32853;
    return 0;
}

void CCanvasView::keyPressEvent(QKeyEvent* event)
{
    CanvasController& c = *m_controller;
    // The command counts only while a text is typed into; otherwise the key goes on through the
    // steps below.
    if (const int command = characterCommand(*event); command != 0 && c.TypedText()) {
        c.OnCommand(command);
        return;
    }
    int key = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        key = CanvasController::kKeyLeft;
        break;
    case Qt::Key_Up:
        key = CanvasController::kKeyUp;
        break;
    case Qt::Key_Right:
        key = CanvasController::kKeyRight;
        break;
    case Qt::Key_Down:
        key = CanvasController::kKeyDown;
        break;
    case Qt::Key_Delete:
        key = CanvasController::kKeyDelete;
        break;
    default:
        break;
    }
    if (key) {
        c.OnKeyDown(key, (event->modifiers() & Qt::ShiftModifier) != 0);
        return;
    }
    // Backspace, Enter, Esc and Tab come as their control characters, as
    // everything typed does.
    const QString text = event->text();
    // Keys that yield no text, such as a lone Shift, go to the base class and from there may reach
    // the parent.
    if (text.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    c.OnInputMethodText(text);
}

void CCanvasView::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is passed on; what is still being composed does not reach the
    // controller.
    if (!event->commitString().isEmpty())
        m_controller->OnInputMethodText(event->commitString());
    event->accept();
}

QVariant CCanvasView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // This is the answer input methods keep, and the update in Invalidate() makes them ask for it
    // again.
    if (query == Qt::ImEnabled)
        return m_controller->TypedText() != nullptr;
    return QAbstractScrollArea::inputMethodQuery(query);
}

bool CCanvasView::focusNextPrevChild(bool next)
{
    // While typing, Tab is a character of the text.
    if (m_controller->TypedText())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CCanvasView::answerDrag(QDropEvent* event, int effect)
{
    switch (effect) {
    case CanvasDropTarget::DropCopy:
        event->setDropAction(Qt::CopyAction);
        event->accept();
        break;
    case CanvasDropTarget::DropMove:
        event->setDropAction(Qt::MoveAction);
        event->accept();
        break;
    default:
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        break;
    }
}

void CCanvasView::dragEnterEvent(QDragEnterEvent* event)
{
    // True only in edit state 3 and for a drag begun in this view, so text dragged in from
    // elsewhere does not get the flag.
    const bool characters = m_controller->EditState() == 3 && event->source() == this;
    // Kept for the whole drag, so that the move events needn't read the mime data again.
    m_dragData = CanvasDropData::FromMimeData(*event->mimeData(), characters);
    const int flags = keyFlags(event->buttons(), event->modifiers());
    const int effect = m_dropTarget.OnDragEnter(m_dragData, flags, event->position().toPoint());
    // A drag of something the page takes is followed over the window even
    // where it can't be dropped yet: each move answers for its own point.
    if (m_dragData.source != CanvasDropData::Source::Nothing && effect == CanvasDropTarget::DropNone) {
        // Refusing the enter event would end the move events for this window, so it is accepted
        // with an action that drops nothing.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    answerDrag(event, effect);
}

void CCanvasView::dragMoveEvent(QDragMoveEvent* event)
{
    const int flags = keyFlags(event->buttons(), event->modifiers());
    answerDrag(event, m_dropTarget.OnDragOver(m_dragData, flags, event->position().toPoint()));
}

void CCanvasView::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropTarget.OnDragLeave();
    m_dragData = {};
    event->accept();
}

void CCanvasView::dropEvent(QDropEvent* event)
{
    const bool characters = m_controller->EditState() == 3 && event->source() == this;
    // Read afresh from the drop event, and the kept copy is cleared at once, as the drag ends
    // here.
    const CanvasDropData data = CanvasDropData::FromMimeData(*event->mimeData(), characters);
    m_dragData = {};
    // An action other than a move counts as a copy.
    const int effect = event->dropAction() == Qt::MoveAction ? CanvasDropTarget::DropMove : CanvasDropTarget::DropCopy;
    const bool changed =
        m_dropTarget.OnDrop(data, effect, keyFlags(event->buttons(), event->modifiers()), event->position().toPoint());
    // A drop that changed nothing is answered as refused, so the source is not told of a move that
    // did not take place.
    answerDrag(event, changed ? effect : CanvasDropTarget::DropNone);
}
