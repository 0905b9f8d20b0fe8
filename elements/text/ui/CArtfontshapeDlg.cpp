/*
 * Shows the art shapes as a popup gallery: buttons on a content widget that slides up and down
 * behind the window's edge. Scroll bar actions and value changes both pass through
 * ArtShapeGallery::Scroll, which decides the position; m_position keeps the last one applied. A
 * click hides the popup and hands the id to ArtShapeGallery::Choose. Shape pictures are rendered
 * once, at the first show, by drawing a small CArtfont text in each shape.
 */
#include "elements/text/ui/CArtfontshapeDlg.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "elements/text/ArtShapeGallery.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

namespace {

const QColor kBackground(250, 250, 250);
const QColor kFocusFace(255, 237, 198);

// A gallery entry: white, light orange while it has the focus or the mouse,
// with its shape picture or its caption.
class GalleryButton : public QAbstractButton {
public:
    GalleryButton(int id, QWidget* parent) : QAbstractButton(parent), m_id(id)
    {
        // Lets a click, Tab or ShowAt give the button the focus, which paintEvent shows as the lit
        // state.
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setText(ArtShapeGallery::Caption(id));
        setToolTip(ArtShapeGallery::Tooltip(id));
    }
    // Null until the first showEvent fills it; a button whose picture stays null paints its
    // caption instead.
    QImage m_picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const bool lit = hasFocus() || underMouse();
        p.fillRect(rect(), lit ? kFocusFace : Qt::white);
        if (lit) {
            p.setPen(QColor(0xE0, 0xB0, 0x60));
            // drawRect with a 1-wide pen reaches one pixel past the rectangle's size, so it is
            // shrunk to keep the right and bottom edges visible.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        if (!m_picture.isNull()) {
            // Centres the picture; while the button is held down it shifts by one pixel each way,
            // as the caption does.
            const QPoint at((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
            p.drawImage(at + (isDown() ? QPoint(1, 1) : QPoint()), m_picture);
        } else {
            p.setPen(Qt::black);
            p.drawText(rect().translated(isDown() ? QPoint(1, 1) : QPoint()), Qt::AlignCenter, text());
        }
    }
    void enterEvent(QEnterEvent* e) override
    {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override
    {
        QAbstractButton::leaveEvent(e);
        update();
    }

private:
    int m_id;
};

class GalleryContent : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBackground); }
};

} // namespace

CArtfontshapeDlg::CArtfontshapeDlg(QWidget* parent) : QWidget(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("CArtfontshapeDlg"));
    m_content = new GalleryContent(this);
    // Tall enough for the last button plus a small margin; the window shows only kHeight of it at
    // a time.
    m_content->setGeometry(0, 0, ArtShapeGallery::kClientWidth,
                           ArtShapeGallery::ButtonRect(ArtShapeGallery::kFollowPathId).bottom() + 6);
    for (int id = ArtShapeGallery::kFirstId; id <= ArtShapeGallery::kFollowPathId; ++id) {
        auto* button = new GalleryButton(id, m_content);
        button->setObjectName(QStringLiteral("shape%1").arg(id));
        button->setGeometry(ArtShapeGallery::ButtonRect(id));
        // The popup is hidden before the choice runs, so whatever Choose opens or repaints doesn't
        // meet an open popup.
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            hide();
            ArtShapeGallery::Choose(id);
        });
        // The map only refers to the buttons; m_content owns them as their Qt parent.
        m_buttons[id] = button;
    }
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setRange(0, ArtShapeGallery::kMaxScroll);
    m_scrollBar->setSingleStep(10);
    m_scrollBar->setPageStep(100);
    // Qt sends actionTriggered after moving the slider position but before changing the value, so
    // onAction can still replace the position. valueChanged then carries the final one to
    // scrollTo.
    connect(m_scrollBar, &QAbstractSlider::actionTriggered, this, &CArtfontshapeDlg::onAction);
    connect(m_scrollBar, &QAbstractSlider::valueChanged, this, &CArtfontshapeDlg::scrollTo);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(bar + ArtShapeGallery::kClientWidth, ArtShapeGallery::kHeight);
    m_scrollBar->setGeometry(ArtShapeGallery::kClientWidth, 0, bar, ArtShapeGallery::kHeight);
}

QAbstractButton* CArtfontshapeDlg::Button(int id) const
{
    // Uses find and not operator[], so asking for an unknown id adds no null entry to the map.
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CArtfontshapeDlg::ShowAt(QPoint topLeft)
{
    move(topLeft);
    show();
    raise();
    // An art-shape id with no button here leaves the focus as it is.
    if (QAbstractButton* b = Button(Env().m_artShapeId))
        b->setFocus();
    m_scrollBar->setValue(0);
    // setValue sends no signal when the bar already stands at 0, so the content is placed by a
    // direct call as well.
    scrollTo(0);
}

void CArtfontshapeDlg::onAction(int action)
{
    using G = ArtShapeGallery;
    G::ScrollRequest request = G::EndScroll;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        request = G::LineDown;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        request = G::LineUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = G::PageDown;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = G::PageUp;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = G::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = G::Bottom;
        break;
    case QAbstractSlider::SliderMove:
        request = G::ThumbTrack;
        break;
    default:
        return;
    }
    // m_position is still the position before the action, while sliderPosition is the one Qt
    // proposes; Scroll works out the result from both, and Qt then takes it as the new value.
    m_scrollBar->setSliderPosition(G::Scroll(request, m_position, m_scrollBar->sliderPosition()).position);
}

void CArtfontshapeDlg::scrollTo(int position)
{
    const ArtShapeGallery::Scrolled s = ArtShapeGallery::Scroll(ArtShapeGallery::ThumbPosition, m_position, position);
    // Stored before the bar is updated: setValue calls scrollTo again through valueChanged, and
    // that nested call must see the new position.
    m_position = s.position;
    // Scrolling down moves the content up: position 120 puts its top at y = -120.
    m_content->move(0, -m_position);
    // Brings the bar into line when Scroll returned another position than the one asked for; the
    // comparison also ends the recursion.
    if (m_scrollBar->value() != m_position)
        m_scrollBar->setValue(m_position);
}

void CArtfontshapeDlg::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), kBackground);
}

void CArtfontshapeDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The pictures are drawn on first use, not at start-up.
    if (m_picturesMade)
        return;
    m_picturesMade = true;
    // Ids above 536 get no picture and keep their caption. The cast and the unchecked lookup rely
    // on the constructor having made a GalleryButton for each id in this range.
    for (int id = ArtShapeGallery::kFirstId; id <= 536; ++id)
        static_cast<GalleryButton*>(m_buttons[id])->m_picture = ShapePicture(id);
}

QImage CArtfontshapeDlg::ShapePicture(int id, int kSize)
{
    constexpr float kBox = 150.0f;
    CArtfont text;
    text.m_text = platform::Gbk("艺术字");
    text.m_frameX = 0;
    text.m_frameY = 0;
    text.m_frameWidth = kBox;
    text.m_frameHeight = kBox;
    // One style is added per element of m_text, so the count follows its size and not the number
    // of characters seen.
    for (std::size_t i = 0; i < text.m_text.size(); ++i) {
        auto style = std::make_unique<CFontstyle>();
        style->SetFaceName(platform::Gbk("黑体"));
        style->m_font.lfHeight = 40;
        style->m_font.lfWeight = 700;
        style->m_fillColor = MakeColorRef(32, 74, 135);
        style->m_lineDash = CFontstyle::kNoLine;
        text.m_styles.push_back(std::move(style));
    }
    text.m_defaultStyle.m_fillMode = CFontstyle::kNoFill;
    text.m_defaultStyle.m_lineDash = CFontstyle::kNoLine;
    // The first id leaves the text without an art shape, so its picture shows the plain
    // characters.
    if (id != ArtShapeGallery::kFirstId)
        text.SetArtShape(id);
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The text is laid out in a 150-unit box and scaled to the picture: a kSize of 75 would give
    // 0.5.
    text.Draw(p, kSize / kBox, nullptr, 1, 1);
    return image;
}
