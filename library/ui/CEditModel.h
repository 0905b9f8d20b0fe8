#pragma once

#include "library/UserTemplateManager.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

// The user template manager (dialog 227, "模板编辑"): the categories of the
// user's page templates in a combo box, their 80 x 60 thumbnails labelled by
// page kind, and the deletion of the selected ones. Thumbnails come from
// TemplateThumbnailWorker; closing the dialog stops it after the template it
// is making.
class CEditModel : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 227;
    // roots: the template roots (UserTemplateManager::DefaultRoots()).
    explicit CEditModel(const QStringList& roots, QWidget* parent = nullptr);
    ~CEditModel() override;

    const std::vector<UserTemplateManager::Category>& Categories() const { return m_categories; }
    QString CurrentFolder() const { return m_folder; }
    // The file names of the list's items, in list order.
    QStringList ListedNames() const;
    TemplateThumbnailWorker& Worker() { return m_worker; }

    // Combo box 1063's selection changed.
    void OnSelectCategory(int index);
    // Button 1079 "删除选中模板".
    void OnDeleteTemplates();

signals:
    void thumbnailsDone();

protected:
    void done(int result) override;

private:
    void fillTemplateList(const QString& folder);
    void onThumbnail(int generation, int index, const QImage& picture, const QString& label);

    std::vector<UserTemplateManager::Category> m_categories;
    QString m_folder;
    QStringList m_names; // the current category's files
    int m_generation = 0;
    TemplateThumbnailWorker m_worker;
    QComboBox* m_combo = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
};
