/*
 * Paints a button from up to two pictures, a caption and state colours, and keeps the hover state
 * that picks among them. The mouse, focus and enable events change only m_hover or m_hoverZone,
 * and a hover change asks for a repaint. DrawItem then works from back to front: background,
 * border, picture, caption, focus rectangle. Background and border are virtual, so a subclass can
 * restyle them within that order. A picture may also be given as a function, which runs once, at
 * the first size query, show or paint.
 */
#include "platform/ui/CButtonST.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <utility>

namespace {

// The picture with its transparent colour turned fully transparent.
QImage masked(const QImage& picture, QColor transparent)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // The key leaves out the alpha byte, so pixels match by colour alone.
    const QRgb key = transparent.rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
        }
    }
    return image;
}

// A disabled picture: embossed grey on the background.
QImage embossed(const QImage& picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Greys below 192 become solid grey 128 and lighter ones vanish: grey 100 stays
            // visible, grey 200 is cleared.
            if (qAlpha(line[x]) != 0)
                line[x] = qGray(line[x]) < 192 ? qRgb(128, 128, 128) : 0;
        }
    }
    return image;
}

} // namespace

CButtonST::CButtonST(QWidget* parent) : QAbstractButton(parent)
{
    m_font = QFont(QStringLiteral("仿宋体"));
    m_font.setPixelSize(13);
    const QPalette pal = QApplication::palette();
    m_bgIn = m_bgOut = m_bgFocus = pal.color(QPalette::Button);
    m_fgIn = m_fgOut = pal.color(QPalette::ButtonText);
    // Without tracking, move events come only while a mouse button is held, and m_hoverZone would
    // be stale at the click.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

QSize CButtonST::sizeHint() const
{
    QSize size(24, 24);
    makeLatePicture();
    // Leaves 3 pixels on each side, so a 32x32 picture asks for 38x38; an empty slot asks for 6x6,
    // which the 24x24 start outweighs.
    for (const QImage& picture : m_pictures)
        size = size.expandedTo(picture.size() + QSize(6, 6));
    return size;
}

int CButtonST::SetBitmaps(const QImage& hoverPicture, QColor hoverTransparent, const QImage& restingPicture,
                          QColor restingTransparent)
{
    // A picture still waiting is dropped, or it would later replace the ones set here.
    m_latePicture = nullptr;
    m_pictures[0] = m_pictures[1] = QImage();
    if (hoverPicture.isNull()) {
        update();
        return 1;
    }
    m_pictures[0] = masked(hoverPicture, hoverTransparent);
    if (!restingPicture.isNull())
        m_pictures[1] = masked(restingPicture, restingTransparent);
    update();
    return 0;
}

void CButtonST::SetBitmapWhenShown(std::function<QImage()> picture, QColor transparent)
{
    m_pictures[0] = m_pictures[1] = QImage();
    m_latePicture = [this, picture = std::move(picture), transparent] { (void)SetBitmaps(picture(), transparent); };
    if (isVisible())
        makeLatePicture();
}

void CButtonST::makeLatePicture() const
{
    // The function is moved out before it runs, because it calls SetBitmaps, which clears
    // m_latePicture and would otherwise destroy the function in the middle of its own call. Later
    // calls find nothing to do.
    if (const std::function<void()> make = std::exchange(m_latePicture, nullptr))
        make();
}

int CButtonST::SetIcon(const QImage& hoverIcon, const QImage& restingIcon, bool greyResting)
{
    m_latePicture = nullptr;
    m_pictures[0] = m_pictures[1] = QImage();
    if (hoverIcon.isNull()) {
        update();
        return 1;
    }
    m_pictures[0] = hoverIcon.convertToFormat(QImage::Format_ARGB32);
    if (greyResting) {
        // The first scanLine call detaches this copy, so m_pictures[0] keeps its colours;
        // restingIcon is ignored on this path.
        QImage grey = m_pictures[0];
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x)
                line[x] = (line[x] & 0xFF000000) | (GreyPixel(line[x]) & 0xFFFFFF);
        }
        m_pictures[1] = grey;
    } else if (!restingIcon.isNull()) {
        m_pictures[1] = restingIcon.convertToFormat(QImage::Format_ARGB32);
    }
    update();
    return 0;
}

void CButtonST::SetTooltipText(const QString& text)
{
    // A null text keeps the present tooltip; an empty but non-null one removes it.
    if (!text.isNull())
        setToolTip(text);
}

int CButtonST::PictureIndex(bool hasResting, bool pressed, bool checkBox, bool hovered)
{
    // With a resting picture, a hovered ordinary button shows 0, but a hovered check box stays on
    // 1 until it is pressed or checked.
    return hasResting && !pressed && (checkBox || !hovered) ? 1 : 0;
}

QRgb CButtonST::GreyPixel(QRgb pixel)
{
    if ((pixel & 0xFFFFFF) == 0)
        return pixel;
    const int g = int(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel));
    return qRgba(g, g, g, qAlpha(pixel));
}

int CButtonST::HoverZone(int x, int clientRight, int splitWidth)
{
    // With a width of 60 and a split of 14, x 45 gives 1 and x 46 gives 2; a split of 0 gives 1
    // everywhere.
    return x >= clientRight - splitWidth && splitWidth > 0 ? 2 : 1;
}

// The picture starts as a copy of the caption rectangle, and moving its left or top edge also
// changes its size, so the real size is set last. With align 2, a caption, a width of 100 and a
// 16-pixel picture, the caption covers x 3 to 80 and the picture starts at 81.
QRect CButtonST::PictureRect(int align, QRect& c, QSize picture, bool hasCaption, bool pressed, bool checkBox,
                             int clientRight)
{
    const int w = picture.width(), h = picture.height();
    QRect p = c;
    switch (align) {
    case 1:
        p.setLeft(p.left() + (p.width() - w) / 2);
        if (hasCaption) {
            p.setTop(3);
            c.setTop(c.top() + h);
        } else {
            p.setTop(p.top() + (p.height() - h) / 2);
        }
        break;
    case 2:
        if (!hasCaption) {
            p.setLeft(p.left() + (p.width() - w) / 2);
        } else {
            c = QRect(3, c.top(), c.width() - w - 6, c.height());
            p.setLeft(clientRight - w - 3);
            p.setTop(p.top() + (p.height() - h) / 2);
        }
        break;
    default:
        if (!hasCaption) {
            p.setLeft(p.left() + (p.width() - w) / 2);
        } else {
            p.setLeft(p.left() + 3);
            c.setLeft(c.left() + w + 3);
        }
        p.setTop(p.top() + (p.height() - h) / 2);
        break;
    }
    p.setSize(picture);
    if (pressed && !checkBox)
        p.translate(1, 1);
    return p;
}

bool CButtonST::Pressed() const
{
    // A checked check box counts as pressed, so it keeps the sunken look after the mouse button is
    // released.
    return m_isCheckBox ? (isDown() || isChecked()) : isDown();
}

void CButtonST::DrawBackground(QPainter& p, const QRect& r)
{
    const QColor colour = (m_hover || Pressed()) ? m_bgIn : hasFocus() ? m_bgFocus : m_bgOut;
    p.fillRect(r, colour);
}

void CButtonST::DrawBorder(QPainter& p, const QRect& r)
{
    const QPalette pal = palette();
    const bool pressed = Pressed();
    p.setPen(pressed ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pressed ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void CButtonST::DrawItem(QPainter& p)
{
    QRect r = rect();
    const bool pressed = Pressed();
    const bool disabled = !isEnabled();
    if (!m_flat && (hasFocus() || m_isDefault)) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    DrawBackground(p, r);
    // A raised button has its border in every state, a flat one only while hovered or pressed and
    // with m_drawBorder set.
    if (m_flat ? (m_drawBorder && (pressed || m_hover)) : true)
        DrawBorder(p, r);

    // Starts from the full rectangle, not from r, so picture and text stay put when the black
    // frame shrinks r.
    QRect caption = rect();
    const bool hasCaption = !text().isEmpty();
    const int index = PictureIndex(!m_pictures[1].isNull(), pressed, m_isCheckBox, m_hover);
    const QImage& picture = m_pictures[index].isNull() ? m_pictures[0] : m_pictures[index];
    if (!picture.isNull()) {
        const QRect where = PictureRect(m_align, caption, picture.size(), hasCaption, pressed, m_isCheckBox, width());
        p.drawImage(where.topLeft(), disabled && m_greyDisabled ? embossed(picture) : picture);
    }
    if (hasCaption) {
        if (pressed && !m_isCheckBox)
            caption.translate(1, 1);
        p.setFont(m_font);
        const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignVCenter;
        // The light copy, one pixel down and right, goes first so that the dark text lies over it
        // and looks engraved.
        if (disabled) {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(caption.translated(1, 1), flags, text());
            p.setPen(palette().color(QPalette::Dark));
        } else {
            p.setPen(m_hover || pressed ? m_fgIn : m_fgOut);
        }
        p.drawText(caption, flags, text());
    }
    if (hasFocus() && (!m_flat || m_flatFocus)) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void CButtonST::paintEvent(QPaintEvent*)
{
    makeLatePicture();
    QPainter p(this);
    DrawItem(p);
}

void CButtonST::showEvent(QShowEvent* event)
{
    makeLatePicture();
    QAbstractButton::showEvent(event);
}

void CButtonST::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Only a flat button tracks hover here; with m_alwaysTrack off, a window of the program must
    // also be active.
    if (m_flat && (m_alwaysTrack || QApplication::activeWindow())) {
        m_hover = 1;
        update();
    }
}

void CButtonST::clearHover()
{
    if (m_flat && m_hover) {
        m_hover = 0;
        update();
    }
}

void CButtonST::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    clearHover();
}

void CButtonST::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    m_hoverZone = HoverZone(int(event->position().x()), width(), m_splitWidth);
}

void CButtonST::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        clearHover();
}

void CButtonST::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    // Hover ends here even with the pointer still inside, and returns at the next enter event.
    clearHover();
}
