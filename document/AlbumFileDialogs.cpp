#include "document/AlbumFileDialogs.h"

#include "document/AlbumFileReader.h"
#include "document/AlbumFileWriter.h"

#include <atomic>

namespace {
std::atomic<AlbumFileDialogs*> g_dialogs{nullptr};
}

AlbumFileDialogs* InstalledAlbumFileDialogs()
{
    return g_dialogs.load();
}

void SetAlbumFileDialogs(AlbumFileDialogs* dialogs)
{
    g_dialogs = dialogs;
}

int ReadAlbumWithProgress(CFolvexDoc& doc, const QString& albumPath)
{
    if (AlbumFileDialogs* dialogs = InstalledAlbumFileDialogs())
        return dialogs->ReadAlbum(doc, albumPath);
    const std::atomic<bool> keepGoing{true};
    return AlbumFileReader(doc).ReadAlbumFile(albumPath, keepGoing);
}

int SaveAlbumWithProgress(CFolvexDoc& doc, const QString& albumPath)
{
    if (AlbumFileDialogs* dialogs = InstalledAlbumFileDialogs())
        return dialogs->SaveAlbum(doc, albumPath);
    const std::atomic<bool> keepGoing{true};
    return AlbumFileWriter(doc).SaveAlbumFile(albumPath, keepGoing);
}
