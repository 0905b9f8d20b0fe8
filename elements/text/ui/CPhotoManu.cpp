/*
 * Puts a window of controls and a preview around a PhotoProcessing object, which holds the picture
 * state and does the work. Input handlers pass a value or pointer position to it, then refresh the
 * controls where the state may differ from what they show, and repaint. The preview is composed
 * anew in paintEvent from that state. m_showing marks the time in which code, not the user, sets
 * the controls, so their change signals aren't taken for input. exec() has to start the logic
 * before the values are shown.
 */
#include "elements/text/ui/CPhotoManu.h"

#include "platform/ui/CDlgButton.h"

#include "document/CurrentWorkingStorage.h"
#include "platform/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

// The ids become object names such as "ctl1009", by which Control() finds the widgets.
enum : int {
    IdTransparency = 990,
    IdBrightness = 991,
    IdContrast = 992,
    IdGrayscale = 1007,
    IdOriginal = 1008,
    IdBrightnessSlider = 1009,
    IdSet = 1020,
    IdFlipLeftRight = 105,
    IdFlipUpDown = 1160,
    IdTurn = 1162,
    IdContrastSlider = 1195,
    IdCropWidth = 1133,
    IdCropHeight = 1134,
};

Qt::CursorShape cursorFor(int cursor)
{
    switch (cursor) {
    case PhotoProcessing::CursorSizeWE:
        return Qt::SizeHorCursor;
    case PhotoProcessing::CursorSizeNS:
        return Qt::SizeVerCursor;
    case PhotoProcessing::CursorMove:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

CPhotoManu::CPhotoManu(CRendImage* element, int transparency, QWidget* parent)
    : QDialog(parent), m_logic(element, transparency)
{
    setWindowTitle(QStringLiteral("照片加工"));
    setFixedSize(830, 610);
    // Tracking delivers moves with no button held, which mouseMoveEvent needs to change the cursor
    // over the crop.
    setMouseTracking(true);
    build();
}

// Gives null when no child carries that id.
QWidget* CPhotoManu::Control(int id) const
{
    return findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
}

void CPhotoManu::build()
{
    auto named = [](QWidget* w, int id) {
        w->setObjectName(QStringLiteral("ctl%1").arg(id));
        return w;
    };
    auto button = [&](const char* text, int id, QRect place) {
        auto* b = new CDlgButton(QString::fromUtf8(text), this);
        named(b, id);
        b->setGeometry(place);
        // Push buttons in a dialog are auto-default by default; turning it off keeps Enter with
        // the OK button, which is made the default below.
        b->setAutoDefault(false);
        return b;
    };
    auto label = [&](const char* text, QRect place) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(place);
    };
    auto edit = [&](int id, QRect place) {
        auto* e = new QLineEdit(this);
        named(e, id);
        e->setGeometry(place);
        return e;
    };
    auto slider = [&](int id, QRect place) {
        auto* s = new QSlider(Qt::Horizontal, this);
        named(s, id);
        // Sliders run from 0 to 200 with 100 as neutral, and the logic's value is the position
        // minus 100: 0 is -100, 200 is +100.
        s->setRange(0, 200);
        s->setValue(100);
        s->setGeometry(place);
        return s;
    };

    connect(button("灰度图", IdGrayscale, {35, 10, 80, 26}), &QPushButton::clicked, this, [this] {
        m_logic.Grayscale();
        update();
    });
    connect(button("原图", IdOriginal, {120, 10, 80, 26}), &QPushButton::clicked, this, [this] {
        m_logic.Original();
        showValues();
        update();
    });
    connect(button("左右翻转", IdFlipLeftRight, {230, 10, 80, 26}), &QPushButton::clicked, this, [this] {
        m_logic.FlipLeftRight();
        showValues();
        update();
    });
    connect(button("上下翻转", IdFlipUpDown, {315, 10, 80, 26}), &QPushButton::clicked, this, [this] {
        m_logic.FlipUpDown();
        showValues();
        update();
    });
    connect(button("翻转90度", IdTurn, {400, 10, 80, 26}), &QPushButton::clicked, this, [this] {
        m_logic.Turn();
        showValues();
        update();
    });

    label("亮度", {35, 46, 40, 22});
    m_brightnessSlider = slider(IdBrightnessSlider, {75, 46, 150, 22});
    m_brightnessEdit = edit(IdBrightness, {230, 46, 50, 22});
    label("对比度", {300, 46, 50, 22});
    m_contrastSlider = slider(IdContrastSlider, {350, 46, 150, 22});
    m_contrastEdit = edit(IdContrast, {505, 46, 50, 22});
    label("透明度(%)", {580, 46, 70, 22});
    m_transparency = new QSpinBox(this);
    named(m_transparency, IdTransparency);
    m_transparency->setRange(0, 100);
    m_transparency->setGeometry(650, 46, 60, 22);

    label("裁剪宽度", {35, 78, 60, 22});
    m_cropWidth = edit(IdCropWidth, {95, 78, 70, 22});
    label("高度", {175, 78, 40, 22});
    m_cropHeight = edit(IdCropHeight, {215, 78, 70, 22});
    label("像素", {290, 78, 40, 22});
    connect(button("设置", IdSet, {330, 77, 70, 24}), &QPushButton::clicked, this, [this] { setCropSize(); });

    auto* ok = button("确定", 1, {615, 572, 90, 28});
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
    connect(button("取消", 2, {710, 572, 90, 28}), &QPushButton::clicked, this, &QDialog::reject);

    // textEdited fires for typing but not for setText, so showValues and the correction in
    // brightnessEdited don't come back here.
    connect(m_brightnessEdit, &QLineEdit::textEdited, this, [this] { brightnessEdited(m_brightnessEdit, false); });
    connect(m_contrastEdit, &QLineEdit::textEdited, this, [this] { brightnessEdited(m_contrastEdit, true); });
    // A drag is applied once, on release; the valueChanged handlers below skip the steps in
    // between because the slider is still down.
    connect(m_brightnessSlider, &QSlider::sliderReleased, this, [this] { sliderChanged(m_brightnessSlider, false); });
    connect(m_contrastSlider, &QSlider::sliderReleased, this, [this] { sliderChanged(m_contrastSlider, true); });
    // Keys and clicks on the groove change the value without a drag.
    connect(m_brightnessSlider, &QSlider::valueChanged, this, [this] {
        if (!m_brightnessSlider->isSliderDown())
            sliderChanged(m_brightnessSlider, false);
    });
    connect(m_contrastSlider, &QSlider::valueChanged, this, [this] {
        if (!m_contrastSlider->isSliderDown())
            sliderChanged(m_contrastSlider, true);
    });
    connect(m_transparency, &QSpinBox::valueChanged, this, [this](int v) {
        // Without this check, showValues would send the value it has just read back to the logic
        // as if the user had entered it.
        if (m_showing)
            return;
        m_logic.SetTransparency(v);
        update();
    });
}

int CPhotoManu::exec()
{
    // When the logic can't start, the window isn't opened and the caller sees the same result as
    // for Cancel.
    if (!m_logic.Start())
        return QDialog::Rejected;
    showValues();
    return QDialog::exec();
}

void CPhotoManu::showValues()
{
    // The flag must enclose all the setValue calls, since sliders and spin box emit valueChanged
    // synchronously. A brightness of -30 puts the slider at 70.
    m_showing = true;
    m_brightnessEdit->setText(QString::number(m_logic.Brightness()));
    m_contrastEdit->setText(QString::number(m_logic.Contrast()));
    m_brightnessSlider->setValue(m_logic.Brightness() + 100);
    m_contrastSlider->setValue(m_logic.Contrast() + 100);
    m_transparency->setValue(m_logic.Transparency());
    m_cropWidth->setText(QString::number(m_logic.CropPixelWidth()));
    m_cropHeight->setText(QString::number(m_logic.CropPixelHeight()));
    m_showing = false;
}

// Serves both fields; contrast selects which one. Text that isn't a whole number, such as an empty
// field or a lone minus, is left as typed and the picture stays unchanged.
void CPhotoManu::brightnessEdited(QLineEdit* edit, bool contrast)
{
    bool ok = false;
    const int typed = edit->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    const int kept = contrast ? m_logic.SetContrast(typed) : m_logic.SetBrightness(typed);
    // The setter returns the value it kept. The field is rewritten only if that differs from the
    // typed one, because setText would otherwise move the text cursor while the user types.
    if (kept != typed)
        edit->setText(QString::number(kept));
    m_showing = true;
    (contrast ? m_contrastSlider : m_brightnessSlider)->setValue(kept + 100);
    m_showing = false;
    update();
}

void CPhotoManu::sliderChanged(QSlider* slider, bool contrast)
{
    if (m_showing)
        return;
    const int v = slider->value() - 100;
    // Nothing is recomputed when the position matches the current value, for example when the
    // thumb is released where it was picked up. Position 130 gives 30.
    if (contrast ? v == m_logic.Contrast() : v == m_logic.Brightness())
        return;
    contrast ? m_logic.SetContrast(v) : m_logic.SetBrightness(v);
    showValues();
    update();
}

void CPhotoManu::setCropSize()
{
    bool okW = false, okH = false;
    const int w = m_cropWidth->text().trimmed().toInt(&okW);
    const int h = m_cropHeight->text().trimmed().toInt(&okH);
    // Text that isn't a number is passed on as 0. showValues then replaces both fields with the
    // crop size the logic holds.
    m_logic.SetCropSize(okW ? w : 0, okH ? h : 0);
    showValues();
    update();
}

void CPhotoManu::onOk()
{
    // The lambda bounds the life of the wait cursor, so it has ended before the message box below
    // can open.
    const bool written = [&] {
        const platform::ui::WaitCursor wait;
        return m_logic.Finish(CurrentWorkingStorage(), m_result);
    }();
    if (!written) {
        platform::ShowMessage(QStringLiteral("加工后的照片无法保存，照片保持原样。"),
                              platform::MB_OK | platform::MB_ICONWARNING);
        // After a failed write the dialog stays open with its settings, so the user can try again
        // or cancel.
        return;
    }
    accept();
}

// During a drag the preview uses the rectangle that Candidate gives for the last pointer position;
// otherwise it uses the current crop. A null picture leaves the area blank.
void CPhotoManu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    std::optional<QRectF> candidate;
    if (m_logic.Dragging())
        candidate = m_logic.Candidate(m_lastMouse);
    const QImage picture = m_logic.Compose(candidate.value_or(m_logic.Crop()));
    if (!picture.isNull())
        p.drawImage(m_logic.ImageRect().topLeft(), picture);
}

void CPhotoManu::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    m_logic.Press(event->position().toPoint());
    // Stored at the press as well, so that a repaint before the first move doesn't use a point
    // left from an earlier drag.
    m_lastMouse = event->position().toPoint();
}

void CPhotoManu::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Move is called on hovering too, and its result picks the cursor. A repaint is requested only
    // while a drag is on.
    setCursor(cursorFor(m_logic.Move(at)));
    if (m_logic.Dragging()) {
        m_lastMouse = at;
        update();
    }
}

void CPhotoManu::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases that end no drag go to the base class.
    if (event->button() != Qt::LeftButton || !m_logic.Dragging())
        return QDialog::mouseReleaseEvent(event);
    m_logic.Release(event->position().toPoint());
    // The drag may have changed the crop, so the width and height fields are read again from the
    // logic.
    showValues();
    update();
}
