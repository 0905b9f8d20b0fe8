/*
 * Runs each album dialog modally over the parent widget and gives its outcome back to the caller.
 * The two edit methods copy values out of their dialog only after it was accepted; otherwise they
 * return false before that step.
 */
#include "app/ui/DocumentWindows.h"
#include "app/ui/FileQuestion.h"

#include "document/CAlbumData.h"
#include "document/ui/CDocAttributeDlg.h"
#include "elements/text/ui/CFillmodeSet.h"
#include "library/ui/CAlbumtypeSet.h"
#include "library/ui/CBindingType.h"

QString DocumentWindows::GetSavePath(const QString& initialName)
{
    return AskFilePath(m_parent, QFileDialog::AcceptSave, QStringLiteral("vlm"),
                       QString::fromUtf8(DocumentCommands::kFileFilter), initialName);
}

QString DocumentWindows::GetOpenPath()
{
    // No name is proposed, so the file question leaves the starting folder to the dialog.
    return AskFilePath(m_parent, QFileDialog::AcceptOpen, QStringLiteral("vlm"),
                       QString::fromUtf8(DocumentCommands::kFileFilter));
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
    // The dialog's information reaches the album here, after the cancelled case has already
    // returned.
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
