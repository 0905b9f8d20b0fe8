/*
 * Picks a folder either in ChooserDialog's tree or by typing its path. Each listed folder is
 * written into the edit, and a typed one is listed when the edit is left, so both show the same
 * folder.
 */
#include "library/ui/CDirSelectDlg.h"

#include "platform/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

CDirSelectDlg::CDirSelectDlg(const QString& folder, int kind, QWidget* parent)
    : ChooserDialog(ChooserThumbnails::Chooser::Folder, parent), m_folder(folder)
{
    m_kind = kind;
    setObjectName(QStringLiteral("dialog141"));
    setWindowTitle(QStringLiteral("选择图像目录"));
    QHBoxLayout* row = LayOutPanes();
    row->addWidget(new QLabel(QStringLiteral("当前图像目录："), this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit990"));
    row->addWidget(m_edit, 1);
    m_ok = AddOkCancel(row);
    // Connected before the first ShowFolder, which is what puts the starting folder into the edit.
    connect(this, &ChooserDialog::folderListed, m_edit, &QLineEdit::setText);
    // A typed folder is listed when the edit is left.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        // The comparison with Folder() avoids listing the same folder again, which would restart
        // its thumbnails, each time the edit loses focus unchanged.
        const QString typed = m_edit->text().trimmed();
        if (QFileInfo(typed).isDir() && QDir::cleanPath(typed) != Folder())
            ShowFolder(typed);
    });
    ShowFolder(folder);
}

void CDirSelectDlg::accept()
{
    // The folder as shown or typed; a text that names no folder is refused.
    const QString typed = m_edit->text().trimmed();
    // An empty text names no directory either and ends here.
    if (!QFileInfo(typed).isDir()) {
        platform::ShowMessage(QStringLiteral("文件路径不正确!"), platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    m_folder = QDir::cleanPath(typed);
    ChooserDialog::accept();
}
