/*
 * Builds the ribbon from its definition in two stages. The constructor makes the top row, the tabs
 * and one empty page per category, and notes in m_ownerOf where each control id first occurs.
 * Showing a tab, or asking for a control by id, then fills the page through buildCategory, which
 * works down from panels to elements to buttons. Buttons act through the shared command actions,
 * while galleries and combos pass a chosen index to Trigger. Indexes are zero-based inside the
 * class, and category numbers in its public methods and signals start at 1.
 */
#include "app/ui/RibbonBar.h"

#include "app/ui/CWizFontNamesComboBox.h"
#include "app/CommandActions.h"
#include "app/ui/RibbonGallery.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Return in an editable box runs its command once: with the item its text
// names (which becomes current), else with the text alone (-1). The box's
// own handling of Return (completer, end of editing) is left out: it would
// activate the item a second time, or not at all when the text is the
// current item's.
class ReturnHandler : public QObject {
public:
    // The combo owns the handler as its child, so the reference to it stays valid. The combo must
    // already be editable, because lineEdit() is null otherwise.
    ReturnHandler(QComboBox& combo, std::function<void(int)> run)
        : QObject(&combo), m_combo(combo), m_run(std::move(run))
    {
        combo.lineEdit()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        const QString text = m_combo.lineEdit()->text();
        // The match is on the whole text but ignores case, so "arial" finds an item "Arial". Empty
        // text skips the search and gives -1.
        const int index = text.isEmpty() ? -1 : m_combo.findText(text, Qt::MatchFixedString);
        if (index >= 0) {
            // A programmatic change of index does not emit activated, so the command still runs
            // just once, through m_run below.
            m_combo.setCurrentIndex(index);
            m_combo.lineEdit()->setText(m_combo.itemText(index));
        }
        m_run(index);
        return true;
    }

private:
    QComboBox& m_combo;
    std::function<void(int)> m_run;
};

[[nodiscard]] bool isLarge(RibbonKind kind)
{
    return kind == RibbonKind::LargeButton || kind == RibbonKind::LargeGallery;
}

void styleButton(QToolButton& button, bool large)
{
    button.setAutoRaise(true);
    button.setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    button.setIconSize(large ? QSize(32, 32) : QSize(16, 16));
}

} // namespace

// The categories are copied because their panels are read again when each page is first built. The
// actions are only referenced and must outlive the bar.
RibbonBar::RibbonBar(const RibbonDefinition& d, CommandActions& actions, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_categories(d.categories)
{
    setObjectName(QStringLiteral("RibbonBar"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    auto* appButton = new QToolButton(this);
    appButton->setObjectName(QStringLiteral("ApplicationButton"));
    appButton->setText(d.applicationMenuName);
    appButton->setPopupMode(QToolButton::InstantPopup);
    m_appMenu = new QMenu(appButton);
    for (const RibbonElement& e : d.applicationMenu)
        m_appMenu->addAction(m_actions.Action(e.id));
    m_appMenu->addSeparator();
    m_recentMenu = m_appMenu->addMenu(d.recentListLabel);
    m_recentMenu->setMinimumWidth(300);
    m_appMenu->addSeparator();
    m_appMenu->addAction(m_actions.Action(d.exitButton));
    appButton->setMenu(m_appMenu);
    top->addWidget(appButton);
    for (int id : d.quickAccess) {
        // At this point m_ownerOf is still empty and m_building is -1, so makeButton registers
        // these buttons as the ones Button() returns for their ids.
        auto* quick = makeButton(id, false);
        quick->setToolButtonStyle(Qt::ToolButtonIconOnly);
        top->addWidget(quick);
    }

    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    for (const RibbonCategory& c : m_categories)
        m_tabs->addTab(c.name);
    top->addSpacing(8);
    top->addWidget(m_tabs);
    top->addStretch(1);
    for (const RibbonElement& e : d.tabButtons) {
        if (e.kind == RibbonKind::MenuOnly) {
            auto* button = new QToolButton(this);
            button->setText(e.caption);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setAutoRaise(true);
            button->setMenu(buildMenu(e.children, button));
            top->addWidget(button);
        } else {
            auto* button = makeButton(e.id, false);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            top->addWidget(button);
        }
    }
    outer->addLayout(top);

    m_pages = new QStackedWidget(this);
    // The pages are added empty but in category order, so that a tab index, a page index and an
    // index into m_built mean the same category.
    for (std::size_t c = 0; c < m_categories.size(); ++c) {
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        row->setSpacing(2);
        m_pages->addWidget(page);
    }
    m_built.assign(m_categories.size(), false);
    // Claims ids for a category in order of appearance: the first claim stays, id 0 is passed
    // over, and a group is searched for its children without being claimed itself. The entries of
    // a button's menu are not claimed.
    const std::function<void(const std::vector<RibbonElement>&, int)> own = [&](const std::vector<RibbonElement>& elements,
                                                                               int category) {
        for (const RibbonElement& e : elements) {
            if (e.kind == RibbonKind::Group)
                own(e.children, category);
            else if (e.id != 0 && !m_ownerOf.contains(e.id))
                m_ownerOf.insert(e.id, category);
        }
    };
    // The top row claims its ids before the panels do. Their owner is -1, which buildCategory
    // rejects, so asking for such a button builds no page.
    for (int id : d.quickAccess)
        m_ownerOf.insert(id, -1);
    own(d.tabButtons, -1);
    for (std::size_t c = 0; c < m_categories.size(); ++c) {
        for (const RibbonPanel& panel : m_categories[c].panels)
            own(panel.elements, int(c));
    }
    outer->addWidget(m_pages);
    // The first tab became current when it was added, before this connection existed, so the
    // constructor itself builds no category. The page is filled before it is shown.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        buildCategory(index);
        m_pages->setCurrentIndex(index);
        emit ActiveCategoryChanged(index + 1);
    });
}

// Already true while the category is being built, because the flag is set before the panels are
// made.
bool RibbonBar::IsCategoryBuilt(int category) const
{
    return category >= 1 && category <= int(m_built.size()) && m_built[std::size_t(category - 1)];
}

// Fills one page, once; an index out of range or a page already built is ignored. The order is
// panels, then element set-up, then the signal, so listeners find galleries and combos already
// filled.
void RibbonBar::buildCategory(int index)
{
    if (index < 0 || index >= int(m_built.size()) || m_built[std::size_t(index)])
        return;
    // Set first, so that a set-up function calling Gallery() or Combo() for this same category
    // gets the existing control instead of starting a second build.
    m_built[std::size_t(index)] = true;
    const int outerBuilding = m_building;
    // The state of any build in progress is put aside, so a nested build collects only its own ids
    // and the outer one continues with its own index and list.
    std::vector<int> outerIds;
    outerIds.swap(m_setUpIds);
    m_building = index;
    QWidget* page = m_pages->widget(index);
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    for (const RibbonPanel& panel : m_categories[std::size_t(index)].panels)
        row->addWidget(buildPanel(panel));
    row->addStretch(1);
    m_building = outerBuilding;
    // The ids move to a local list and the outer state is restored before set-up runs. A set-up
    // that asks for a control of another category may start a further build without changing the
    // list being walked here.
    std::vector<int> built;
    built.swap(m_setUpIds);
    m_setUpIds.swap(outerIds);
    if (m_setupElement) {
        for (int id : built)
            m_setupElement(id);
    }
    emit CategoryBuilt(index + 1);
}

// An id without an owner builds nothing, and the lookup that follows in the caller then yields
// null unless the control was registered otherwise.
void RibbonBar::buildCategoryOf(int id)
{
    if (const auto it = m_ownerOf.constFind(id); it != m_ownerOf.constEnd())
        buildCategory(it.value());
}

RibbonGallery* RibbonBar::Gallery(int id)
{
    buildCategoryOf(id);
    return m_galleries.value(id);
}

QComboBox* RibbonBar::Combo(int id)
{
    buildCategoryOf(id);
    return m_combos.value(id);
}

QToolButton* RibbonBar::Button(int id)
{
    buildCategoryOf(id);
    return m_buttons.value(id);
}

// The button takes its text, icon and enabled state from the shared action, so two buttons of one
// id stay alike.
QToolButton* RibbonBar::makeButton(int id, bool large)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(m_actions.Action(id));
    styleButton(*button, large);
    // Only the owner's first button is registered, whatever the build order. If categories 0 and 2
    // both show an id, its owner is 0; building 2 first compares 0 with 2 and registers nothing,
    // and Button() then builds category 0. An unclaimed id falls back to m_building and so passes
    // the test.
    if (!m_buttons.contains(id) && m_ownerOf.value(id, m_building) == m_building)
        m_buttons.insert(id, button);
    return button;
}

// A row of small controls is as tall as a small button, whatever the font:
// then every category's page is as tall as the first, and the ribbon keeps
// its height when another category is first built.
int RibbonBar::smallRowHeight()
{
    if (m_smallRowHeight == 0) {
        QToolButton probe(this);
        styleButton(probe, false);
        probe.setText(QStringLiteral("字"));
        m_smallRowHeight = probe.sizeHint().height();
    }
    return m_smallRowHeight;
}

// The menu is one level deep: children of an item are not followed. The parent owns the menu,
// while the actions remain shared with the buttons.
QMenu* RibbonBar::buildMenu(const std::vector<RibbonElement>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const RibbonElement& item : items) {
        if (item.kind == RibbonKind::Separator)
            menu->addSeparator();
        else
            menu->addAction(m_actions.Action(item.id));
    }
    return menu;
}

// Makes the widget for one element and calls itself for the children of a group. Galleries and
// combos also record their ids in m_setUpIds, from which buildCategory runs the set-up after all
// panels are in place.
QWidget* RibbonBar::buildElement(const RibbonElement& e, bool large)
{
    switch (e.kind) {
    case RibbonKind::Gallery:
    case RibbonKind::LargeGallery: {
        auto* gallery = new RibbonGallery(m_actions.Action(e.id), large, this);
        const int id = e.id;
        connect(gallery, &RibbonGallery::ItemActivated, this, [this, id](int index) { m_actions.Trigger(id, index); });
        m_galleries.insert(e.id, gallery);
        m_buttons.insert(e.id, gallery);
        m_setUpIds.push_back(e.id);
        return gallery;
    }
    case RibbonKind::Combo:
    case RibbonKind::FontCombo: {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(RibbonCommands::Label(e.id), box);
        QComboBox* combo = nullptr;
        if (e.kind == RibbonKind::FontCombo) {
            auto* names = new CWizFontNamesComboBox(box);
            names->Initialize(CWizFontsEnumerator::Installed());
            combo = names;
        } else {
            combo = new QComboBox(box);
        }
        combo->setEditable(true);
        // Typed text never joins the list, so the indexes sent with the command keep to the items
        // that were filled in.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The definition's width becomes a count of characters: 90 gives 15, and 10 gives 1, which
        // is raised to 2.
        combo->setMinimumContentsLength(std::max(2, e.width / 6));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setFixedHeight(smallRowHeight());
        const int id = e.id;
        connect(combo, qOverload<int>(&QComboBox::activated), this,
                [this, id](int index) { m_actions.Trigger(id, index); });
        new ReturnHandler(*combo, [this, id](int index) { m_actions.Trigger(id, index); });
        // An empty label is kept out of the row so that it takes no space beside the combo.
        if (!label->text().isEmpty())
            row->addWidget(label);
        row->addWidget(combo);
        m_combos.insert(e.id, combo);
        m_setUpIds.push_back(e.id);
        // The combo follows its command's enabled state.
        QAction* action = m_actions.Action(e.id);
        box->setEnabled(action->isEnabled());
        // With the box as context, the connection ends when the box is deleted, and the captured
        // pointer is not used after that.
        connect(action, &QAction::changed, box, [box, action] { box->setEnabled(action->isEnabled()); });
        return box;
    }
    case RibbonKind::Menu:
    case RibbonKind::MenuOnly: {
        QToolButton* button = makeButton(e.id, large);
        button->setMenu(buildMenu(e.children, button));
        // With Menu the main part runs the command and the arrow opens the list; with MenuOnly a
        // click anywhere opens the list.
        button->setPopupMode(e.kind == RibbonKind::Menu ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
        return button;
    }
    case RibbonKind::Group: {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const RibbonElement& child : e.children) {
            QWidget* w = buildElement(child, false);
            // A gallery is a tool button too, so it also loses its text here; a combo's box fails
            // the cast and keeps its label.
            if (auto* button = qobject_cast<QToolButton*>(w))
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
            row->addWidget(w);
        }
        return box;
    }
    case RibbonKind::Check:
    case RibbonKind::Button:
    case RibbonKind::LargeButton:
    case RibbonKind::Separator:
        break;
    }
    return makeButton(e.id, large);
}

// Small elements stack in columns of three, and a large one stands alone and ends the current
// column. Four small, one large and one small element give columns of three and one, the large
// control, then a new column of one. A group counts as a single row.
QWidget* RibbonBar::buildPanel(const RibbonPanel& panel)
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("RibbonPanel"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(3, 2, 3, 1);
    layout->setSpacing(1);
    auto* content = new QHBoxLayout;
    content->setSpacing(2);
    QVBoxLayout* column = nullptr;
    int rows = 0;
    for (const RibbonElement& e : panel.elements) {
        const bool large = isLarge(e.kind);
        if (large) {
            column = nullptr;
            content->addWidget(buildElement(e, true));
            continue;
        }
        if (!column || rows == 3) {
            column = new QVBoxLayout;
            column->setSpacing(0);
            content->addLayout(column);
            rows = 0;
        }
        column->addWidget(buildElement(e, false));
        ++rows;
    }
    // The stretch gives spare height to the controls, which keeps the caption at the panel's
    // bottom edge.
    layout->addLayout(content, 1);
    auto* caption = new QLabel(panel.name, frame);
    caption->setAlignment(Qt::AlignCenter);
    caption->setObjectName(QStringLiteral("RibbonPanelCaption"));
    layout->addWidget(caption);
    return frame;
}

int RibbonBar::ActiveCategory() const
{
    return m_tabs->currentIndex() + 1;
}

// Builds the page itself because setCurrentIndex emits nothing when the tab is already current, as
// the first one is after construction. When the tab does change, the handler's own build request
// returns at once. Numbers outside the tabs are ignored.
void RibbonBar::SetActiveCategory(int category)
{
    if (category >= 1 && category <= m_tabs->count()) {
        buildCategory(category - 1);
        m_tabs->setCurrentIndex(category - 1);
    }
}

QStringList RibbonBar::CategoryNames() const
{
    QStringList names;
    for (int i = 0; i < m_tabs->count(); ++i)
        names << m_tabs->tabText(i);
    return names;
}

// Read from the definition, so the names are available without building the category.
QStringList RibbonBar::PanelNames(int category) const
{
    QStringList names;
    if (category >= 1 && category <= int(m_categories.size())) {
        for (const RibbonPanel& p : m_categories[std::size_t(category - 1)].panels)
            names << p.name;
    }
    return names;
}

// Only the pages are hidden; the tabs stay, and a click on one still builds and switches the
// hidden page.
void RibbonBar::SetMinimised(bool minimised)
{
    m_minimised = minimised;
    m_pages->setVisible(!minimised);
}
