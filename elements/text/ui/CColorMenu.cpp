/*
 * Turns the entries of a ColorMenuModel into buttons and carries one pick through to the current
 * style. SetupColorMenu must fill the model before the first ShowAt, because the buttons are built
 * then and not again. A click goes to onEntry, which lets the model choose and apply, reports to
 * the owner and the main view, and then retires the menu.
 */
#include "elements/text/ui/CColorMenu.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/MainViewServices.h"
#include "elements/text/ui/CColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPointer>

namespace {

std::optional<COLORREF> askWithDialog(QWidget* parent)
{
    const QColor colour = QColorDialog::getColor(Qt::black, parent);
    // Cancelling the dialog gives an invalid colour, reported as no colour.
    if (!colour.isValid())
        return std::nullopt;
    return MakeColorRef(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
}

// One dialog function shared by all menus, created at first use so that it does not depend on
// static initialisation order.
CColorMenu::ColourDialog& colourDialog()
{
    static CColorMenu::ColourDialog dialog = askWithDialog;
    return dialog;
}

} // namespace

CColorMenu::CColorMenu(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedWidth(ColorMenuModel::kWidth);
}

CColorMenu::ColourDialog CColorMenu::SetColourDialog(ColourDialog dialog)
{
    ColourDialog old = std::move(colourDialog());
    // An empty function brings back the built-in dialog, so the stored one can always be called.
    colourDialog() = dialog ? std::move(dialog) : ColourDialog(askWithDialog);
    return old;
}

void CColorMenu::ShowAt(QPoint globalTopLeft, int height)
{
    if (!m_built)
        build();
    const int h = height > 0 ? height : m_model.Height(Env());
    setFixedSize(ColorMenuModel::kWidth, h);
    move(globalTopLeft);
    show();
    raise();
    activateWindow();
}

void CColorMenu::build()
{
    m_built = true;
    for (const ColorMenuModel::Entry& e : m_model.Entries(Env())) {
        auto* b = new CColorButton(this);
        b->setGeometry(e.rect);
        b->setText(e.text);
        switch (e.kind) {
        case ColorMenuModel::Entry::Swatch:
            b->m_swatch = 1;
            b->m_swatchColor = e.colour;
            break;
        case ColorMenuModel::Entry::ColourAndText:
            b->m_colorAndText = 1;
            b->m_squareColor = e.colour;
            break;
        case ColorMenuModel::Entry::Text:
            break;
        }
        b->m_toggle = e.toggle ? 1 : 0;
        b->m_toggled = e.toggled ? 1 : 0;
        const int id = e.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { onEntry(id); });
        m_buttons.insert(id, b);
    }
}

void CColorMenu::onEntry(int id)
{
    // Never reset, so one menu serves one pick: further clicks while a modal dialog is open or
    // before the delayed deletion are ignored.
    if (m_picking)
        return;
    m_picking = true;
    CEnvParam& env = Env();
    // The colour and fill effects dialogs are modal: the popup steps aside
    // so that it does not take their clicks.
    if (id == ColorMenuModel::IdMoreColors || id == ColorMenuModel::IdFillEffects)
        hide();
    // Choose may run a modal dialog with its own event loop, in which the owner and this menu can
    // be destroyed. The guard is tested before any member is touched again, and the lambda
    // captures the owner rather than this.
    QPointer<CColorMenu> self(this);
    QWidget* owner = parentWidget();
    const ColorMenuModel::Pick pick = m_model.Choose(id, env, [owner] { return colourDialog()(owner); });
    if (!self)
        return;
    m_model.Apply(pick, env);
    // Repainted after Apply, so the owner draws the new style.
    if (pick.outcome != ColorMenuModel::Nothing && m_model.RedrawsOwner() && owner)
        owner->repaint();
    const int target = m_model.target;
    emit closed(target, pick.outcome);
    if (MainViewServices* view = env.m_pMainViewServices)
        view->ColorMenuClosed(target, pick.colour);
    hide();
    // Deletion waits for the event loop, because this code still runs inside the clicked signal of
    // a child button. It happens after a cancelled dialog too.
    deleteLater();
}

void CColorMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(246, 246, 246));
    p.setPen(QPen(QColor(106, 140, 203), 1));
    // Ends at x 184, short of the right border of the 187-wide menu.
    for (int y : m_model.Separators(Env()))
        p.drawLine(1, y, 184, y);
    p.setPen(QColor(106, 140, 203));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SetupColorMenu(const std::array<int, 6>& showFlags, CColorMenu* menu, const std::array<QString, 4>& texts,
                    COLORREF automaticColor, int target)
{
    if (!menu)
        return;
    ColorMenuModel& m = menu->Model();
    m.show = showFlags;
    m.texts = texts;
    m.automaticColor = automaticColor;
    m.target = target;
}
