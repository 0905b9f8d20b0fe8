/*
 * Shows two lists, all album types and the chosen ones, and passes every change on to m_manager,
 * which holds the data and both selections. A row change goes to SelectType or SelectChosen; a
 * button runs a manager operation, then refillLists draws both lists again from the manager and
 * showButtons sets which buttons work. The widgets hold no state of their own, so a new operation
 * must change the manager first and refill afterwards. Save is called only from accept.
 */
#include "library/ui/CAlbumtypeSet.h"

#include "library/ui/CAlbumEdit.h"
#include "library/ui/DialogControls.h"
#include "platform/Gbk.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using dialog_controls::MakeButton;

CAlbumtypeSet::CAlbumtypeSet(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("画册类型管理"));
    m_all = new QListWidget(this);
    m_all->setObjectName(QStringLiteral("list1096"));
    m_chosen = new QListWidget(this);
    m_chosen->setObjectName(QStringLiteral("list1028"));
    m_add = MakeButton(this, 1020, "添加(&A)>>");
    m_remove = MakeButton(this, 105, "移除(&R)");
    m_up = MakeButton(this, 1160, "往上");
    m_down = MakeButton(this, 1162, "往下");
    m_modify = MakeButton(this, 1189, "修改");
    QPushButton* create = MakeButton(this, 1029, "增加");
    m_delete = MakeButton(this, 1030, "删除");
    QPushButton* reset = MakeButton(this, 1012, "重置");
    QPushButton* ok = MakeButton(this, 1, "确定");
    QPushButton* cancel = MakeButton(this, 2, "取消");

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(m_up);
    right->addWidget(m_down);
    right->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("全部画册类型列表："), this), 0, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("已选择的画册列表："), this), 0, 2);
    grid->addWidget(m_all, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_chosen, 1, 2);
    grid->addLayout(right, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_modify, create, m_delete, reset})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The row is -1 when the list has no current item, so SelectType has to take that as "nothing
    // selected"; onModify relies on a negative value for it. The same holds for SelectChosen
    // below.
    connect(m_all, &QListWidget::currentRowChanged, this, [this](int row) {
        m_manager.SelectType(row);
        showButtons();
    });
    connect(m_chosen, &QListWidget::currentRowChanged, this, [this](int row) {
        m_manager.SelectChosen(row);
        showButtons();
    });
    // Builds a click handler from a manager operation that takes nothing and returns nothing. The
    // inner lambda copies the member pointer because it outlives this constructor, while act and
    // its argument do not.
    const auto act = [this](void (AlbumTypeManager::*operation)()) {
        return [this, operation] {
            (m_manager.*operation)();
            refillLists();
        };
    };
    connect(m_add, &QPushButton::clicked, this, act(&AlbumTypeManager::AddToChosen));
    connect(m_remove, &QPushButton::clicked, this, act(&AlbumTypeManager::RemoveFromChosen));
    connect(m_up, &QPushButton::clicked, this, act(&AlbumTypeManager::MoveUp));
    connect(m_down, &QPushButton::clicked, this, act(&AlbumTypeManager::MoveDown));
    connect(m_modify, &QPushButton::clicked, this, &CAlbumtypeSet::onModify);
    connect(create, &QPushButton::clicked, this, &CAlbumtypeSet::onNew);
    // Delete and Reset return a bool, so act can't wrap them; the lists are drawn again only when
    // the manager reports true.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_manager.DeleteSelected())
            refillLists();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        if (m_manager.Reset())
            refillLists();
    });
    connect(ok, &QPushButton::clicked, this, &CAlbumtypeSet::accept);
    connect(cancel, &QPushButton::clicked, this, &CAlbumtypeSet::reject);

    // Loading comes after the connections, but the first fill raises no row signals because
    // refillLists blocks them.
    m_manager.Load();
    refillLists();
}

// Both lists from the manager, with its selections.
void CAlbumtypeSet::refillLists()
{
    {
        // Without the blockers, clear() would report row -1 to the handlers, and SelectType(-1)
        // and SelectChosen(-1) would wipe the selections that are read back at the end of this
        // block.
        const QSignalBlocker blockAll(m_all);
        const QSignalBlocker blockChosen(m_chosen);
        m_all->clear();
        for (const tagALBUMTYPE& type : m_manager.Types())
            m_all->addItem(platform::FromGbk(type.name));
        m_chosen->clear();
        // Chosen() holds indexes into Types(), not copies: with {2, 0} the right list shows the
        // names of type 2 and then type 0. Each index must therefore stay inside Types() whenever
        // a type is deleted.
        for (int index : m_manager.Chosen())
            m_chosen->addItem(platform::FromGbk(m_manager.Types()[size_t(index)].name));
        m_all->setCurrentRow(m_manager.SelectedType());
        m_chosen->setCurrentRow(m_manager.SelectedChosen());
    }
    // The blocked row signals didn't update the buttons, so it is done here once for both lists.
    showButtons();
}

void CAlbumtypeSet::showButtons()
{
    const AlbumTypeManager::Buttons b = m_manager.GetButtons();
    m_add->setEnabled(b.add);
    m_remove->setEnabled(b.remove);
    m_up->setEnabled(b.up);
    m_down->setEnabled(b.down);
    m_modify->setEnabled(b.modify);
    m_delete->setEnabled(b.deleteType);
}

void CAlbumtypeSet::onModify()
{
    const int selected = m_manager.SelectedType();
    if (selected < 0)
        return;
    // The name is locked while an existing type is edited. The editor is modal, so the selection
    // that ReplaceSelected writes to is still the one read above.
    if (const auto edited = runEditor(m_manager.Types()[size_t(selected)], true)) {
        m_manager.ReplaceSelected(*edited);
        refillLists();
    }
}

void CAlbumtypeSet::onNew()
{
    // The prepared type only fills the editor; it joins the list through AppendNewType, and a
    // cancelled editor skips that.
    if (const auto edited = runEditor(m_manager.PrepareNewType(), false)) {
        m_manager.AppendNewType(*edited);
        refillLists();
    }
}

std::optional<tagALBUMTYPE> CAlbumtypeSet::runEditor(const tagALBUMTYPE& type, bool nameLocked)
{
    CAlbumEdit editor(type, nameLocked, this);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    // The type is copied into the optional before the local editor is destroyed.
    return editor.Type();
}

void CAlbumtypeSet::accept()
{
    // When Save returns false the base accept is skipped, which keeps the dialog open with the
    // manager's changes intact.
    if (m_manager.Save())
        QDialog::accept();
}
