/*
 * Lists the page templates of one category as thumbnails and deletes the selected ones. Choosing a
 * category or finishing a deletion leads to fillTemplateList, which stops the worker, reads the
 * file names into m_names and starts a new pass. The worker's pictures come in one by one through
 * onThumbnail, tagged with the generation of their pass and an index into m_names. Each item keeps
 * that index in Qt::UserRole, and it is the only link from an item back to its file.
 */
#include "library/ui/CEditModel.h"

#include "library/ui/DialogControls.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFont ButtonFont()
{
    // Qt substitutes another font where this one isn't installed; the size is in pixels, so it
    // doesn't grow with the screen's DPI.
    QFont font(QStringLiteral("仿宋_GB2312"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

CEditModel::CEditModel(const QStringList& roots, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("模板编辑"));
    setObjectName(QStringLiteral("dialog%1").arg(kDialogId));

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("combo1063"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list1078"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(TemplateThumbnailWorker::kWidth, TemplateThumbnailWorker::kHeight));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMinimumSize(420, 300);
    m_delete = dialog_controls::MakeButton(this, 1079, "删除选中模板");
    QPushButton* back = dialog_controls::MakeButton(this, 1, "返回");
    m_delete->setFont(ButtonFont());
    back->setFont(ButtonFont());

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("画册名称"), this));
    top->addWidget(m_combo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_delete, &QPushButton::clicked, this, &CEditModel::OnDeleteTemplates);
    connect(&m_worker, &TemplateThumbnailWorker::thumbnailReady, this, &CEditModel::onThumbnail);
    // A pass that was replaced by a newer one must not announce that the thumbnails are done.
    connect(&m_worker, &TemplateThumbnailWorker::finished, this, [this](int generation, int) {
        if (generation == m_generation)
            emit thumbnailsDone();
    });

    m_categories = UserTemplateManager::ListCategories(roots);
    for (const auto& category : m_categories)
        m_combo->addItem(category.name);
    if (!m_categories.empty()) {
        m_combo->setCurrentIndex(0);
        fillTemplateList(m_categories.front().folder);
    }
    // Connected after the first fill; otherwise adding the first category, which makes it current,
    // would already start a pass and the fill above would start a second.
    connect(m_combo, &QComboBox::currentIndexChanged, this, &CEditModel::OnSelectCategory);
}

CEditModel::~CEditModel()
{
    // Covers a dialog that is destroyed without having been closed through done().
    m_worker.Stop();
}

void CEditModel::done(int result)
{
    // OK, Cancel and closing the window all pass through done(), so one stop here serves them all.
    m_worker.Stop();
    QDialog::done(result);
}

QStringList CEditModel::ListedNames() const
{
    QStringList names;
    // The row can't be used as the index into m_names, because templates with an empty label get
    // no item and those still being made are not in the list yet.
    for (int i = 0; i < m_list->count(); ++i)
        names << m_names.value(m_list->item(i)->data(Qt::UserRole).toInt());
    return names;
}

void CEditModel::OnSelectCategory(int index)
{
    // The combo box reports -1 when it has no current entry.
    if (index < 0 || index >= static_cast<int>(m_categories.size()))
        return;
    fillTemplateList(m_categories[size_t(index)].folder);
}

void CEditModel::fillTemplateList(const QString& folder)
{
    // Only one worker fills the list: the running one ends first.
    m_worker.Stop();
    m_folder = folder;
    m_names = UserTemplateManager::ListTemplates(folder);
    m_list->clear();
    // The indexes the worker sends back refer to the names passed here, so m_names must stay
    // unchanged until the next Start.
    m_generation = m_worker.Start(folder, m_names);
}

void CEditModel::onThumbnail(int generation, int index, const QImage& picture, const QString& label)
{
    if (generation != m_generation || label.isEmpty())
        return;
    // Items stay in file order whatever order they arrive in.
    int row = 0;
    // With items 0 and 3 in the list, index 2 passes item 0, stops at item 3 and is inserted at
    // row 1.
    while (row < m_list->count() && m_list->item(row)->data(Qt::UserRole).toInt() < index)
        ++row;
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), label);
    item->setData(Qt::UserRole, index);
    m_list->insertItem(row, item);
}

void CEditModel::OnDeleteTemplates()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    if (platform::ShowMessage(QStringLiteral("是否永久删除用户模板(Y/N)?"),
                              platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    // The names are collected before the refill, which clears the items and replaces m_names.
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->isSelected())
            names << m_names.value(m_list->item(i)->data(Qt::UserRole).toInt());
    }
    // No thumbnail pass should be reading the folder while its files are being deleted.
    m_worker.Stop();
    if (!UserTemplateManager::DeleteTemplates(m_folder, names))
        platform::ShowMessage(QStringLiteral("有模板文件未能删除。"));
    // The list is read again after a failure as well, since some of the files may be gone.
    fillTemplateList(m_folder);
}
