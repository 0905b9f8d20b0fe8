#pragma once

#include <QImage>
#include <QList>
#include <QStringList>
#include <QToolButton>

#include <functional>

class QAction;
class QListWidget;
class QMenu;
class QVBoxLayout;

// A gallery button of the ribbon: its main part runs the command, its arrow
// opens a grid of pictures in named groups, followed by sub-item buttons.
// Item indexes count across the groups in order.
class RibbonGallery : public QToolButton {
    Q_OBJECT
public:
    RibbonGallery(QAction* action, bool large, QWidget* parent = nullptr);

    void RemoveAll();
    void SetIconsPerRow(int count) { m_iconsPerRow = count; }
    // A group whose pictures are drawn when the gallery first opens.
    void AddGroup(const QString& name, int count, std::function<QImage(int)> picture);
    void AddSubItem(QAction* action);
    // -1 selects no item.
    void SelectItem(int index);
    int SelectedItem() const { return m_selected; }
    int ItemCount() const;
    int GroupCount() const { return m_groupNames.size(); }
    QStringList GroupNames() const { return m_groupNames; }

    // As a click on item index (tests and keyboard use).
    void ActivateItem(int index);

signals:
    void ItemActivated(int index);

private:
    void rebuildMenu();

    QMenu* m_menu = nullptr;
    int m_iconsPerRow = 4;
    int m_selected = -1;
    QStringList m_groupNames;
    struct Group {
        int count = 0;
        QList<QImage> images; // drawn on first use
        std::function<QImage(int)> picture;
    };
    QList<Group> m_groups;
    QList<QAction*> m_subItems;
};
