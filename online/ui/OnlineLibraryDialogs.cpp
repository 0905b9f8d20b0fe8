/*
 * Runs the download and gallery dialogs modally over the active window, each built on the stack
 * for one call, and registers a single instance of these services with the environment.
 */
#include "online/ui/OnlineLibraryDialogs.h"

#include "document/CEnvParam.h"
#include "online/ui/CGetnetResDlg.h"
#include "online/ui/CTemplateAlbumDlg.h"
#include "platform/Messages.h"

#include <QApplication>

int OnlineLibraryDialogs::RunResourceDownload(const std::vector<tagRESPARAM>& resources)
{
    CGetnetResDlg dialog(resources, QApplication::activeWindow());
    return dialog.DoModal();
}

int OnlineLibraryDialogs::RunTemplateGallery(CFolvexDoc& document)
{
    CTemplateAlbumDlg gallery(document, QApplication::activeWindow());
    gallery.SetPictures(m_pictures);
    return gallery.DoModal();
}

int OnlineLibraryDialogs::RunTemplateGalleryOfType(CFolvexDoc& document, const std::string& typeName,
                                                   const std::string& description)
{
    CTemplateAlbumDlg gallery(document, QApplication::activeWindow());
    gallery.SetPictures(m_pictures);
    gallery.m_albumTypeName = typeName;
    gallery.m_defaultDescription = description;
    gallery.m_showBlankButton = false;
    return gallery.DoModal();
}

void OnlineLibraryDialogs::Install(ButtonPictures pictures)
{
    // The static object lives until the program exits, so the pointer handed to Env() stays valid.
    // It is built on the first call only; pictures passed to a later call are ignored.
    static OnlineLibraryDialogs dialogs(std::move(pictures));
    Env().SetLibraryServices(&dialogs);
}
