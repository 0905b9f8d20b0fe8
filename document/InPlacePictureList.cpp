#include "document/InPlacePictureList.h"

#include "document/CAlbumData.h"
#include "document/PhotoFailureNotice.h"
#include "platform/Archive.h"
#include "platform/CrossThread.h"

#include <QCoreApplication>

#include <string_view>
#include <unordered_set>
#include <utility>

InPlacePictureList::InPlacePictureList(platform::NamedStorage& storage,
                                       std::shared_ptr<const platform::NamedStorage::OutsideFile> file,
                                       std::function<void(int error)> done)
    : m_storage(storage), m_file(std::move(file)), m_copyDone(std::move(done))
{
}

void InPlacePictureList::ReadHeaders(platform::ArchiveReader& ar, int32_t count, platform::ReadContext& context)
{
    m_placed.reserve(size_t(count));
    for (int32_t i = 0; i < count && context.KeepGoing() && !context.Failed(); ++i) {
        m_placed.push_back(EmbeddedImageList::ReadPlacedEntry(ar, m_file.get()));
        context.SetPosition((i + 2) * 200 / (count + 1));
    }
    m_oldNames.resize(m_placed.size());
    m_newNames.resize(m_placed.size());
    m_listed.assign(m_placed.size(), false);
}

void InPlacePictureList::listEntry(size_t i)
{
    EmbeddedImageList::Entry entry = EmbeddedImageList::ListPlacedEntry(m_placed[i], m_storage, m_file);
    // The page keeps the picture's reference and shows it as missing.
    m_lostPictures = m_lostPictures || !entry.copied;
    m_newNames[i] = entry.TakeRename();
    m_oldNames[i] = std::move(entry.oldName);
    m_listed[i] = true;
}

void InPlacePictureList::ListFirstPage(CAlbumData& album)
{
    const std::vector<std::string> used = album.SlotUsedFiles(kFirstShownSlot);
    const std::unordered_set<std::string_view> shown(used.begin(), used.end());
    // Every entry of a name the page uses: a name takes the new name of its
    // first entry that has one, as though the whole list had been read.
    for (size_t i = 0; i < m_placed.size(); ++i) {
        if (shown.count(m_placed[i].name) != 0)
            listEntry(i);
    }
    album.RenameUsedFilesInSlots(m_oldNames, m_newNames, kFirstShownSlot, kFirstShownSlot + 1);
}

void InPlacePictureList::ListRest(CAlbumData& album)
{
    if (m_finished)
        return;
    m_storage.CopyInOutsideFile(m_file, std::move(m_copyDone));
    for (size_t i = 0; i < m_placed.size(); ++i) {
        if (!m_listed[i])
            listEntry(i);
    }
    album.RenameUsedFilesInSlots(m_oldNames, m_newNames, 0, kFirstShownSlot);
    album.RenameUsedFilesInSlots(m_oldNames, m_newNames, kFirstShownSlot + 1, album.m_pageSlots.size());
    // Listed before anything can autosave an album that names them.
    m_storage.FinishOutsideListing(true);
    m_finished = true;
    if (!m_lostPictures)
        return;
    // Told once the open is over, as the read's worker tells it: a message
    // box here would let events through to an album still being opened.
    if (QCoreApplication* app = QCoreApplication::instance())
        platform::PostTo(app, &NotifyPhotoLoadFailure);
    else
        NotifyPhotoLoadFailure();
}
