/*
 * Shared steps for reading library files. ReadLibraryFile wraps a caller's read and folds every
 * kind of error it detects into one result. ReadEmbeddedPictures can run inside such a read,
 * recording the streams it makes so that the caller can pass them to DropStreams on failure.
 * ScratchPictures supplies a temporary storage for reads that should leave no streams in the
 * album.
 */
#include "library/TemplateReading.h"

#include "document/CurrentWorkingStorage.h"
#include "document/EmbeddedImageList.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/RegularFile.h"

#include <QFile>

LibraryFileRead ReadLibraryFile(const QString& path, const std::function<void(platform::ArchiveReader&)>& read)
{
    LibraryFileRead result;
    QFile file;
    // A file that cannot be opened comes back with opened false and damaged false, so callers can
    // tell it from a damaged one.
    if (!platform::OpenRegularFile(file, path))
        return result;
    result.opened = true;
    // Inner records mark damage in the read's context; the caller tells the
    // user, once.
    platform::ScopedMessageCapture quiet;
    platform::ReadContext context;
    try {
        platform::ArchiveReader ar(file, context);
        read(ar);
    } catch (const platform::ArchiveError& e) {
        result.damaged = true;
        result.cause = e.cause();
    }
    // The read may return normally and still have failed: an inner record can note an error in the
    // context or only issue a message. A cause already taken from a thrown error is kept over the
    // context's first one.
    if (context.Failed() || !context.Message().isEmpty() || !quiet.Messages().isEmpty()) {
        result.damaged = true;
        if (!result.cause)
            result.cause = context.FirstCause();
    }
    return result;
}

void ReadEmbeddedPictures(platform::ArchiveReader& ar, platform::NamedStorage* storage,
                          std::vector<std::string>& oldNames, std::vector<std::string>& newNames,
                          std::vector<std::string>& made)
{
    const int32_t n = EmbeddedImageList::ReadCount(ar);
    for (int32_t i = 0; i < n; ++i) {
        EmbeddedImageList::Entry entry = EmbeddedImageList::ReadEntry(ar, storage);
        // Noted at once, because a later ReadEntry may throw and the caller then needs the streams
        // made so far. Both name lists grow only after an entry is read, so they stay equally
        // long.
        if (entry.copied && storage)
            made.push_back(entry.newName);
        newNames.push_back(entry.TakeRename());
        oldNames.push_back(std::move(entry.oldName));
    }
}

bool IsThumbnailSize(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxThumbnailSide && height <= kMaxThumbnailSide;
}

ScratchPictures::ScratchPictures() : m_storage(platform::NamedStorage::CreateTemporary(QStringLiteral("thumb")))
{
    if (m_storage)
        m_scope = std::make_unique<ScopedWorkingStorage>(m_storage.get());
}

// The scope ends before its storage goes.
ScratchPictures::~ScratchPictures()
{
    m_scope.reset();
}

void DropStreams(platform::NamedStorage* storage, const std::vector<std::string>& made)
{
    if (!storage)
        return;
    // Cleanup after a failure already told: a stream left is named by nothing.
    for (const std::string& name : made)
        (void)storage->DeleteStream(name);
}

QString TemplateDamageMessage(std::optional<platform::ArchiveCause> cause)
{
    // A missing cause is not equal to EndOfFile and so gets the general message.
    return cause == platform::ArchiveCause::EndOfFile ? QStringLiteral("文件格式错误!")
                                                      : QStringLiteral("模板文件出错！");
}
