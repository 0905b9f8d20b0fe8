#include "canvas/ui/CCanvasView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

Qt::CursorShape cursorFor(int kind)
{
    switch (kind) {
    case CK_SIZE_WE:
        return Qt::SizeHorCursor;
    case CK_SIZE_NS:
        return Qt::SizeVerCursor;
    case CK_ROTATE:
        return Qt::CrossCursor;
    case CK_GRAB:
        return Qt::PointingHandCursor;
    case CK_NODE:
        return Qt::UpArrowCursor;
    case CK_SIZE_DIAGONAL:
        return Qt::SizeFDiagCursor;
    case CK_MOVE:
        return Qt::SizeAllCursor;
    case CK_TEXT:
        return Qt::IBeamCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

CCanvasView::CCanvasView(CanvasHost* host, QWidget* parent, CanvasClock* clock)
    : QAbstractScrollArea(parent), m_controller(std::make_unique<CanvasController>(host, clock))
{
    setObjectName(QStringLiteral("Canvas"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    m_controller->SetWindow(this);
    m_controller->m_scrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_controller->OnInitialUpdate();
}

CCanvasView::~CCanvasView()
{
    m_controller->SetWindow(nullptr);
}

void CCanvasView::ShowAlbumPage(const CAlbumData& album, int slot)
{
    m_controller->AfterPlacement(m_controller->ShowAlbumPage(album, slot));
}

void CCanvasView::Invalidate()
{
    viewport()->update();
}

void CCanvasView::ScrollStateChanged()
{
    const CanvasController& c = *m_controller;
    const QSize view = viewport()->size();
    m_updatingBars = true;
    horizontalScrollBar()->setRange(0,
                                    std::max(0, std::min(c.m_scrollMax.x(), c.m_scrollTotal.width() - view.width())));
    verticalScrollBar()->setRange(0,
                                  std::max(0, std::min(c.m_scrollMax.y(), c.m_scrollTotal.height() - view.height())));
    horizontalScrollBar()->setSingleStep(c.ScrollLineStep());
    verticalScrollBar()->setSingleStep(c.ScrollLineStep());
    horizontalScrollBar()->setPageStep(c.ScrollPageStep(0));
    verticalScrollBar()->setPageStep(c.ScrollPageStep(1));
    horizontalScrollBar()->setValue(c.m_scrollPos.x());
    verticalScrollBar()->setValue(c.m_scrollPos.y());
    m_updatingBars = false;
}

void CCanvasView::MoveWindow(const IntRect& rect)
{
    setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CCanvasView::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CCanvasView::paintEvent(QPaintEvent*)
{
    CanvasController& c = *m_controller;
    if (!c.BeginPaint(float(logicalDpiX()), float(logicalDpiY())))
        return;
    const QImage composed = c.PaintCanvas(viewport()->size(), c.SelectionPaintArgs(c.m_repaintCaret));
    QPainter painter(viewport());
    painter.drawImage(0, 0, composed);
}

void CCanvasView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_controller->OnSize(viewport()->width(), viewport()->height());
}

void CCanvasView::scrollContentsBy(int dx, int dy)
{
    if (m_updatingBars)
        return;
    if (dx)
        m_controller->ScrollTo(0, horizontalScrollBar()->value());
    if (dy)
        m_controller->ScrollTo(1, verticalScrollBar()->value());
}

void CCanvasView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_controller->SelectAt(event->position().toPoint());
}

void CCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    CanvasController& c = *m_controller;
    const QPointF p = c.m_pressed ? c.m_pressPoint : c.ClientToPage(event->position().toPoint());
    viewport()->setCursor(cursorFor(c.CursorKindAt(p)));
}

void CCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_controller->EndPress();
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
