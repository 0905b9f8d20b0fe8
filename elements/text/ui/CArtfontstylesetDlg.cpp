/*
 * Keeps the element format controls and the session in step, with the session holding the working
 * style and the controls merely showing it. exec calls open, which opens the session for the kind
 * set beforehand, makes a new line type menu and calls refresh to copy the session into the
 * controls. Typing in a number field goes to the session as text, and a drop button opens a popup
 * whose closing leads through onPopupDone back to refresh. accept and reject finish the session
 * before the dialog itself closes.
 */
#include "elements/text/ui/CArtfontstylesetDlg.h"

#include "platform/ui/CDlgButton.h"
#include "platform/ui/CTStatic.h"

#include "document/CEnvParam.h"
#include "elements/text/ComboSample.h"
#include "elements/text/ui/CColorMenu.h"
#include "elements/text/ui/CComboButton.h"
#include "elements/text/ui/CLinetypeMenu.h"
#include "elements/text/ui/FillPageColours.h"
#include "platform/Messages.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace {

using S = ElementFormatSession;

// The dialog's labels on its face; a group's name in blue.
CTStatic* label(QWidget* parent, const QString& text, QRect place, bool group = false)
{
    CTStatic* l = MakeDialogLabel(parent, text);
    l->setGeometry(place);
    if (group)
        l->m_textColor = QColor(0, 0, 255);
    return l;
}

// The line width's arrows stop at 1 (a line of width 0 is typed, not stepped to).
class LineWidthSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Removes the down arrow at 1 and below; the range set on the spin box still decides what may
    // be typed.
    StepEnabled stepEnabled() const override
    {
        StepEnabled steps = QSpinBox::stepEnabled();
        if (value() <= 1)
            steps &= ~StepDownEnabled;
        return steps;
    }
    void stepBy(int steps) override
    {
        // A step that would land below 1 is dropped when the value is already 1 or more: at 5, a
        // page of -10 leaves 5. From 0 with a single step of 1, the step becomes (1 - 0) / 1 = 1
        // and the value goes up to 1.
        if (value() + steps * singleStep() < 1)
            steps = value() >= 1 ? 0 : (1 - value()) / singleStep();
        QSpinBox::stepBy(steps);
    }
};

} // namespace

CArtfontstylesetDlg::CArtfontstylesetDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CArtfontstylesetDlg"));
    setFixedSize(330, 336);
    label(this, QStringLiteral("填充"), QRect(12, 5, 34, 16), true);
    // Kept in a member because open rewrites this group's name for the element kind.
    m_lineGroup = label(this, QStringLiteral("线条"), QRect(12, 74, 34, 16), true);
    label(this, QStringLiteral("阴影"), QRect(12, 194, 34, 16), true);

    // Each drop button under its label, which names it (Alt + the letter).
    const auto button = [this](const QString& text, QRect place, auto onClick) {
        auto* b = new CComboButton(this);
        b->setGeometry(place);
        connect(b, &QAbstractButton::clicked, this, onClick);
        // The buddy link makes the letter after & in the label move the focus to the button, since
        // the button has no text of its own.
        label(this, text, QRect(20, place.top() + 3, 70, 16))->setBuddy(b);
        return b;
    };
    m_fill = button(QStringLiteral("颜色(&C)"), QRect(95, 30, 120, 22), [this] { openColourMenu(S::kFillMenu); });
    m_lineColour =
        button(QStringLiteral("颜色(&O)"), QRect(95, 100, 120, 22), [this] { openColourMenu(S::kLineMenu); });
    m_lineType = button(QStringLiteral("线型(&L)"), QRect(95, 150, 120, 22), [this] { openLineTypeMenu(); });
    m_shadow = button(QStringLiteral("颜色(&S)"), QRect(95, 220, 120, 22), [this] { openColourMenu(S::kShadowMenu); });

    const struct {
        S::Field field;
        const char* text;
        QRect place;
    } fields[] = {
        {S::kTransparency, "透明度(&P)", QRect(95, 56, 64, 22)}, {S::kLineWidth, "粗细(&W)", QRect(95, 176, 64, 22)},
        {S::kOffsetX, "横偏移(&H)", QRect(95, 246, 64, 22)},     {S::kOffsetY, "纵偏移(&V)", QRect(95, 272, 64, 22)},
        {S::kSoftness, "模糊度(&D)", QRect(95, 298, 64, 22)},
    };
    for (const auto& f : fields) {
        // Line width gets the box that stops stepping at 1; the other four fields step through
        // their whole range.
        auto* spin = f.field == S::kLineWidth ? new LineWidthSpin(this) : new QSpinBox(this);
        label(this, QString::fromUtf8(f.text), QRect(20, f.place.top() + 3, 72, 16))->setBuddy(spin);
        spin->setGeometry(f.place);
        const S::Range r = S::RangeOf(f.field);
        spin->setRange(r.low, r.high);
        spin->setAccelerated(true);
        const S::Field field = f.field;
        // Connected after setRange, so a value moved into range during setup is not taken for an
        // edit. Later, m_filling holds back the changes refresh makes, and the focus test lets
        // through just the field the user is in. The raw text is passed on, so the session also
        // sees half-typed input.
        connect(spin, &QSpinBox::textChanged, this, [this, spin, field](const QString& text) {
            if (!m_filling && spin->hasFocus())
                m_session.EditField(field, text);
        });
        m_fields[field] = spin;
    }
    m_ok = new CDlgButton(QStringLiteral("确定"), this);
    m_ok->setGeometry(240, 30, 75, 24);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_cancel = new CDlgButton(QStringLiteral("取消"), this);
    m_cancel->setGeometry(240, 62, 75, 24);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CArtfontstylesetDlg::~CArtfontstylesetDlg() = default;

CColorMenu* CArtfontstylesetDlg::OpenColourMenu(int popup) const
{
    // The line type popup's id lies inside the tested range but has no colour menu, so it is ruled
    // out by name. Shadow therefore takes slot 2, while the fill and line ids map to popup - 1.
    // The result is also null when the menu of that slot has deleted itself or was never opened.
    return popup >= S::kFillMenu && popup <= S::kShadowMenu && popup != S::kLineTypeMenu
               ? m_menus[popup == S::kShadowMenu ? 2 : popup - 1].data()
               : nullptr;
}

// open here is this class's own preparation and does not show the window; QDialog::exec shows it
// and runs the loop. The session must be opened first, or the controls would appear with old
// values.
int CArtfontstylesetDlg::exec()
{
    open();
    return QDialog::exec();
}

void CArtfontstylesetDlg::open()
{
    // Comes before the rest, because the samples and numbers that refresh shows are read from the
    // opened session.
    m_session.Open();
    setWindowTitle(S::Caption(m_session.m_kind));
    m_lineGroup->SetText(S::LineGroupLabel(m_session.m_kind), m_lineGroup->m_format);
    // Removes a menu left from an earlier run; the QPointer is null if accept or reject has
    // already deleted it, and deleting null does nothing.
    delete m_lineTypeMenu;
    m_lineTypeMenu = new CLinetypeMenu(this);
    connect(m_lineTypeMenu, &CLinetypeMenu::chosen, this, &CArtfontstylesetDlg::onPopupDone);
    refresh();
}

void CArtfontstylesetDlg::refresh()
{
    const CFontstyle& w = m_session.m_working;
    const ElementFormatSession::Enables e = m_session.ComputeEnables();
    const bool photo = m_session.m_kind == S::kPhoto;
    // For a photo the fill button gets a blank style with neither fill nor line, and the line
    // colour button shows the working style's fill, drawn with the Fill sample kind instead of
    // LineColor.
    if (photo) {
        CFontstyle none;
        none.m_fillMode = CFontstyle::kNoFill;
        none.m_lineDash = CFontstyle::kNoLine;
        ShowComboSample(m_fill, ComboSample::Fill, QStringLiteral("无填充颜色"), none);
        ShowComboSample(m_lineColour, ComboSample::Fill, QStringLiteral("无线条颜色"), w);
    } else {
        ShowComboSample(m_fill, ComboSample::Fill, QStringLiteral("无填充颜色"), w);
        ShowComboSample(m_lineColour, ComboSample::LineColor, QStringLiteral("无线条颜色"), w);
    }
    if (e.photoLineTypeShowsNoLine) {
        CFontstyle noLine;
        noLine.m_lineDash = CFontstyle::kNoLine;
        ShowComboSample(m_lineType, ComboSample::LineDash, QString(), noLine);
    } else {
        ShowComboSample(m_lineType, ComboSample::LineDash, QString(), w);
    }
    ShowComboSample(m_shadow, ComboSample::Shadow, QStringLiteral("无阴影"), w);
    m_fill->setEnabled(e.fillButton);
    m_fields[S::kTransparency]->setEnabled(e.transparency);
    m_lineType->setEnabled(e.lineType);
    m_fields[S::kLineWidth]->setEnabled(e.lineWidth);
    m_fields[S::kOffsetX]->setEnabled(e.offsets);
    m_fields[S::kOffsetY]->setEnabled(e.offsets);
    m_fields[S::kSoftness]->setEnabled(e.softness);
    // setValue emits textChanged, which would otherwise be able to come back to the session as a
    // user edit.
    m_filling = true;
    for (S::Field f : S::kFields) {
        // The field with the focus keeps its text, so a number being typed is not overwritten.
        if (!m_fields[f]->hasFocus())
            m_fields[f]->setValue(m_session.Value(f));
    }
    m_filling = false;
    update();
}

void CArtfontstylesetDlg::openColourMenu(int popup)
{
    QPointer<CColorMenu>& menu = m_menus[popup == S::kShadowMenu ? 2 : popup - 1];
    const ElementFormatSession::MenuSpec spec = m_session.ColourMenu(popup);
    // A menu that was picked from deletes itself and leaves the QPointer null, so a new one is
    // made with the current texts and flags. One that was just hidden by a click outside is shown
    // again with the entries it already has. SetupColorMenu must run before ShowAt, which builds
    // the entries from the model once.
    if (!menu) {
        menu = new CColorMenu(this);
        SetupColorMenu(spec.show, menu, spec.texts, spec.automatic, spec.target);
        connect(menu, &CColorMenu::closed, this, [this] { onPopupDone(); });
    }
    // Recorded before the popup appears, so the session knows which one is open by the time
    // onPopupDone runs.
    m_session.m_activePopup = popup;
    menu->ShowAt(mapToGlobal(spec.at));
}

void CArtfontstylesetDlg::openLineTypeMenu()
{
    m_session.m_activePopup = S::kLineTypeMenu;
    if (m_lineTypeMenu)
        m_lineTypeMenu->ShowAt(mapToGlobal(QPoint(95, 172)));
}

// Shared end of the colour and line type popups; the controls are reloaded when the session
// reports that something is to be shown anew.
void CArtfontstylesetDlg::onPopupDone()
{
    if (m_session.Reactivate())
        refresh();
}

void CArtfontstylesetDlg::ForgetColourMenus()
{
    // Drops the pointers without deleting the menus, so the next openColourMenu creates a new one.
    for (QPointer<CColorMenu>& menu : m_menus)
        menu = nullptr;
}

void CArtfontstylesetDlg::accept()
{
    // A returned field is one whose number is not acceptable: the range is shown, the focus goes
    // to that field and the dialog stays open with the session still running.
    if (const std::optional<S::Field> bad = m_session.Ok()) {
        const S::Range r = S::RangeOf(*bad);
        platform::ShowMessage(QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(r.low).arg(r.high),
                              platform::MB_OK | platform::MB_ICONWARNING);
        m_fields[*bad]->setFocus();
        return;
    }
    QDialog::accept();
    delete m_lineTypeMenu;
}

void CArtfontstylesetDlg::reject()
{
    // Escape and the window's close button also end up here through QDialog, so they undo the live
    // changes just as the Cancel button does.
    m_session.Cancel();
    QDialog::reject();
    delete m_lineTypeMenu;
}

void CArtfontstylesetDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 250));
    p.setPen(QColor(128, 128, 128));
    // Each rule runs at half the height of its group label and starts just right of it: a label at
    // y 5 with height 16 gives 5 + 8 = 13, and x 12 + 34 = 46 puts the start at 47.
    for (int y : {13, 82, 202})
        p.drawLine(47, y, width() - 15, y);
}
