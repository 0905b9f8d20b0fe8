/*
 * Gives the folder choosers a directory tree beside a thumbnail list, with a worker making the
 * pictures. A derived dialog sets m_kind, calls LayOutPanes and AddOkCancel, connects to
 * folderListed and calls ShowFolder last. Both ShowFolder and a move in the tree end in
 * FillFileList, which stops the old pass, fills the list with blank items and starts a new one;
 * onThumbnail then replaces the blanks. For a while after ShowFolder the tree also keeps the
 * starting folder in view as the model loads.
 */
#include "library/ui/ChooserDialog.h"

#include "platform/ui/CDlgButton.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

ChooserDialog::ChooserDialog(ChooserThumbnails::Chooser chooser, QWidget* parent)
    : QDialog(parent), m_worker(chooser)
{
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tree1023"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    // Only the name column stays; the file system model's other columns would crowd a narrow tree.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->setContextMenuPolicy(Qt::NoContextMenu);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1024"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(ChooserThumbnails::kItemSize);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setUniformItemSizes(true);
    m_list->setGridSize(ChooserThumbnails::kItemSize + QSize(16, 28));
    // The current item changes with the mouse, the keyboard and setCurrentIndex alike. The
    // comparison with m_folder is what lets ShowFolder move the tree without a second listing.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const QString path = m_model->filePath(index);
        if (!path.isEmpty() && path != m_folder)
            FillFileList(path);
    });
    connect(&m_worker, &ChooserThumbnails::thumbnailReady, this, &ChooserDialog::onThumbnail);
    // The finish of a pass that has since been replaced is dropped.
    connect(&m_worker, &ChooserThumbnails::finished, this, [this](int generation, int rendered, bool complete) {
        if (generation == m_worker.Generation())
            emit thumbnailsDone(rendered, complete);
    });
}

ChooserDialog::~ChooserDialog()
{
    m_worker.Stop();
}

void ChooserDialog::done(int result)
{
    // The pass ends before the dialog does.
    m_worker.Stop();
    QDialog::done(result);
}

QHBoxLayout* ChooserDialog::LayOutPanes()
{
    // Installs the dialog's layout, so it is called once. The returned row lies below the panes
    // and takes the derived dialog's own controls.
    resize(760, 520);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    return row;
}

QPushButton* ChooserDialog::AddOkCancel(QHBoxLayout* row)
{
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = AddDialogButton(buttons, QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("button1"));
    QPushButton* cancel = AddDialogButton(buttons, QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("button2"));
    row->addWidget(buttons);
    // QDialog::accept is virtual, so this call reaches the override of a derived dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return ok;
}

void ChooserDialog::ShowFolder(const QString& folder)
{
    const QModelIndex index = m_model->index(folder);
    if (index.isValid()) {
        // The tree's selection change lists the folder (once).
        m_folder = QDir::cleanPath(folder);
        // The handler of this change finds its path equal to m_folder and skips its own listing;
        // the FillFileList at the end does it.
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
        m_folder.clear();
        followStartFolder(index);
    }
    // Also runs when the model doesn't know the folder; the tree then stays where it was.
    FillFileList(folder);
}

void ChooserDialog::followStartFolder(const QModelIndex& index)
{
    // The model lists the branches above the folder later, on its own
    // thread: what comes in above the folder would push it out of sight.
    // The tree follows it until those listings are in or the user turns
    // to the tree.
    stopFollowing();
    // Gathers the branches still to be waited for: for /home/pics/a these are /home/pics, /home
    // and /. A folder at the top level has none, and there is nothing to follow.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        m_loadingAbove.insert(m_model->filePath(above));
    if (m_loadingAbove.isEmpty())
        return;
    m_startFolder = index;
    m_rescroll.setSingleShot(true);
    // A single shot of 0 ms fires once control is back in the event loop, and each start()
    // replaces the pending one, so a burst of inserted rows leads to one scroll.
    m_rescroll.setInterval(0);
    m_following = {
        connect(&m_rescroll, &QTimer::timeout, this,
                [this] {
                    // The persistent index turns invalid if the folder disappears from the model;
                    // a different current index means that the tree has moved on.
                    if (!m_startFolder.isValid() || m_tree->currentIndex() != m_startFolder) {
                        stopFollowing();
                        return;
                    }
                    m_tree->scrollTo(m_startFolder);
                    // Checked after the scroll, so that the rows of the last listing are allowed
                    // for before the following ends.
                    if (m_loadingAbove.isEmpty())
                        stopFollowing();
                }),
        connect(m_model, &QFileSystemModel::directoryLoaded, this,
                [this](const QString& path) {
                    // The path is cleaned to compare equal to the names gathered above.
                    m_loadingAbove.remove(QDir::cleanPath(path));
                    m_rescroll.start();
                }),
        connect(m_model, &QAbstractItemModel::rowsInserted, &m_rescroll, qOverload<>(&QTimer::start)),
        connect(m_model, &QAbstractItemModel::layoutChanged, &m_rescroll, qOverload<>(&QTimer::start)),
    };
    // The viewport gets the clicks and the scroll bar gets its own, so a filter on the tree alone
    // would miss them.
    for (QObject* part : std::initializer_list<QObject*>{m_tree, m_tree->viewport(), m_tree->verticalScrollBar()})
        part->installEventFilter(this);
}

void ChooserDialog::stopFollowing()
{
    // Also called when nothing is followed, where it has no effect. The connections must go before
    // the next start, or each signal would be handled twice.
    for (const QMetaObject::Connection& c : m_following)
        disconnect(c);
    m_following.clear();
    m_rescroll.stop();
    m_loadingAbove.clear();
    m_startFolder = QPersistentModelIndex();
    for (QObject* part : std::initializer_list<QObject*>{m_tree, m_tree->viewport(), m_tree->verticalScrollBar()})
        part->removeEventFilter(this);
}

bool ChooserDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        stopFollowing();
        break;
    default:
        break;
    }
    // The event isn't swallowed: the click or key that ends the following still works on the tree.
    return QDialog::eventFilter(watched, event);
}

void ChooserDialog::FillFileList(const QString& folder)
{
    // Stopped before m_files and the items change, as the running pass still works on the old
    // ones.
    m_worker.Stop();
    m_folder = QDir::cleanPath(folder);
    m_files = ChooserThumbnails::ListFiles(m_folder, m_kind);
    m_loaded = 0;
    m_list->clear();
    QPixmap blank(ChooserThumbnails::kItemSize);
    blank.fill(QColor(240, 240, 240));
    // Item n belongs to m_files[n], and onThumbnail relies on it. The list must not be sorted or
    // lose single items.
    for (const QString& name : m_files)
        m_list->addItem(new QListWidgetItem(QIcon(blank), name));
    // Listeners hear of the new folder before its pass starts; CBackgrndDlg forgets its clicked
    // file here and CDirSelectDlg updates its edit.
    emit folderListed(m_folder);
    m_worker.Start(m_folder, m_files, m_kind);
}

void ChooserDialog::onThumbnail(int generation, int item, const QImage& picture)
{
    // A picture of an earlier pass would otherwise land on an item of the new folder with the same
    // number. Only pictures that are shown count in m_loaded.
    if (generation != m_worker.Generation() || item < 0 || item >= m_list->count())
        return;
    m_list->item(item)->setIcon(QIcon(QPixmap::fromImage(picture)));
    ++m_loaded;
}
