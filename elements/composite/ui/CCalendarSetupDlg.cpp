/*
 * Builds the calendar settings dialog in code and connects its controls to m_setup, which receives
 * each edit as it is made. The block returned by CalendarSetup::Block() is the state that the
 * display functions read: Open prepares m_setup and showBlock then fills the widgets from it.
 * While showBlock runs, m_showing keeps the widgets' change signals from being taken for edits.
 * Controls are found again by an object name made from their id. Colours and fills come either
 * from an installed chooser function or from a popup that reports back when it closes.
 */
#include "elements/composite/ui/CCalendarSetupDlg.h"

#include "platform/ui/CDlgButton.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "elements/text/ui/CColorMenu.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Part = CalendarSetup::TextPart;

// Control ids of the dialog template.
enum ControlId : int {
    // The builders and showBlock add 0 to 3 to the first font, bold and italic ids. That takes
    // 35290 to 35293, 35320 to 35323 and 35324 to 35327, so no other control may use those
    // numbers.
    IdTitleFont = 35290,
    IdBoldFirst = 35320,
    IdItalicFirst = 35324,
    IdTitleSize = 1063,
    IdWeekdaySize = 1099,
    IdDaySize = 1102,
    IdLunarSize = 1019,
    IdTitleColor = 1020,
    IdWeekdayColor = 105,
    IdDayColor = 1160,
    IdSaturdayColor = 1162,
    IdSundayColor = 1049,
    IdGridColor = 1012,
    IdTitleFill = 1189,
    IdWeekdayFill = 1029,
    IdDayFill = 1030,
    IdTitleTransparency = 995,
    IdTitleAlign = 1041,
    IdMonthNames = 1042,
    IdWeekdayNames = 1043,
    IdSixthWeek = 1044,
    IdGridStyle = 1045,
    IdDayAlign = 1046,
    IdLunarAlign = 1047,
    IdVerticalAlign = 1048,
    // The five number boxes take 990 to 994, the last being IdGridWidth, and the three
    // transparency boxes follow directly with 995 to 997.
    IdTitleRowHeight = 990,
    IdGridWidth = 994,
    IdLunarNewLine = 1060,
    IdHorizontal = 1145,
    IdVertical = 1146,
    IdArrangeLeft = 1131,
    IdVerticalLetters = 1057,
    IdPrefix = 1055,
    IdSuffix = 1056,
    IdDefaults = 1050,
    IdOk = 1,
    IdCancel = 2,
};

// These ids are not consecutive, so the tables map a part or area to its control. Their order must
// be that of the labels: title, weekday, day and, for sizes, lunar.
constexpr int kSizeIds[4] = {IdTitleSize, IdWeekdaySize, IdDaySize, IdLunarSize};
constexpr int kFillIds[3] = {IdTitleFill, IdWeekdayFill, IdDayFill};
const char* const kPartLabels[4] = {"月份字体", "星期字体", "日期字体", "农历字体"};
const char* const kRowLabels[5] = {"月份表格高度", "星期表格高度", "日期表格高度", "日期表格宽度", "表格线宽"};

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QPixmap swatch(const QColor& color, bool none)
{
    QPixmap pixmap(28, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    if (!none)
        p.setBrush(color);
    // The one-pixel outline of a 27 by 13 rectangle fills the 28 by 14 pixmap exactly. Without a
    // fill the inside stays transparent and a diagonal line crosses it.
    p.drawRect(0, 0, 27, 13);
    if (none)
        p.drawLine(0, 13, 27, 0);
    return pixmap;
}

// The bold and italic toggles: a letter drawn in its own face.
QIcon letterIcon(bool bold)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(bold);
    font.setItalic(!bold);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, bold ? QStringLiteral("B") : QStringLiteral("I"));
    return QIcon(pixmap);
}

// The order of the entries matters: the index of an entry is what goes to SelectListEntry, and
// showBlock selects entries by the numbers in the block.
QComboBox* listOf(std::initializer_list<const char*> entries)
{
    auto* box = new QComboBox;
    for (const char* e : entries)
        box->addItem(u(e));
    return box;
}

} // namespace

// The widgets are created here but hold no settings yet; Open has to run before the dialog is
// shown.
CCalendarSetupDlg::CCalendarSetupDlg(CalendarSetupHost* host, QWidget* parent) : QDialog(parent), m_setup(host)
{
    setWindowTitle(u("日历参数设定"));
    build();
}

template <class W> W* CCalendarSetupDlg::add(W* widget, int id)
{
    // The name is the only link between an id and its widget. Two widgets with the same id would
    // leave Control returning just one of them.
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

QWidget* CCalendarSetupDlg::Control(int id) const
{
    // The search covers nested children, so controls inside the group box are found too. An
    // unknown id gives null.
    return findChild<QWidget*>(QStringLiteral("ctl%1").arg(id));
}

void CCalendarSetupDlg::build()
{
    // The builders return layouts without a parent. Adding them here makes their widgets children
    // of the dialog, and only then can Control find them.
    auto* top = new QVBoxLayout(this);
    top->addLayout(buildFonts());
    top->addLayout(buildLists());
    top->addWidget(buildArrangement());
    top->addLayout(buildAffixes());
    top->addLayout(buildButtons());
}

// Fonts, sizes, bold and italic, colours and fills with transparency.
QLayout* CCalendarSetupDlg::buildFonts()
{
    auto* fonts = new QGridLayout;
    // The lunar row has no colour or fill button of its own, hence the 0. Its cells in columns 5
    // and 6 go to the Saturday and Sunday buttons.
    const int colorIds[4] = {IdTitleColor, IdWeekdayColor, IdDayColor, 0};
    const CalendarSetup::ColorButton colorButtons[3] = {CalendarSetup::TitleColor, CalendarSetup::WeekdayColor,
                                                        CalendarSetup::DayColor};
    for (int part = 0; part < 4; ++part) {
        const Part which = Part(part);
        fonts->addWidget(new QLabel(u(kPartLabels[part])), part, 0);
        auto* face = add(new QFontComboBox, IdTitleFont + part);
        face->setWritingSystem(QFontDatabase::Any);
        fonts->addWidget(face, part, 1);
        // This signal also fires when showBlock sets the font, so it needs the m_showing test.
        // Signals such as clicked, activated and textEdited come from the user only and do without
        // it.
        connect(face, &QFontComboBox::currentFontChanged, this, [this, which](const QFont& font) {
            if (!m_showing)
                m_setup.SetFace(which, platform::ToGbk(font.family()));
        });

        auto* size = add(new QComboBox, kSizeIds[part]);
        // The box must be editable before its line edit is connected below, since lineEdit() is
        // null otherwise.
        size->setEditable(true);
        for (int v : CalendarSetup::kSizeList)
            size->addItem(QString::number(v));
        fonts->addWidget(size, part, 2);
        connect(size, &QComboBox::activated, this, [this, which](int index) {
            // Pressing Enter on a typed size can append it to the box as a new entry, whose index
            // then lies past the end of kSizeList.
            if (index >= 0 && index < int(std::size(CalendarSetup::kSizeList)))
                m_setup.SetSize(which, CalendarSetup::kSizeList[index]);
        });
        connect(size->lineEdit(), &QLineEdit::textEdited, this,
                // Text being typed that is no size yet is not taken, as it should not be.
                [this, which](const QString& text) { (void)m_setup.SetTypedSize(which, text); });

        auto* bold = add(new QToolButton, IdBoldFirst + part);
        bold->setCheckable(true);
        bold->setIcon(letterIcon(true));
        bold->setToolTip(u("粗体字"));
        fonts->addWidget(bold, part, 3);
        // The button flips its own check mark while the setup flips its flag. The two agree
        // because showBlock first sets the mark from the block.
        connect(bold, &QToolButton::clicked, this, [this, which] { m_setup.ToggleBold(which); });
        auto* italic = add(new QToolButton, IdItalicFirst + part);
        italic->setCheckable(true);
        italic->setIcon(letterIcon(false));
        italic->setToolTip(u("斜体字"));
        fonts->addWidget(italic, part, 4);
        connect(italic, &QToolButton::clicked, this, [this, which] { m_setup.ToggleItalic(which); });

        if (part < 3) {
            auto* color = add(new CDlgButton(u("颜色")), colorIds[part]);
            fonts->addWidget(color, part, 5);
            const CalendarSetup::ColorButton button = colorButtons[part];
            // The id is copied out because colorIds is local to this function, while the click
            // handler runs long after it has returned.
            const int id = colorIds[part];
            connect(color, &QPushButton::clicked, this, [this, button, id] { chooseColor(button, id); });

            auto* fill = add(new CDlgButton(u("背景")), kFillIds[part]);
            fonts->addWidget(fill, part, 6);
            connect(fill, &QPushButton::clicked, this, [this, part] { chooseFill(part, kFillIds[part]); });
            fonts->addWidget(new QLabel(u("透明度")), part, 7);
            auto* transparency = add(new QSpinBox, IdTitleTransparency + part);
            transparency->setRange(0, 100);
            transparency->setAccelerated(true);
            fonts->addWidget(transparency, part, 8);
            connect(transparency, &QSpinBox::valueChanged, this, [this, part](int v) {
                if (!m_showing)
                    (void)m_setup.SetAreaTransparency(part, v); // the box's range is the setter's
            });
        }
    }
    auto* saturday = add(new CDlgButton(u("周六")), IdSaturdayColor);
    auto* sunday = add(new CDlgButton(u("周日")), IdSundayColor);
    fonts->addWidget(saturday, 3, 5);
    fonts->addWidget(sunday, 3, 6);
    connect(saturday, &QPushButton::clicked, this,
            [this] { chooseColor(CalendarSetup::SaturdayColor, IdSaturdayColor); });
    connect(sunday, &QPushButton::clicked, this, [this] { chooseColor(CalendarSetup::SundayColor, IdSundayColor); });
    return fonts;
}

// Names, alignments, sixth week, grid and row sizes.
QLayout* CCalendarSetupDlg::buildLists()
{
    auto* lists = new QGridLayout;
    // Each row of the table creates its own combo box, and the loop below places, names and
    // connects it.
    struct ListSpec {
        int id;
        const char* label;
        CalendarSetup::List list;
        QComboBox* box;
    };
    const ListSpec specs[] = {
        {IdTitleAlign, "对齐方式", CalendarSetup::TitleAlign, listOf({"左对齐", "左右居中", "右对齐"})},
        {IdMonthNames, "月份名称", CalendarSetup::MonthNames,
         listOf({"英文月份名", "英文/中文月份名", "中文月份名", "繁体中文名", "农历中文名", "无月份名"})},
        {IdWeekdayNames, "星期名称", CalendarSetup::WeekdayNames,
         listOf({"简写英文名", "简写中文名", "中文全名", "英文全名", "无星期名"})},
        {IdSixthWeek, "第六周处理", CalendarSetup::SixthWeek, listOf({"排在第五周上", "排在第一周上", "按六周排列"})},
        {IdGridStyle, "表格样式", CalendarSetup::GridStyle,
         listOf({"无线框模式", "全线框模式", "外线框模式", "其它样式1", "其它样式2"})},
        {IdDayAlign, "日期对齐", CalendarSetup::DayNumberAlign, listOf({"左对齐", "左右居中", "右对齐"})},
        {IdLunarAlign, "农历对齐", CalendarSetup::LunarAlign, listOf({"左对齐", "左右居中", "右对齐"})},
        {IdVerticalAlign, "上下对齐", CalendarSetup::VerticalAlign, listOf({"上对齐", "上下居中", "下对齐"})},
    };
    int row = 0;
    for (const ListSpec& s : specs) {
        // Four lists go below each other, then the next pair of columns starts: the sixth entry,
        // row 5, lands in grid row 1 with its label in column 2 and its box in column 3.
        lists->addWidget(new QLabel(u(s.label)), row % 4, (row / 4) * 2);
        lists->addWidget(add(s.box, s.id), row % 4, (row / 4) * 2 + 1);
        const CalendarSetup::List list = s.list;
        connect(s.box, &QComboBox::activated, this, [this, list](int index) { m_setup.SelectListEntry(list, index); });
        ++row;
    }
    for (int n = 0; n < 5; ++n) {
        lists->addWidget(new QLabel(u(kRowLabels[n])), n, 4);
        auto* spin = add(new QSpinBox, IdTitleRowHeight + n);
        // The loop index serves as the setup's Number, as the offset from IdTitleRowHeight and as
        // the index of the label, so the three orders must stay the same.
        const auto number = CalendarSetup::Number(n);
        // The range is set before the signal is connected: a minimum above 0 changes the value at
        // once, and that would otherwise reach the setup as an edit.
        spin->setRange(CalendarSetup::NumberMinimum(number), CalendarSetup::NumberMaximum(number));
        spin->setAccelerated(true);
        lists->addWidget(spin, n, 5);
        connect(spin, &QSpinBox::valueChanged, this, [this, number](int v) {
            if (!m_showing)
                (void)m_setup.SetNumber(number, v); // the box's range is the setter's
        });
    }
    auto* gridColor = add(new CDlgButton(u("格线颜色")), IdGridColor);
    lists->addWidget(gridColor, 5, 5);
    connect(gridColor, &QPushButton::clicked, this, [this] { chooseColor(CalendarSetup::GridColor, IdGridColor); });
    auto* lunarLine = add(new QCheckBox(u("农历换行")), IdLunarNewLine);
    lists->addWidget(lunarLine, 4, 0, 1, 2);
    // The handler flips the stored flag and then shows the block again, so the check mark follows
    // the stored value and not the click.
    connect(lunarLine, &QCheckBox::clicked, this, [this] {
        m_setup.ToggleLunarOnNewLine();
        showArrangement();
    });
    return lists;
}

QWidget* CCalendarSetupDlg::buildArrangement()
{
    auto* arrangement = new QGroupBox(u("日历排列方式"));
    auto* arrangementRow = new QHBoxLayout(arrangement);
    // Both radio buttons get the group box as parent through its layout, which makes Qt treat them
    // as mutually exclusive.
    auto* horizontal = add(new QRadioButton(u("横排日历")), IdHorizontal);
    auto* vertical = add(new QRadioButton(u("竖排日历")), IdVertical);
    auto* left = add(new QCheckBox(u("向左排列")), IdArrangeLeft);
    auto* letters = add(new QCheckBox(u("竖显月份字母")), IdVerticalLetters);
    for (QWidget* w : {static_cast<QWidget*>(horizontal), static_cast<QWidget*>(vertical), static_cast<QWidget*>(left),
                       static_cast<QWidget*>(letters)})
        arrangementRow->addWidget(w);
    // Changing the direction also decides whether the two check boxes can be used, so
    // showArrangement runs after the setting.
    connect(horizontal, &QRadioButton::clicked, this, [this] {
        m_setup.SetHorizontal(true);
        showArrangement();
    });
    connect(vertical, &QRadioButton::clicked, this, [this] {
        m_setup.SetHorizontal(false);
        showArrangement();
    });
    connect(left, &QCheckBox::clicked, this, [this] {
        m_setup.ToggleArrangeLeft();
        showArrangement();
    });
    connect(letters, &QCheckBox::clicked, this, [this] {
        m_setup.ToggleVerticalMonthLetters();
        showArrangement();
    });
    return arrangement;
}

QLayout* CCalendarSetupDlg::buildAffixes()
{
    auto* affixes = new QHBoxLayout;
    auto* prefix = add(new QLineEdit, IdPrefix);
    auto* suffix = add(new QLineEdit, IdSuffix);
    affixes->addWidget(new QLabel(u("月份名前缀")));
    affixes->addWidget(prefix);
    affixes->addWidget(new QLabel(u("月份名后缀")));
    affixes->addWidget(suffix);
    affixes->addWidget(new QLabel(u("（字符#表示空格）")));
    // Both texts are handed over together whichever box changed. Without the guard, filling the
    // prefix in showBlock would pass on the suffix box's old text before the block's suffix had
    // been shown.
    auto affixChanged = [this, prefix, suffix] {
        if (!m_showing)
            m_setup.SetAffixes(platform::ToGbk(prefix->text()), platform::ToGbk(suffix->text()));
    };
    connect(prefix, &QLineEdit::textChanged, this, affixChanged);
    connect(suffix, &QLineEdit::textChanged, this, affixChanged);
    return affixes;
}

QLayout* CCalendarSetupDlg::buildButtons()
{
    auto* buttons = new QHBoxLayout;
    auto* defaults = add(new CDlgButton(u("设置成缺省参数")), IdDefaults);
    auto* ok = add(new CDlgButton(u("确定")), IdOk);
    auto* cancel = add(new CDlgButton(u("取消")), IdCancel);
    // Enter then acts as the OK button.
    ok->setDefault(true);
    buttons->addWidget(defaults);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(defaults, &QPushButton::clicked, this, [this] { onDefaults(); });
    // Both slots are the dialog's own versions, which settle the setup before the window closes.
    connect(ok, &QPushButton::clicked, this, &CCalendarSetupDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCalendarSetupDlg::reject);
    return buttons;
}

void CCalendarSetupDlg::Open()
{
    m_setup.Open();
    showBlock();
}

int CCalendarSetupDlg::exec()
{
    // The widgets are refilled on every run, so a dialog used a second time does not show what was
    // left in it.
    Open();
    return QDialog::exec();
}

void CCalendarSetupDlg::showColorSample(int id, COLORREF color)
{
    // An id without a push button is ignored. The colour is drawn fully opaque, as a COLORREF
    // carries no alpha.
    if (auto* button = qobject_cast<QPushButton*>(Control(id)))
        button->setIcon(QIcon(swatch(CFontstyle::ColorFromRef(color, 255), false)));
}

void CCalendarSetupDlg::showFillSample(int id, const CFontstyle& style)
{
    auto* button = qobject_cast<QPushButton*>(Control(id));
    if (!button)
        return;
    const bool none = style.m_fillMode == CFontstyle::kNoFill;
    button->setIcon(QIcon(swatch(CFontstyle::ColorFromRef(style.m_fillColor, 255), none)));
    // The empty text removes the tooltip left from an earlier choice of no fill.
    button->setToolTip(none ? u("无填充颜色") : QString());
}

void CCalendarSetupDlg::showBlock()
{
    // Holds for the whole function. A return added before the end would leave it set, and font,
    // spin box and affix changes would then be ignored.
    m_showing = true;
    const tagCALENDARPARAM& p = CalendarSetup::Block();
    const std::string* faces[4] = {&p.titleFont, &p.weekdayFont, &p.dayFont, &p.lunarFont};
    const int sizes[4] = {p.titleSize, p.weekdaySize, p.daySize, p.lunarSize};
    for (int part = 0; part < 4; ++part) {
        // The casts are unchecked, so each id used here must belong to a control that the builders
        // made with exactly this type.
        static_cast<QFontComboBox*>(Control(IdTitleFont + part))
            ->setCurrentFont(QFont(platform::FromGbk(*faces[part])));
        static_cast<QComboBox*>(Control(kSizeIds[part]))->setEditText(QString::number(sizes[part]));
        static_cast<QToolButton*>(Control(IdBoldFirst + part))->setChecked(p.bold[size_t(part)] != 0);
        static_cast<QToolButton*>(Control(IdItalicFirst + part))->setChecked(p.italic[size_t(part)] != 0);
    }
    showColorSample(IdTitleColor, p.titleColor);
    showColorSample(IdWeekdayColor, p.weekdayColor);
    showColorSample(IdDayColor, p.dayColor);
    showColorSample(IdSaturdayColor, p.saturdayColor);
    showColorSample(IdSundayColor, p.sundayColor);
    showColorSample(IdGridColor, p.gridColor);
    for (int area = 0; area < 3; ++area) {
        // An area without a style leaves its sample and its transparency box as they were.
        if (const CFontstyle* style = p.areaStyle[size_t(area)].get()) {
            showFillSample(kFillIds[area], *style);
            static_cast<QSpinBox*>(Control(IdTitleTransparency + area))->setValue(style->m_transparency);
        }
    }
    // The title alignment is reduced to its three list entries, so a stored 4 selects entry 1, the
    // centred one. The other numbers are used as indexes unchanged.
    const std::pair<int, int> lists[] = {
        {IdMonthNames, p.monthNameStyle}, {IdWeekdayNames, p.weekdayNameStyle},  {IdSixthWeek, p.sixthWeekMode},
        {IdGridStyle, p.gridStyle},       {IdTitleAlign, p.titleAlign % 3},      {IdDayAlign, p.dayNumberAlign},
        {IdLunarAlign, p.lunarAlign},     {IdVerticalAlign, p.dayVerticalAlign},
    };
    for (const auto& [id, index] : lists)
        static_cast<QComboBox*>(Control(id))->setCurrentIndex(index);
    const int numbers[5] = {int(p.titleRowHeight), int(p.weekdayRowHeight), int(p.dayRowHeight), int(p.dayCellWidth),
                            p.gridWidth};
    // A spin box limits a value to its range when set. Because m_showing is still true, a limited
    // value stays in the box and is not handed to the setup.
    for (int n = 0; n < 5; ++n)
        static_cast<QSpinBox*>(Control(IdTitleRowHeight + n))->setValue(numbers[n]);
    static_cast<QLineEdit*>(Control(IdPrefix))->setText(platform::FromGbk(p.monthPrefix));
    static_cast<QLineEdit*>(Control(IdSuffix))->setText(platform::FromGbk(p.monthSuffix));
    showArrangement();
    m_showing = false;
}

// Refreshes only the direction controls and the lunar line box. Setting a check mark does not emit
// clicked, so the click handlers can call this without starting themselves again.
void CCalendarSetupDlg::showArrangement()
{
    const tagCALENDARPARAM& p = CalendarSetup::Block();
    const bool vertical = p.horizontal == 0;
    static_cast<QCheckBox*>(Control(IdLunarNewLine))->setChecked(p.lunarOnNewLine != 0);
    static_cast<QRadioButton*>(Control(IdHorizontal))->setChecked(!vertical);
    static_cast<QRadioButton*>(Control(IdVertical))->setChecked(vertical);
    auto* left = static_cast<QCheckBox*>(Control(IdArrangeLeft));
    auto* letters = static_cast<QCheckBox*>(Control(IdVerticalLetters));
    left->setChecked(p.arrangeLeft != 0);
    letters->setChecked(p.verticalMonthLetters != 0);
    // These two options can be changed only in the vertical arrangement; in the horizontal one
    // they keep their marks but are greyed out.
    left->setEnabled(vertical);
    letters->setEnabled(vertical);
}

void CCalendarSetupDlg::chooseColor(CalendarSetup::ColorButton button, int id)
{
    const tagCALENDARPARAM& p = CalendarSetup::Block();
    // Indexed by the ColorButton value, so the order here must be that of the enumerators.
    const COLORREF current[] = {p.titleColor, p.weekdayColor, p.dayColor, p.saturdayColor, p.sundayColor, p.gridColor};
    auto* control = qobject_cast<QPushButton*>(Control(id));
    // Without an installed chooser the popup is used. It reports later through the callback, so
    // the function returns before a colour has been picked.
    if (!m_chooseColor) {
        openColorPopup(int(button), control, false, [this, button, id](const CFontstyle& chosen) {
            m_setup.SetColor(button, chosen.m_fillColor);
            showColorSample(id, chosen.m_fillColor);
        });
        return;
    }
    const std::optional<QColor> chosen =
        m_chooseColor(CFontstyle::ColorFromRef(current[button], 255), control ? control->text() : QString());
    // No value means the choice was cancelled, and the setting and its sample stay as they are.
    if (!chosen)
        return;
    const COLORREF color = MakeColorRef(uint8_t(chosen->red()), uint8_t(chosen->green()), uint8_t(chosen->blue()));
    m_setup.SetColor(button, color);
    showColorSample(id, color);
}

void CCalendarSetupDlg::chooseFill(int area, int id)
{
    const tagCALENDARPARAM& p = CalendarSetup::Block();
    // Works on a copy, so the area's own style changes only through SetAreaStyle, and the parts
    // not chosen here carry over from the current one.
    CFontstyle style;
    if (const CFontstyle* current = p.areaStyle[size_t(area)].get())
        style.CopyFrom(*current);
    if (!m_chooseFill) {
        // The popup's closing handler reads the pick from the environment's current style. Loading
        // the area's style into it first lets whatever the popup leaves alone come back unchanged.
        if (Env().m_pCurrentStyle)
            Env().m_pCurrentStyle->CopyFrom(style);
        // The fill popups use slots 6 to 8, after the colour buttons, whose own values serve as
        // their slots.
        openColorPopup(6 + area, Control(id), true, [this, area, id](const CFontstyle& chosen) {
            m_setup.SetAreaStyle(area, chosen);
            showFillSample(id, chosen);
        });
        return;
    }
    const std::optional<QColor> chosen = m_chooseFill(style, Control(id));
    if (!chosen)
        return;
    // An invalid colour stands for no fill, unlike the missing value above, which means cancelled.
    // The old fill colour then stays in the style.
    if (chosen->isValid()) {
        style.m_fillMode = CFontstyle::kSolidFill;
        style.m_fillColor = MakeColorRef(uint8_t(chosen->red()), uint8_t(chosen->green()), uint8_t(chosen->blue()));
    } else {
        style.m_fillMode = CFontstyle::kNoFill;
    }
    m_setup.SetAreaStyle(area, style);
    showFillSample(id, style);
}

CColorMenu* CCalendarSetupDlg::ColorPopup(int slot) const
{
    // Null for a slot out of range, for one not opened yet and for a popup that has been closed or
    // destroyed.
    return slot >= 0 && slot < int(m_popups.size()) ? m_popups[std::size_t(slot)].data() : nullptr;
}

void CCalendarSetupDlg::openColorPopup(int slot, QWidget* button, bool fill,
                                       std::function<void(const CFontstyle&)> take)
{
    QPointer<CColorMenu>& popup = m_popups[std::size_t(slot)];
    // A second click while the popup is still open only places it again and keeps the callback
    // from the first click, which belongs to the same button.
    if (!popup) {
        popup = new CColorMenu(this);
        SetupColorMenu({fill ? 1 : 0, 1, 1, 1, fill ? 1 : 0, 0}, popup,
                       {u("无填充颜色"), u("其它颜色..."), u("填充效果..."), u("背景")},
                       fill ? MakeColorRef(255, 255, 255) : MakeColorRef(0, 0, 0), ColorMenuModel::TargetFill);
        // The callback is moved into the connection and lives as long as that does. The slot is
        // captured as a number, so the handler looks up the entry anew.
        connect(popup, &CColorMenu::closed, this, [this, slot, take = std::move(take)](int, int outcome) {
            // Forgets the popup without deleting it, so the next click on the button creates a new
            // one. This happens for every outcome, before the test below can return.
            m_popups[std::size_t(slot)] = nullptr;
            CEnvParam& env = Env();
            if (outcome == ColorMenuModel::Nothing || !env.m_pCurrentStyle)
                return;
            take(*env.m_pCurrentStyle);
            // The dialog took the pick; it is no change of the format controls.
            env.m_styleChanged = 0;
            env.m_changeFlags.fill(0);
        });
    }
    const QWidget* anchor = button ? button : this;
    // The popup opens at the lower left corner of the button, or of the dialog when there is no
    // button.
    popup->ShowAt(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void CCalendarSetupDlg::onDefaults()
{
    const int answer = platform::ShowMessage(u("是否要放弃所作的日历参数修改并重置成缺省参数值?"),
                                             platform::MB_YESNO | platform::MB_ICONQUESTION, u("提示"));
    // Any other answer leaves the dialog open with the edits made so far.
    if (answer != platform::IDYES)
        return;
    m_setup.ResetToDefaults();
    // Calls the base class directly: the dialog closes as accepted, but m_setup.Ok() is not run
    // after the reset.
    QDialog::accept();
}

void CCalendarSetupDlg::accept()
{
    // The setup is finished first, so code that reacts to the accepted signal runs after Ok().
    m_setup.Ok();
    QDialog::accept();
}

void CCalendarSetupDlg::reject()
{
    // Escape and the window's close button also end up here, because QDialog routes both through
    // the virtual reject, so they cancel the edits like the button does.
    m_setup.Cancel();
    QDialog::reject();
}
