/*
 * Edits the gradient part of a style owned by the dialog, writing to it directly through a
 * reference. Radio buttons go through onCommand, bars through onSlider and clicks on the tiles
 * through mousePressEvent; these write m_working and then call drawVariants, which repaints the
 * four tiles and emits changed for the dialog's preview. UpdateControls works the other way,
 * showing or hiding controls and setting checks from m_working. m_filling keeps the percent boxes
 * from answering changes made by the bars.
 */
#include "elements/text/ui/CGradientSet.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "elements/text/ColorMenuModel.h"
#include "elements/text/ComboSample.h"
#include "elements/text/FillEffects.h"
#include "elements/text/ui/FillPageColours.h"
#include "platform/ui/CTStatic.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>

namespace {

namespace fe = fill_effects;

// Keys of m_buttons, m_sliders and m_edits, and the ids handed to onCommand and onSlider; the
// shading radios use 1182 to 1187 directly.
enum : int {
    kOneColour = 1145,
    kTwoColours = 1146,
    kPreset = 1176,
    kShadeBar = 1177,
    kFromBar = 1178,
    kToBar = 1179,
    kFromEdit = 990,
    kToEdit = 991,
};

QLabel* label(QWidget* parent, const char* text, QRect place)
{
    CTStatic* l = MakeDialogLabel(parent, QString::fromUtf8(text), Qt::white);
    l->setGeometry(place);
    return l;
}

// Takes right and bottom as exclusive edges, while QRect's corner points are inclusive: box(20, 4,
// 53, 19) covers x 20 to 52 and y 4 to 18, which is 33 by 15.
QRect box(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

} // namespace

CGradientSet::CGradientSet(CFontstyle& working, QWidget* parent) : QWidget(parent), m_working(working)
{
    setObjectName(QStringLiteral("CGradientSet"));
    // Moves arrive without a pressed button, which mouseMoveEvent needs to hide the colour menus.
    setMouseTracking(true);
    label(this, " 颜色", box(20, 4, 53, 19));
    const struct {
        int id;
        const char* text;
        QRect place;
    } radios[] = {
        {kOneColour, "单色(&N)", QRect(25, 24, 100, 20)}, {kTwoColours, "双色(&T)", QRect(25, 46, 100, 20)},
        {kPreset, "预设(&S)", QRect(25, 68, 100, 20)},    {1182, "水平(&Z)", QRect(25, 218, 110, 18)},
        {1183, "垂直(&V)", QRect(25, 236, 110, 18)},      {1184, "斜上(&U)", QRect(25, 254, 110, 18)},
        {1185, "斜下(&D)", QRect(25, 272, 110, 18)},      {1186, "角部辐射(&F)", QRect(25, 290, 110, 18)},
        {1187, "中心辐射(&M)", QRect(25, 308, 110, 18)},
    };
    for (const auto& r : radios) {
        auto* b = new QRadioButton(QString::fromUtf8(r.text), this);
        // The colour and shading radios share one parent, and Qt would treat them as a single
        // group with one choice. The checks are therefore set by UpdateControls.
        b->setAutoExclusive(false);
        b->setGeometry(r.place);
        const int id = r.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { onCommand(id); });
        m_buttons[id] = b;
    }
    // Keys 1 to 6 are what UpdateControls shows and hides: 1 goes with the first colour, 2, 3 and
    // 6 with the shade bar, 4 with the second colour and 5 with the presets.
    m_colourControls[1] = label(this, "颜色1(&1)", box(145, 14, 230, 29));
    m_colourControls[2] = label(this, "深(&K)", box(145, 78, 185, 93));
    m_colourControls[3] = label(this, "浅", box(235, 77, 270, 92));
    m_colourControls[4] = label(this, "颜色2(&2)", box(145, 53, 230, 68));
    m_colourControls[5] = label(this, "预设颜色(&E)", box(145, 17, 250, 32));
    m_presets = new QComboBox(this);
    m_presets->setGeometry(140, 35, 120, 22);
    for (const char* name : fe::PresetNames())
        m_presets->addItem(QString::fromUtf8(name));
    // activated comes from a user's choice and not from setCurrentIndex, so UpdateControls can
    // select the preset without causing a redraw.
    connect(m_presets, &QComboBox::activated, this, [this](int index) {
        m_working.m_preset = index;
        drawVariants();
    });
    static_cast<QLabel*>(m_colourControls[5])->setBuddy(m_presets);
    // Gets the same working style as this page, so colours picked there need no copying back.
    m_colours = new FillPageColours(this, working, CFontstyle::kGradientFill,
                                    {FillPageColours::Spec{QRect(140, 30, 120, 22), ComboSample::FillColor, 4,
                                                           ColorMenuModel::TargetGradientFirst, QPoint(140, 52)},
                                     FillPageColours::Spec{QRect(140, 68, 120, 22), ComboSample::SecondFillColor, 0,
                                                           ColorMenuModel::TargetGradientSecond, QPoint(140, 90)}});
    connect(m_colours, &FillPageColours::changed, this, &CGradientSet::drawVariants);
    static_cast<QLabel*>(m_colourControls[1])->setBuddy(m_colours->Button(0));
    static_cast<QLabel*>(m_colourControls[4])->setBuddy(m_colours->Button(1));

    label(this, " 透明度", box(20, 102, 67, 117));
    QLabel* from = label(this, "从(&R)", QRect(25, 128, 40, 16));
    QLabel* to = label(this, "到(&O)", QRect(25, 160, 40, 16));
    label(this, " 底纹样式", box(20, 198, 80, 213));
    label(this, " 变形", box(150, 198, 183, 213));
    const struct {
        int id;
        QRect place;
    } bars[] = {
        {kShadeBar, QRect(140, 58, 120, 17)}, {kFromBar, QRect(65, 127, 130, 17)}, {kToBar, QRect(65, 159, 130, 17)}};
    for (const auto& b : bars) {
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setGeometry(b.place);
        // Bars count in their own units, converted by BarPosition, while the style stores percent;
        // the end of the range is the position for 100.
        bar->setRange(0, fe::BarPosition(100));
        bar->setPageStep(20);
        const int id = b.id;
        // Arrow, page and end moves arrive as actions. A dragged thumb is taken up on release,
        // passed on as SliderNoAction.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, id](int action) { onSlider(id, action); });
        connect(bar, &QAbstractSlider::sliderReleased, this,
                [this, id] { onSlider(id, QAbstractSlider::SliderNoAction); });
        m_sliders[id] = bar;
    }
    m_colourControls[6] = m_sliders[kShadeBar];
    static_cast<QLabel*>(m_colourControls[2])->setBuddy(m_sliders[kShadeBar]);
    from->setBuddy(m_sliders[kFromBar]);
    to->setBuddy(m_sliders[kToBar]);
    for (const auto& [id, bar] : {std::pair{kFromEdit, kFromBar}, std::pair{kToEdit, kToBar}}) {
        auto* edit = new QSpinBox(this);
        edit->setGeometry(205, id == kFromEdit ? 124 : 156, 60, 22);
        edit->setRange(0, 100);
        edit->setAccelerated(true);
        // Plain copies, because a lambda may not portably capture structured bindings before
        // C++20.
        const int barId = bar, editId = id;
        connect(edit, &QSpinBox::valueChanged, this, [this, editId, barId](int value) {
            // setSliderValue has already stored the percent when it fills the box, so there is
            // nothing left to do.
            if (m_filling)
                return;
            const int v = fe::ClampPercent(value);
            // Changes the bar without triggering a slider action, so onSlider does not run and the
            // typed percent is not replaced by one computed from the bar.
            m_sliders[barId]->setValue(fe::BarPosition(v));
            (editId == kFromEdit ? m_working.m_transparency : m_working.m_endTransparency) = v;
        });
        m_edits[id] = edit;
    }
    // Run once the bars and boxes exist, since setSliderValue looks them up by id. The values come
    // from the style and are written back unchanged; the point is to place the thumbs and fill the
    // boxes.
    setSliderValue(kShadeBar, working.m_shade);
    setSliderValue(kFromBar, working.m_transparency);
    setSliderValue(kToBar, working.m_endTransparency);
    UpdateControls();
}

int CGradientSet::sliderValue(int id) const
{
    switch (id) {
    case kShadeBar:
        return m_working.m_shade;
    case kFromBar:
        return m_working.m_transparency;
    default:
        return m_working.m_endTransparency;
    }
}

void CGradientSet::setSliderValue(int id, int value)
{
    (id == kShadeBar  ? m_working.m_shade
     : id == kFromBar ? m_working.m_transparency
                      : m_working.m_endTransparency) = value;
    // Outside a running action this can send onSlider a SliderMove, which it ignores, so the two
    // do not call each other endlessly.
    m_sliders[id]->setSliderPosition(fe::BarPosition(value));
    m_filling = true;
    // The shade bar has no percent box, so its id matches neither test.
    if (id == kFromBar)
        m_edits[kFromEdit]->setValue(value);
    if (id == kToBar)
        m_edits[kToEdit]->setValue(value);
    m_filling = false;
}

// Turns a Qt slider action into a request and works out the new percent from the stored one, not
// from the bar's own step. Qt emits the action before it commits the bar's value, so the position
// set here replaces the one Qt had chosen.
void CGradientSet::onSlider(int id, int action)
{
    fe::SliderRequest request;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        request = fe::LineLeft;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        request = fe::LineRight;
        break;
    case QAbstractSlider::SliderPageStepSub:
        request = fe::PageLeft;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        request = fe::PageRight;
        break;
    case QAbstractSlider::SliderToMinimum:
        request = fe::LeftEnd;
        break;
    case QAbstractSlider::SliderToMaximum:
        request = fe::RightEnd;
        break;
    case QAbstractSlider::SliderNoAction: // the thumb was dropped
        request = fe::ThumbPosition;
        break;
    // SliderMove lands here, so neither the style nor the tiles change during a drag.
    default: // tracking the thumb changes nothing yet
        return;
    }
    const int before = sliderValue(id);
    const int value = fe::SliderValue(before, request, m_sliders[id]->sliderPosition());
    setSliderValue(id, value);
    // A thumb dropped with its percent unchanged needs no redraw; the other requests redraw even
    // at the end of the range.
    if (request != fe::ThumbPosition || value != before)
        drawVariants();
}

// Makes the controls match the style's colour kind. One colour shows the first colour button and
// the shade bar, two colours show both buttons, and presets show the list alone. The areas
// overlap, so what belongs to another kind has to be hidden. It changes no style values.
void CGradientSet::UpdateControls()
{
    const int mode = m_working.m_gradientColorKind;
    const bool colours = mode == CFontstyle::kOneColor || mode == CFontstyle::kTwoColors;
    m_colourControls[1]->setVisible(colours);
    m_colours->Button(0)->setVisible(colours);
    for (int k : {2, 3, 6})
        m_colourControls[k]->setVisible(mode == CFontstyle::kOneColor);
    m_colourControls[4]->setVisible(mode == CFontstyle::kTwoColors);
    m_colours->Button(1)->setVisible(mode == CFontstyle::kTwoColors);
    m_colourControls[5]->setVisible(mode == CFontstyle::kPresetColors);
    m_presets->setVisible(mode == CFontstyle::kPresetColors);
    // setChecked does not emit clicked, so onCommand is not entered again.
    m_buttons[kOneColour]->setChecked(mode == CFontstyle::kOneColor);
    m_buttons[kTwoColours]->setChecked(mode == CFontstyle::kTwoColors);
    m_buttons[kPreset]->setChecked(mode == CFontstyle::kPresetColors);
    if (mode == CFontstyle::kPresetColors)
        m_presets->setCurrentIndex(m_working.m_preset);
    // The result is compared with the ids 1182 to 1187; one outside them leaves the six radios
    // unchecked.
    const int shading = fe::ShadingButton(m_working.m_shadingStyle);
    for (int id = 1182; id <= 1187; ++id)
        m_buttons[id]->setChecked(id == shading);
}

void CGradientSet::onCommand(int id)
{
    switch (id) {
    case kOneColour:
        m_working.m_fillMode = CFontstyle::kGradientFill;
        m_working.m_gradientColorKind = CFontstyle::kOneColor;
        break;
    case kTwoColours:
        m_working.m_gradientColorKind = CFontstyle::kTwoColors;
        break;
    case kPreset:
        m_working.m_gradientColorKind = CFontstyle::kPresetColors;
        break;
    // The remaining ids are the shading radios, translated back to a style value by
    // ShadingStyleOf.
    default:
        m_working.m_shadingStyle = fe::ShadingStyleOf(id);
        break;
    }
    // Needed even when the choice is unchanged: without auto-exclusion, a click on a checked radio
    // clears it, and this checks it again.
    UpdateControls();
    drawVariants();
}

void CGradientSet::drawVariants()
{
    // The rectangle runs from the first tile to the last with a margin of 2, so the rest of the
    // page is not repainted.
    update(fe::VariantTile(1).united(fe::VariantTile(4)).adjusted(-2, -2, 2, 2));
    emit changed();
}

void CGradientSet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(box(154, 224, 258, 328), Qt::white);
    // CreateBrush reads the variant from the style, so the loop sets it to 1, 2, 3 and 4 in turn
    // and the chosen one is remembered here.
    const int variant = m_working.m_variant;
    for (int v = 1; v <= 4; ++v) {
        const QRect tile = fe::VariantTile(v);
        m_working.m_variant = v;
        // The brush is made for the tile less 2 pixels on each side, the same area filled below,
        // so the gradient fits between the frame lines.
        const std::optional<QBrush> brush =
            m_working.CreateBrush(false, 1.0f, tile.x() + 2, tile.y() + 2, tile.width() - 4, tile.height() - 4);
        // A tile without a brush is left blank, without a frame.
        if (!brush)
            continue;
        // The chosen variant is framed dotted.
        QPen pen(QColor(0x7F, 0x9D, 0xB9), 1, v == variant ? Qt::DotLine : Qt::SolidLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(tile.adjusted(0, 0, -1, -1));
        p.fillRect(tile.adjusted(2, 2, -2, -2), *brush);
    }
    // Must be reached on every path through the loop: the style is shared with the dialog, which
    // would otherwise be left with variant 4.
    m_working.m_variant = variant;
}

void CGradientSet::mousePressEvent(QMouseEvent* event)
{
    const int v = fe::VariantAt(event->position().toPoint());
    // Zero means the click hit no tile, and the chosen variant stays.
    if (v == 0)
        return;
    m_working.m_variant = v;
    drawVariants();
}

// A colour menu still open is put away as soon as the pointer moves over the page itself.
void CGradientSet::mouseMoveEvent(QMouseEvent*)
{
    m_colours->HideMenus();
}
