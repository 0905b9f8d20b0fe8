/*
 * Connects the document's album reading and saving to modal progress dialogs, each built for one
 * call and returning its command.
 */
#include "document/ui/AlbumFileProgressDialogs.h"

#include "document/ui/CReadProgress.h"
#include "document/ui/CSaveProgress.h"

namespace {
[[maybe_unused]] const bool g_installed = [] {
    AlbumFileProgressDialogs::Install();
    return true;
}();
}

int AlbumFileProgressDialogs::ReadAlbum(const AlbumFileContents& into, const QString& albumPath)
{
    CReadProgress dialog(into, albumPath);
    return dialog.DoModal();
}

int AlbumFileProgressDialogs::AwaitRead(PreparedAlbumRead& read)
{
    CReadProgress dialog(read);
    return dialog.DoModal();
}

int AlbumFileProgressDialogs::SaveAlbum(CFolvexDoc& doc, const QString& albumPath)
{
    CSaveProgress dialog(doc, albumPath);
    return dialog.DoModal();
}

void AlbumFileProgressDialogs::Install()
{
    // Built on the first call, so installing during static initialisation works, and repeated
    // calls register the same object.
    static AlbumFileProgressDialogs dialogs;
    SetAlbumFileDialogs(&dialogs);
}
