#include "app/ui/DocumentWindows.h"

#include "document/CAlbumData.h"
#include "document/ui/CDocAttributeDlg.h"
#include "elements/text/ui/CFillmodeSet.h"
#include "library/ui/CAlbumtypeSet.h"
#include "library/ui/CBindingType.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

QString askFileName(QWidget* parent, QFileDialog::AcceptMode mode, const QString& initialName)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QString::fromUtf8(DocumentCommands::kFileFilter));
    dialog.setDefaultSuffix(QStringLiteral("vlm"));
    if (!initialName.isEmpty()) {
        // Given a whole path in a folder that is gone, the dialog would list
        // the working folder and keep the path as a name relative to it.
        const QFileInfo initial(initialName);
        QString folder = initial.absolutePath();
        while (!QFileInfo(folder).isDir() && QFileInfo(folder).absolutePath() != folder)
            folder = QFileInfo(folder).absolutePath();
        dialog.setDirectory(folder);
        dialog.selectFile(initial.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString DocumentWindows::GetSavePath(const QString& initialName)
{
    return askFileName(m_parent, QFileDialog::AcceptSave, initialName);
}

QString DocumentWindows::GetOpenPath()
{
    return askFileName(m_parent, QFileDialog::AcceptOpen, QString());
}

bool DocumentWindows::EditProperties(std::array<std::string, 7>& properties)
{
    CDocAttributeDlg dialog(m_parent);
    dialog.SetProperties(properties);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    properties = dialog.Properties();
    return true;
}

bool DocumentWindows::EditAlbumInformation(CAlbumData& album)
{
    CBindingType dialog(album, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Information().ApplyTo(album);
    return true;
}

void DocumentWindows::EditAlbumTypes()
{
    CAlbumtypeSet dialog(m_parent);
    dialog.exec();
}

bool DocumentWindows::RunFillMode()
{
    CFillmodeSet dialog(m_parent);
    return dialog.exec() == QDialog::Accepted;
}
