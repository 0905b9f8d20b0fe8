/*
 * Keeps groups of pictures and turns them into a drop-down menu of icon grids. The menu is rebuilt
 * from the stored groups each time it is about to show, so changes made in between need no
 * refresh. A clicked picture closes the menu and passes its index to ActivateItem, which stores
 * the selection and emits the signal.
 */
#include "app/ui/RibbonGallery.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

RibbonGallery::RibbonGallery(QAction* action, bool large, QWidget* parent) : QToolButton(parent)
{
    setDefaultAction(action);
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    setAutoRaise(true);
    m_menu = new QMenu(this);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &RibbonGallery::rebuildMenu);
}

void RibbonGallery::RemoveAll()
{
    m_groupNames.clear();
    m_groups.clear();
    m_subItems.clear();
    m_selected = -1;
}

// The picture function is called with the index inside this group, starting at 0, not with the
// index across groups.
void RibbonGallery::AddGroup(const QString& name, int count, std::function<QImage(int)> picture)
{
    m_groupNames << name;
    m_groups << Group{count, {}, std::move(picture)};
}

void RibbonGallery::AddSubItem(QAction* action)
{
    m_subItems << action;
}

// The range is checked against the groups present now, so they must be added first; selecting
// emits no signal.
void RibbonGallery::SelectItem(int index)
{
    m_selected = index >= 0 && index < ItemCount() ? index : -1;
}

int RibbonGallery::ItemCount() const
{
    int count = 0;
    for (const Group& group : m_groups)
        count += group.count;
    return count;
}

// Emits even when the item is already selected, so the same choice can be applied again.
void RibbonGallery::ActivateItem(int index)
{
    if (index < 0 || index >= ItemCount())
        return;
    m_selected = index;
    emit ItemActivated(index);
}

void RibbonGallery::rebuildMenu()
{
    // The menu owns the grid actions, so this deletes them with their widgets; sub-item actions
    // owned elsewhere survive and are added again below.
    m_menu->clear();
    int first = 0;
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        Group& group = m_groups[g];
        // Pictures are drawn once and kept until RemoveAll, so later openings only lay them out.
        if (group.images.isEmpty() && group.picture) {
            for (int i = 0; i < group.count; ++i)
                group.images << group.picture(i);
        }
        const QList<QImage>& images = group.images;
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 2, 4, 2);
        auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(m_groupNames[g].toHtmlEscaped()));
        layout->addWidget(title);
        auto* grid = new QListWidget;
        grid->setViewMode(QListView::IconMode);
        grid->setMovement(QListView::Static);
        grid->setResizeMode(QListView::Adjust);
        grid->setFrameShape(QFrame::NoFrame);
        QSize cell(16, 16);
        // One cell size serves the whole group: the largest width and height among its pictures,
        // and at least 16 by 16.
        for (const QImage& image : images)
            cell = cell.expandedTo(image.size());
        grid->setIconSize(cell);
        grid->setGridSize(cell + QSize(6, 6));
        grid->setSpacing(0);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (qsizetype i = 0; i < images.size(); ++i) {
            auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(images[i])), QString());
            item->setData(Qt::UserRole, int(first + i));
            grid->addItem(item);
            if (first + i == m_selected)
                item->setSelected(true);
        }
        // Rounds up to whole rows: 10 pictures at 4 per row give 13 / 4 = 3. The scroll bars are
        // off, so the fixed size must hold every row; the count per row is a divisor and must not
        // be 0.
        const int rows = (int(images.size()) + m_iconsPerRow - 1) / m_iconsPerRow;
        grid->setFixedSize((cell.width() + 6) * m_iconsPerRow + 4, (cell.height() + 6) * rows + 4);
        connect(grid, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            m_menu->close();
            ActivateItem(item->data(Qt::UserRole).toInt());
        });
        layout->addWidget(grid);
        auto* action = new QWidgetAction(m_menu);
        action->setDefaultWidget(box);
        m_menu->addAction(action);
        // Carries the index on to the next group: after a first group of 6, the second one's items
        // start at 6.
        first += int(images.size());
    }
    if (!m_subItems.isEmpty()) {
        m_menu->addSeparator();
        for (QAction* sub : m_subItems)
            m_menu->addAction(sub);
    }
}
