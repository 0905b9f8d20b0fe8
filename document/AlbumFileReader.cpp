#include "document/AlbumFileReader.h"

#include "document/AlbumReadContext.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CurrentWorkingStorage.h"
#include "document/EmbeddedImageList.h"
#include "document/InPlacePictureList.h"
#include "document/PhotoFailureNotice.h"
#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include "platform/CrossThread.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>

namespace {
// On the storage's thread, once the album is shown: the pictures not copied
// in are still read from the album file, so nothing is lost; the user is
// told that the working storage could not take them (most likely a full
// disk). Posted, never waited for: the GUI thread may be waiting for this
// thread to end.
void tellTakeInFailure(int error)
{
    if (error == 0)
        return;
    const QString text = QString::fromUtf8(error == ENOSPC ? "硬盘空间不足!" : "文件读写错误!");
    if (QCoreApplication* app = QCoreApplication::instance())
        platform::PostTo(app, [text] { platform::ShowMessage(text); });
    else
        platform::ShowMessage(text);
}
} // namespace

AlbumFileReader::AlbumFileReader(const AlbumFileContents& into) : m_into(into) {}

AlbumFileReader::AlbumFileReader(CFolvexDoc& doc)
    : m_into{*doc.GetAlbum(), doc.GetWorkingStorage(), doc.m_properties, doc.m_fileVersion}
{
}

int AlbumFileReader::ReadAlbumFile(const QString& path, const std::atomic<bool>& keepGoing,
                                   platform::ProgressState* progress)
{
    // The read's own: cancelled by the caller's flag, its position shown in
    // the job's progress.
    AlbumReadContext context(&keepGoing, progress);
    readAlbumFile(path, context);
    m_failed = context.Failed();
    if (m_into.failed)
        *m_into.failed = m_failed;
    if (m_into.missingResources)
        *m_into.missingResources = std::move(context.missingResources);
    // Whatever went wrong is said once, here.
    context.ShowMessageOnce();
    return keepGoing ? platform::IDOK : platform::IDCANCEL;
}

void AlbumFileReader::readCopiedPictures(platform::ArchiveReader& ar, int32_t n, CAlbumData& album,
                                         platform::ReadContext& context)
{
    platform::NamedStorage* storage = m_into.storage;
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    bool lostPictures = false;
    std::unique_ptr<platform::NamedStorage::Pack> pack = storage && n > 0 ? storage->CreatePack() : nullptr;
    for (int32_t i = 0; i < n && context.KeepGoing() && !context.Failed(); ++i) {
        EmbeddedImageList::Entry entry = EmbeddedImageList::ReadEntry(ar, storage, false, pack.get());
        // The page keeps the picture's reference and shows it as missing.
        lostPictures = lostPictures || !entry.copied;
        newNames.push_back(entry.TakeRename());
        oldNames.push_back(std::move(entry.oldName));
        context.SetPosition((i + 2) * 200 / (n + 1));
    }
    // Listed before anything can autosave an album that names them. Should
    // the list not be written (a full disk), the pictures still read in
    // this run, and the autosave, which needs the same disk, says the disk
    // is full.
    if (pack)
        (void)pack->Close();
    album.RenameAllUsedFiles(oldNames, newNames);
    if (lostPictures)
        NotifyPhotoLoadFailure();
}

void AlbumFileReader::readAlbumFile(const QString& path, platform::ReadContext& context)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Reported, and the open fails: the document keeps the album it had.
        context.MarkFailed(file.exists() ? "文件读写错误!" : "文件并不存在!");
        return;
    }

    CAlbumData& album = m_into.album;
    platform::NamedStorage* storage = m_into.storage;
    // Picture references of the pages read into the album's own storage.
    const ScopedWorkingStorage scope(storage);
    try {
        platform::ArchiveReader ar(file, context);
        ar.ReadAhead();
        const std::string id = ar.ReadString();
        if (id != CFolvexDoc::kFormatId && id != CFolvexDoc::kOtherFormatId) {
            // An older album file: a bare album data record from the first byte.
            for (std::string& property : m_into.properties)
                property.clear();
            m_into.fileVersion = 0;
            ar.device().seek(0);
            platform::ArchiveReader bare(file, context);
            bare.ReadAhead();
            album.ReadRecord(bare, CAlbumData::kClassInfo.schema);
        } else {
            // The pictures are left in the album file and read there until
            // a thread of the storage has copied them in: the first page
            // waits for the record and the check of the list's headers, not
            // for the pictures' bytes. That thread copies the whole file
            // from when the first page's pictures are listed, so the open
            // costs about a copy of the file. Without a handle on the file,
            // they are copied as they are read, into one file for all (a
            // file each costs more to make and to delete than the bytes
            // cost to copy).
            m_into.fileVersion = ar.ReadI32();
            for (std::string& property : m_into.properties)
                property = ar.ReadString();
            // A thumbnail the storage refuses is drawn again at the next save.
            (void)CopyArchiveBlobToStream(CFolvexDoc::kThumbnailStream, storage, ar);
            album.ReadRecord(ar, CAlbumData::kClassInfo.schema);
            if (!context.Failed()) {
                const int32_t n = EmbeddedImageList::ReadCount(ar);
                const std::shared_ptr<const platform::NamedStorage::OutsideFile> outside =
                    storage ? platform::NamedStorage::HoldOutsideFile(file.handle()) : nullptr;
                // A failed read drops it on the way out, before any copy.
                std::unique_ptr<InPlacePictureList> inPlace =
                    outside ? std::make_unique<InPlacePictureList>(*storage, outside, &tellTakeInFailure) : nullptr;
                if (inPlace) {
                    inPlace->ReadHeaders(ar, n, context);
                    if (context.KeepGoing() && !context.Failed()) {
                        inPlace->ListFirstPage(album);
                        if (m_into.rest)
                            *m_into.rest = std::move(inPlace);
                        else
                            inPlace->ListRest(album);
                    }
                } else {
                    readCopiedPictures(ar, n, album, context);
                }
            }
        }
    } catch (const platform::ArchiveError& e) {
        context.MarkFailed(e, "文件格式错误!");
    }
}
