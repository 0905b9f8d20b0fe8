/*
 * Runs the two colour buttons of a fill page. open shows a button's menu, and closed fetches the
 * picked colour from the environment's current style, marked by m_styleChanged, into the working
 * style. Refresh then redraws both samples, and changed tells the page.
 */
#include "elements/text/ui/FillPageColours.h"

#include "document/CEnvParam.h"
#include "elements/text/ComboSample.h"

void ShowComboSample(CComboButton* button, int kind, const QString& label, const CFontstyle& style)
{
    button->m_sampleKind = kind;
    button->m_sampleStyle.CopyFrom(style);
    button->m_label = label;
    button->update();
}

namespace {

// Returns a reference so that the same kind selects the field to read in one style and to write in
// another. Kinds without a case mean m_fillColor.
COLORREF& colourOf(CFontstyle& style, int sampleKind)
{
    switch (sampleKind) {
    case ComboSample::SecondFillColor:
        return style.m_fillColor2;
    case ComboSample::HatchForeground:
        return style.m_hatchColor;
    case ComboSample::HatchBackground:
        return style.m_hatchBackColor;
    default:
        return style.m_fillColor;
    }
}

} // namespace

FillPageColours::FillPageColours(QWidget* page, CFontstyle& working, int fillMode, const std::array<Spec, 2>& specs)
    : QObject(page), m_page(page), m_working(working), m_fillMode(fillMode), m_specs(specs)
{
    for (int i = 0; i < 2; ++i) {
        auto* b = new CComboButton(page);
        b->setGeometry(specs[std::size_t(i)].place);
        connect(b, &QAbstractButton::clicked, this, [this, i] { open(i); });
        m_buttons[std::size_t(i)] = b;
    }
    Refresh();
}

void FillPageColours::Refresh()
{
    for (int i = 0; i < 2; ++i)
        ShowComboSample(m_buttons[std::size_t(i)], m_specs[std::size_t(i)].sampleKind, QString(), m_working);
}

void FillPageColours::HideMenus()
{
    for (const QPointer<CColorMenu>& menu : m_menus) {
        // A menu that has been destroyed reads as null through its QPointer.
        if (menu)
            menu->hide();
    }
}

void FillPageColours::open(int i)
{
    const Spec& spec = m_specs[std::size_t(i)];
    QPointer<CColorMenu>& menu = m_menus[std::size_t(i)];
    if (!menu) {
        menu = new CColorMenu(m_page);
        SetupColorMenu({0, 0, 0, 1, 0, 0}, menu, {QString(), QStringLiteral("其它颜色..."), QString(), QString()},
                       Env().m_standardColors[std::size_t(spec.automaticIndex)], spec.target);
        connect(menu, &CColorMenu::closed, this, [this, i] { closed(i); });
    }
    menu->ShowAt(m_page->mapToGlobal(spec.menuAt));
}

void FillPageColours::closed(int i)
{
    // Forgetting both menus makes the next open build and set up a new one.
    m_menus = {};
    CEnvParam& env = Env();
    // Only the page of the working fill takes colours.
    if (m_working.m_fillMode != m_fillMode || !env.m_styleChanged || !env.m_pCurrentStyle)
        return;
    // Cleared so that one pick is taken only once.
    env.m_styleChanged = 0;
    const int kind = m_specs[std::size_t(i)].sampleKind;
    // Only the one colour is copied: for HatchBackground that is m_hatchBackColor, and the rest of
    // the working style stays.
    colourOf(m_working, kind) = colourOf(*env.m_pCurrentStyle, kind);
    Refresh();
    emit changed();
}
