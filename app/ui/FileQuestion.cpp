#include "app/ui/FileQuestion.h"

#include <QFileInfo>

QString AskFilePath(QWidget* parent, QFileDialog::AcceptMode mode, const QString& defaultSuffix, const QString& filter,
                    const QString& proposed)
{
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!proposed.isEmpty()) {
        // Given a whole path in a folder that is gone, the dialog would list
        // the working folder and keep the path as a name relative to it.
        const QFileInfo initial(proposed);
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
