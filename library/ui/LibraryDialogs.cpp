/*
 * Connects the album model's library interface to the file functions and the album type dialog,
 * and turns a dialog's result into the platform's IDOK or IDCANCEL.
 */
#include "library/ui/LibraryDialogs.h"

#include "document/CEnvParam.h"
#include "library/AlbumTypeFile.h"
#include "library/ui/CAlbumtypeDlg.h"
#include "platform/Messages.h"

bool LibraryDialogs::LoadAlbumTypes(std::vector<tagALBUMTYPE>& types, const QString& path)
{
    return ::LoadAlbumTypes(types, 0, path);
}

// Without the leading :: this method would call itself without end.
void LibraryDialogs::FillDefaultAlbumTypes(std::vector<tagALBUMTYPE>& types)
{
    ::FillDefaultAlbumTypes(types);
}

int LibraryDialogs::RunAlbumTypeChooser(CFolvexDoc& document)
{
    CAlbumtypeDlg dialog(document);
    return dialog.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

int LibraryDialogs::RunTemplateGallery(CFolvexDoc& document)
{
    return RunAlbumTypeChooser(document);
}

int LibraryDialogs::RunResourceDownload(const std::vector<tagRESPARAM>&)
{
    return platform::IDCANCEL;
}

void LibraryDialogs::Install()
{
    // Static, because the environment keeps a pointer to it after this function returns.
    static LibraryDialogs dialogs;
    Env().SetLibraryServices(&dialogs);
}
