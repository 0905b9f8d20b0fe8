#pragma once

#include "app/RibbonDefinition.h"

#include <QHash>
#include <QWidget>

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
class RibbonBar : public QWidget {
    Q_OBJECT
public:
    RibbonBar(const RibbonDefinition& definition, CommandActions& actions, QWidget* parent = nullptr);

    // Categories count the application category as 0: 主页 1, 视图 2, 格式 3.
    int ActiveCategory() const;
    void SetActiveCategory(int category);
    QStringList CategoryNames() const;
    QStringList PanelNames(int category) const;

    bool IsMinimised() const { return m_minimised; }
    void SetMinimised(bool minimised);

    RibbonGallery* Gallery(int id) const { return m_galleries.value(id); }
    QComboBox* Combo(int id) const { return m_combos.value(id); }
    QToolButton* Button(int id) const { return m_buttons.value(id); }
    QMenu* ApplicationMenu() const { return m_appMenu; }
    QMenu* RecentMenu() const { return m_recentMenu; }

signals:
    void ActiveCategoryChanged(int category);

private:
    QWidget* buildPanel(const RibbonPanel& panel);
    QWidget* buildElement(const RibbonElement& element, bool large);
    QMenu* buildMenu(const std::vector<RibbonElement>& items, QWidget* parent);
    QToolButton* makeButton(int id, bool large);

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
};
