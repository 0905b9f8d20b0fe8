#pragma once

#include "app/RibbonDefinition.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

class CommandActions;
class QComboBox;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class RibbonGallery;

// The program's ribbon: the application button with its menu, the
// quick-access bar, the category tabs with the buttons beside them, and one
// page of panels per category, all built from the ribbon definition. Its
// buttons show the command actions; combos and galleries report their
// choice as the command with the chosen index.
// A category's panels are built when it is first shown or one of its
// controls is first asked for (start-up builds only the shown one); the
// element set-up then runs for each gallery and combo built.
class RibbonBar : public QWidget {
    Q_OBJECT
public:
    RibbonBar(const RibbonDefinition& definition, CommandActions& actions, QWidget* parent = nullptr);

    // Fills a gallery or combo (its id) once it is built.
    void SetElementSetup(std::function<void(int id)> setup) { m_setupElement = std::move(setup); }
    [[nodiscard]] bool IsCategoryBuilt(int category) const;

    // Categories count the application category as 0: 主页 1, 视图 2, 格式 3.
    int ActiveCategory() const;
    void SetActiveCategory(int category);
    QStringList CategoryNames() const;
    QStringList PanelNames(int category) const;

    [[nodiscard]] bool IsMinimised() const { return m_minimised; }
    void SetMinimised(bool minimised);

    // Build the category that holds the id first, if not yet built.
    RibbonGallery* Gallery(int id);
    QComboBox* Combo(int id);
    QToolButton* Button(int id);
    QMenu* ApplicationMenu() const { return m_appMenu; }
    QMenu* RecentMenu() const { return m_recentMenu; }

signals:
    void ActiveCategoryChanged(int category);
    // A category's panels were built (after their element set-up).
    void CategoryBuilt(int category);

private:
    void buildCategory(int index);
    void buildCategoryOf(int id);
    QWidget* buildPanel(const RibbonPanel& panel);
    QWidget* buildElement(const RibbonElement& element, bool large);
    QMenu* buildMenu(const std::vector<RibbonElement>& items, QWidget* parent);
    QToolButton* makeButton(int id, bool large);
    int smallRowHeight();

    CommandActions& m_actions;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QMenu* m_appMenu = nullptr;
    QMenu* m_recentMenu = nullptr;
    bool m_minimised = false;
    QHash<int, RibbonGallery*> m_galleries;
    QHash<int, QComboBox*> m_combos;
    QHash<int, QToolButton*> m_buttons;
    std::vector<RibbonCategory> m_categories;
    std::vector<bool> m_built;
    // The category index whose panels first name each id (-1: the bar
    // above the tabs); a button of an id shown twice is the first one's.
    QHash<int, int> m_ownerOf;
    int m_building = -1;
    int m_smallRowHeight = 0; // measured when first needed
    std::vector<int> m_setUpIds;
    std::function<void(int id)> m_setupElement;
};
