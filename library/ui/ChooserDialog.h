#pragma once

#include "library/ChooserThumbnails.h"

#include <QDialog>
#include <QList>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStringList>
#include <QTimer>

class QFileSystemModel;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeView;

// What the folder and the background chooser share: the folder tree (1023)
// and the thumbnail list (1024) that a ChooserThumbnails worker fills, one
// folder at a time.
class ChooserDialog : public QDialog {
    Q_OBJECT
public:
    ChooserDialog(ChooserThumbnails::Chooser chooser, QWidget* parent);
    ~ChooserDialog() override;

    // The folder listed now and its files.
    QString Folder() const { return m_folder; }
    const QStringList& Files() const { return m_files; }
    QListWidget* List() const { return m_list; }
    QTreeView* Tree() const { return m_tree; }
    ChooserThumbnails& Worker() { return m_worker; }
    // Items whose thumbnail arrived.
    int LoadedCount() const { return m_loaded; }

    // Lists a folder: stops the running pass, lists the files that suit the
    // kind and starts a new pass.
    void FillFileList(const QString& folder);

signals:
    // The pass of the folder listed now ended (tests and benchmarks wait).
    void thumbnailsDone(int rendered, bool complete);
    void folderListed(const QString& folder);

protected:
    // The tree and the list side by side above a row for the dialog's own
    // controls (returned); AddOkCancel ends that row with OK (returned) and
    // Cancel.
    QHBoxLayout* LayOutPanes();
    QPushButton* AddOkCancel(QHBoxLayout* row);
    // Selects the folder in the tree, then lists it.
    void ShowFolder(const QString& folder);
    void done(int result) override;

    int m_kind = 1;

private:
    void onThumbnail(int generation, int item, const QImage& picture);
    void followStartFolder(const QModelIndex& index);
    void stopFollowing();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ChooserThumbnails m_worker;
    QFileSystemModel* m_model = nullptr;
    QTreeView* m_tree = nullptr;
    QListWidget* m_list = nullptr;
    QString m_folder;
    QStringList m_files;
    int m_loaded = 0;
    // The start folder, kept in sight while the folders above it whose
    // listing has not come in yet load.
    QPersistentModelIndex m_startFolder;
    QSet<QString> m_loadingAbove;
    QTimer m_rescroll;
    QList<QMetaObject::Connection> m_following;
};
