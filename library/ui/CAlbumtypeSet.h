#pragma once

#include "library/AlbumTypeManager.h"

#include <QDialog>

#include <optional>

class QListWidget;
class QPushButton;

// The album type manager (dialog 33102, "画册类型管理"): a thin window over
// AlbumTypeManager. OK writes the list to "albumtype.env"; a failed write is
// reported and the dialog stays open, so no change is lost unasked.
class CAlbumtypeSet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 33102;
    explicit CAlbumtypeSet(QWidget* parent = nullptr);

    const AlbumTypeManager& Manager() const { return m_manager; }

public slots:
    void accept() override;

private:
    void refillLists();
    void showButtons();
    void onModify();
    void onNew();
    std::optional<tagALBUMTYPE> runEditor(const tagALBUMTYPE& type, bool nameLocked);

    AlbumTypeManager m_manager;
    QListWidget* m_all = nullptr;
    QListWidget* m_chosen = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
};
