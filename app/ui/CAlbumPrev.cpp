/*
 * Shows one page slot at a time, fitted on black, and animates the change between slots as a
 * folding page. OnCommand moves m_current first; BeginTurn then prepares the target picture and
 * starts the timer. StepTurn draws a frame over what m_screen already holds, so the old page stays
 * visible where the fold has not reached. paintEvent copies m_screen to the window, and redraws it
 * from the current slot when no turn frame is waiting or the size changed. The buttons are hidden
 * when a turn starts and shown when it ends.
 */
#include "app/ui/CAlbumPrev.h"

#include "app/ShellPictures.h"
#include "platform/ui/CBmpButtonST.h"
#include "document/CEnvParam.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace {

// Ties a command id to its picture number and to the distance of the button's left edge from the
// window's right edge: at 50, a button 40 wide leaves 10 free. m_buttons is filled in the order of
// this table, so an index means the same button in both.
struct ButtonPlace {
    int id;
    int picture;
    int fromRight;
};

// first, previous, next, last, close.
constexpr ButtonPlace kButtons[] = {{CAlbumPrev::PREVIEW_FIRST, 226, 230},
                                    {CAlbumPrev::PREVIEW_PREVIOUS, 224, 185},
                                    {CAlbumPrev::PREVIEW_NEXT, 225, 140},
                                    {CAlbumPrev::PREVIEW_LAST, 222, 95},
                                    {CAlbumPrev::PREVIEW_CLOSE, 223, 50}};

// One position for the program's lifetime: a mouse that did not move shows nothing.
QPoint g_lastMousePosition(0, 0);

} // namespace

CAlbumPrev::CAlbumPrev(PictureSource source, int current, int last, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_last(std::max(0, last))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setMouseTracking(true);
    setAutoFillBackground(false);
    // Clamped into 0..m_last, and the vectors below get m_last + 1 entries, so m_current is a
    // valid index even for an album without pages.
    m_current = std::clamp(current, 0, m_last);
    m_pictures.resize(std::size_t(m_last) + 1);
    m_pictureRequests.resize(m_pictures.size());
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto* b = new CBmpButtonST(this);
        b->SetBitmaps(ShellPictures::Bitmap(kButtons[i].picture), QColor(0, 0, 255));
        b->m_roundedBack = 1;
        b->m_bgOut = QColor(243, 242, 255);
        b->m_bgIn = QColor(255, 237, 178);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        const int id = kButtons[i].id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[i] = b;
    }
    m_turnTimer = new QTimer(this);
    m_turnTimer->setInterval(10);
    connect(m_turnTimer, &QTimer::timeout, this, [this] { StepTurn(); });
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(7000);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_buttonsShown)
            HideButtons();
    });
    // Once the buttons are hidden, mouse movement is ignored for 2 seconds, so that a slight
    // movement does not bring them straight back.
    m_moveTimer = new QTimer(this);
    m_moveTimer->setSingleShot(true);
    m_moveTimer->setInterval(2000);
    connect(m_moveTimer, &QTimer::timeout, this, [this] { m_showOnMove = 1; });
}

CAlbumPrev::~CAlbumPrev() = default;

// With 10 pages, single pages give 9 and spreads give 10 / 2 + 1 = 6, that is slots 0 to 6. No
// pages at all give -1 for single pages, which the constructor raises to 0.
int CAlbumPrev::LastSlot(int pageCount, bool singlePages)
{
    return singlePages ? pageCount - 1 : pageCount / 2 + 1;
}

CBmpButtonST* CAlbumPrev::Button(int id) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (kButtons[i].id == id)
            return m_buttons[i];
    }
    return nullptr;
}

// The slot must lie in 0..m_last; it is not checked here. The reference points into m_pictures, so
// its content changes when the slot is rendered again.
const QImage& CAlbumPrev::picture(int slot)
{
    QImage& p = m_pictures[std::size_t(slot)];
    QSize& asked = m_pictureRequests[std::size_t(slot)];
    // Rendered at the screen's pixels, and again when the window grew (a
    // window manager maximises it after it was first shown small).
    const qreal ratio = devicePixelRatioF();
    const QSize needed = (QSizeF(m_client.size()) * ratio).toSize();
    const bool grew = needed.width() > asked.width() || needed.height() > asked.height();
    // Growth in either direction asks for a new picture, while a smaller window keeps the larger
    // one. After a request for 800 by 600, a need of 1920 by 1080 renders again and one of 700 by
    // 600 does not.
    if (m_source && !m_client.isEmpty() && (asked.isEmpty() || grew)) {
        p = m_source(slot, needed);
        // Noted even when the source gave a null picture, so a slot without one is not asked for
        // again at every paint.
        asked = needed;
        p.setDevicePixelRatio(ratio);
    }
    return p;
}

QImage CAlbumPrev::screenPicture(QSize size) const
{
    const qreal ratio = devicePixelRatioF();
    QImage screen((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    screen.setDevicePixelRatio(ratio);
    screen.fill(Qt::black);
    return screen;
}

// Takes the largest rectangle of the picture's proportions and centres it: 400 by 300 in a client
// of 1920 by 1080 becomes 1440 by 1080 at x = 240. Only the proportions count, so a size in device
// pixels will do.
QRect CAlbumPrev::fitted(QSize size) const
{
    if (size.isEmpty() || m_client.isEmpty())
        return {};
    const QSize s = size.scaled(m_client.size(), Qt::KeepAspectRatio);
    return QRect(m_client.x() + (m_client.width() - s.width()) / 2, m_client.y() + (m_client.height() - s.height()) / 2,
                 s.width(), s.height());
}

void CAlbumPrev::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_client = rect();
    // Only noted here; the next paint that redraws the slot places the buttons.
    m_layoutButtons = 1;
}

void CAlbumPrev::layoutButtons()
{
    const int right = m_client.x() + m_client.width();
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(right - kButtons[i].fromRight, 10, 40, 20);
}

void CAlbumPrev::paintEvent(QPaintEvent*)
{
    QPainter window(this);
    if (!m_frameComposed || m_screen.deviceIndependentSize().toSize() != size()) {
        // A paint shows the current slot whole (during a turn: its target).
        m_client = rect();
        m_screen = screenPicture(size());
        const QImage& slot = picture(m_current);
        if (!slot.isNull()) {
            QPainter p(&m_screen);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(fitted(slot.size())), slot);
        }
        if (m_layoutButtons) {
            layoutButtons();
            m_layoutButtons = 0;
        }
    }
    // A composed frame serves one paint. The next paint without a new frame draws the slot afresh.
    m_frameComposed = false;
    window.drawImage(0, 0, m_screen);
}

void CAlbumPrev::OnCommand(int id)
{
    switch (id) {
    case PREVIEW_PREVIOUS:
        if (m_current < 1)
            return;
        --m_current;
        BeginTurn(Backward);
        return;
    case PREVIEW_NEXT:
        if (m_current >= m_last)
            return;
        ++m_current;
        BeginTurn(Forward);
        return;
    case PREVIEW_FIRST:
        m_current = 0;
        BeginTurn(Backward);
        return;
    case PREVIEW_LAST:
        m_current = m_last;
        BeginTurn(Forward);
        return;
    case PREVIEW_CLOSE:
        m_pictures.assign(m_pictures.size(), QImage());
        // A null turn picture is the sign that no turn runs, so a later StepTurn returns false and
        // draws nothing.
        m_turnPicture = QImage();
        m_turnTimer->stop();
        accept();
        return;
    default:
        return;
    }
}

void CAlbumPrev::BeginTurn(PageTurnDirection direction)
{
    // Ends a turn that is still running. What its frames left in m_screen stays there, and the new
    // page folds over it.
    m_turnPicture = QImage();
    m_turnTimer->stop();
    const QImage& slot = picture(m_current);
    if (slot.isNull()) {
        // No turn: the slot shows black at the next paint.
        m_frameComposed = false;
        update();
        return;
    }
    m_direction = direction;
    HideButtons();
    m_client = rect();
    const QRect F = fitted(slot.size());
    m_halfWidth = F.width() / 2;
    m_height = F.height();
    m_fold = 0;
    // The target page is scaled once to its shown size, so the frames only cut pieces out of it.
    m_turnPicture = QImage((QSizeF(F.size()) * devicePixelRatioF()).toSize(), QImage::Format_ARGB32);
    m_turnPicture.setDevicePixelRatio(devicePixelRatioF());
    m_turnPicture.fill(Qt::transparent);
    {
        QPainter p(&m_turnPicture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), F.size()), slot);
    }
    // With an odd width the spare pixel goes to the right half: 1001 is split into 500 and 501.
    m_leftHalf = QRect(F.x(), F.y(), m_halfWidth, F.height());
    m_rightHalf = QRect(F.x() + m_halfWidth, F.y(), F.width() - m_halfWidth, F.height());
    const int cr = m_client.x() + m_client.width(), cb = m_client.y() + m_client.height();
    const int fr = F.x() + F.width(), fb = F.y() + F.height();
    // A QRect made from two points includes both corners, hence the - 1. Where the page touches
    // the window's edge the margin comes out empty, and drawFrame skips it. drawFrame picks the
    // margins by index, so their order matters.
    m_margins = {QRect(QPoint(m_client.x(), m_client.y()), QPoint(cr - 1, F.y() - 1)),
                 QRect(QPoint(m_client.x(), fb), QPoint(cr - 1, cb - 1)),
                 QRect(QPoint(m_client.x(), F.y()), QPoint(F.x() - 1, fb - 1)),
                 QRect(QPoint(fr, F.y()), QPoint(cr - 1, fb - 1))};
    // At an unchanged size m_screen keeps the old page as the ground for the first frame; after a
    // size change the turn starts from black.
    if (m_screen.deviceIndependentSize().toSize() != size())
        m_screen = screenPicture(size());
    m_turnTimer->start();
}

// Composes one frame onto m_screen without clearing it: the revealed part of the target page, the
// flap, the black margins, and the flap once more where it may cross them.
void CAlbumPrev::drawFrame(const FoldFrame& f)
{
    QPainter p(&m_screen);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target page appears in the revealed region of its half.
    QPainterPath revealed;
    revealed.addPolygon(f.revealed);
    p.save();
    p.setClipPath(revealed);
    // Source parts are in the turn picture's own (device) pixels.
    const qreal ratio = m_turnPicture.devicePixelRatio();
    const auto devicePart = [ratio](const QRectF& r) {
        return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
    };
    p.drawImage(QRectF(f.revealedTarget), m_turnPicture, devicePart(QRectF(f.revealedSource)));
    p.restore();
    // The flap, turned about the fold point.
    QTransform turn;
    turn.translate(f.foldPoint.x(), f.foldPoint.y());
    turn.rotate(f.rotation);
    QPainterPath flap;
    flap.addPolygon(f.flap);
    const auto drawFlap = [&](const QPainterPath& extraClip) {
        p.save();
        // The clip is set before the transform, in window coordinates, so the flap's outline has
        // to be mapped here while the margins can be used as they are.
        p.setClipPath(turn.map(flap));
        if (!extraClip.isEmpty())
            p.setClipPath(extraClip, Qt::IntersectClip);
        p.setTransform(turn);
        p.drawImage(f.flapTarget, m_turnPicture, devicePart(QRectF(f.flapSource)));
        p.restore();
    };
    drawFlap({});
    // The margins stay black but where the flap swings over the top, left
    // or right margin; the bottom margin stays black.
    QPainterPath sides;
    for (int i : {0, 2, 3}) {
        if (!m_margins[std::size_t(i)].isEmpty())
            sides.addRect(m_margins[std::size_t(i)]);
    }
    // Blacking all four margins also wipes off what the previous frame's flap left there.
    for (const QRect& m : m_margins) {
        if (!m.isEmpty())
            p.fillRect(m, Qt::black);
    }
    if (!sides.isEmpty())
        drawFlap(sides);
}

bool CAlbumPrev::StepTurn()
{
    if (m_turnPicture.isNull())
        return false;
    // The setting is held to 5..30 whatever is stored: 0 counts as 5 and 50 as 30.
    const int speed = std::clamp(Env().m_pageTurnSpeed, 5, 30);
    m_fold = PageFold::Advance(m_fold, speed, m_halfWidth);
    const bool last = m_fold >= m_halfWidth;
    if (last)
        m_turnTimer->stop();
    drawFrame(PageFold::Frame(m_fold, m_halfWidth, m_height, m_leftHalf, m_rightHalf, m_direction == Forward));
    // Tells paintEvent to show this frame as it is; without it the paint would draw the whole
    // target page at once.
    m_frameComposed = true;
    update();
    // The turn picture is released only now because drawFrame above still cuts from it.
    if (last) {
        m_turnPicture = QImage();
        ShowButtons();
    }
    return true;
}

void CAlbumPrev::ShowButtons()
{
    Button(PREVIEW_CLOSE)->show();
    // In the middle, say slot 3 of 0 to 6, all five buttons show; slot 0 drops first and previous,
    // slot 6 drops next and last.
    const bool back = m_current != 0;
    const bool ahead = m_current == 0 || m_current != m_last;
    Button(PREVIEW_FIRST)->setVisible(back);
    Button(PREVIEW_PREVIOUS)->setVisible(back);
    Button(PREVIEW_NEXT)->setVisible(ahead);
    Button(PREVIEW_LAST)->setVisible(ahead);
    m_buttonsShown = 1;
    // Starting a running timer begins its 7 seconds anew, so the buttons stay while the mouse
    // keeps moving.
    m_hideTimer->start();
}

void CAlbumPrev::HideButtons()
{
    for (CBmpButtonST* b : m_buttons)
        b->hide();
    m_showOnMove = 0;
    m_moveTimer->start();
    m_buttonsShown = 0;
}

void CAlbumPrev::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (at != g_lastMousePosition && m_showOnMove)
        ShowButtons();
    // Kept up to date even while movement is ignored, so that an old position does not later pass
    // for a movement.
    g_lastMousePosition = at;
    QDialog::mouseMoveEvent(event);
}
