#include "library/AlbumTypeFile.h"

#include "document/RectFitting.h"
#include "document/StorageBlobs.h"
#include "document/StorageNameHelpers.h"
#include "document/ThumbCache.h"
#include "library/LibraryFiles.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include <vector>

namespace {

// Three strings of at least their length byte, 18 four-byte numbers and the
// 8-byte reserved area.
constexpr int kMinRecordSize = 3 + 18 * 4 + 8;
constexpr int kIconSize = 100;

QString readPath(const QString& path)
{
    return path.isEmpty() ? library_files::FindFile(library_files::kAlbumTypeFile) : path;
}

tagALBUMTYPE readRecord(platform::ArchiveReader& ar)
{
    tagALBUMTYPE t;
    t.name = ar.ReadString();
    t.category = ar.ReadI32();
    t.singlePage = ar.ReadI32();
    t.binding = ar.ReadI32();
    t.displayOrder = ar.ReadI32();
    t.spreadEditAllowed = ar.ReadI32();
    t.description = ar.ReadString();
    t.coverWidening = ar.ReadI32();
    t.softCoverAllowance = ar.ReadI32();
    t.basePageCount = ar.ReadI32();
    t.basePrice = ar.ReadI32();
    t.spineThickness = ar.ReadI32();
    t.pageWidth = ar.ReadFloat();
    t.pageHeight = ar.ReadFloat();
    // Stored as one 8-byte block: the two int32 in a row.
    t.reservedWidth = ar.ReadI32();
    t.reservedHeight = ar.ReadI32();
    t.dpiX = ar.ReadFloat();
    t.dpiY = ar.ReadFloat();
    t.butterflyAllowed = ar.ReadI32();
    t.builtIn = ar.ReadI32();
    t.bindingChangeable = ar.ReadI32();
    t.sizeEditable = ar.ReadI32();
    t.iconFile = ar.ReadString();
    return t;
}

void writeRecord(platform::ArchiveWriter& ar, const tagALBUMTYPE& t)
{
    ar.WriteString(t.name);
    ar.WriteI32(t.category);
    ar.WriteI32(t.singlePage);
    ar.WriteI32(t.binding);
    ar.WriteI32(t.displayOrder);
    ar.WriteI32(t.spreadEditAllowed);
    ar.WriteString(t.description);
    ar.WriteI32(t.coverWidening);
    ar.WriteI32(t.softCoverAllowance);
    ar.WriteI32(t.basePageCount);
    ar.WriteI32(t.basePrice);
    ar.WriteI32(t.spineThickness);
    ar.WriteFloat(t.pageWidth);
    ar.WriteFloat(t.pageHeight);
    ar.WriteI32(t.reservedWidth);
    ar.WriteI32(t.reservedHeight);
    ar.WriteFloat(t.dpiX);
    ar.WriteFloat(t.dpiY);
    ar.WriteI32(t.butterflyAllowed);
    ar.WriteI32(t.builtIn);
    ar.WriteI32(t.bindingChangeable);
    ar.WriteI32(t.sizeEditable);
    ar.WriteString(t.iconFile);
}

// The type count, bounded by what the file can hold.
int32_t readTypeCount(platform::ArchiveReader& ar)
{
    const int32_t count = ar.ReadI32();
    if (count < 0 || int64_t(count) * kMinRecordSize > ar.Remaining())
        throw platform::ArchiveError(platform::ArchiveCause::EndOfFile, "type count exceeds the file");
    return count;
}

// A user's picture file made into the 100 x 100 icon stream; the stream's
// name, or empty when the file is no picture. Only absolute paths of regular
// files are opened: a stream name that was not found is no path relative to
// wherever the program runs, and a FIFO would block.
std::string makeIconStream(const std::string& storedPath, platform::NamedStorage& storage)
{
    const QString path = platform::StoredPathToLocal(storedPath);
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile())
        return {};
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    QImage icon(kIconSize, kIconSize, QImage::Format_RGB888);
    icon.fill(Qt::white);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF target =
            FitRectFKeepAspect(0, 0, kIconSize, kIconSize, float(picture.width()), float(picture.height()));
        painter.drawImage(target, picture);
    }
    return SaveBitmapAsJpegStream(icon, &storage);
}

} // namespace

bool LoadAlbumTypes(AlbumTypeList& list, int minimumDisplayOrder, const QString& path)
{
    list.clear();
    QFile file(readPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        platform::ArchiveReader ar(file);
        ar.ReadString(); // the tag is not compared
        const int32_t count = readTypeCount(ar);
        for (int32_t i = 0; i < count; ++i) {
            tagALBUMTYPE type = readRecord(ar);
            if (type.displayOrder >= minimumDisplayOrder)
                list.push_back(std::move(type));
        }
        return true;
    } catch (const platform::ArchiveError&) {
        return false;
    }
}

void LoadAlbumTypeIcons(platform::NamedStorage* storage, const QString& path, AlbumTypeList& list)
{
    QFile file(readPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        platform::ArchiveReader ar(file);
        ar.ReadString();
        const int32_t count = readTypeCount(ar);
        for (int32_t i = 0; i < count; ++i) {
            const tagALBUMTYPE stored = readRecord(ar);
            for (tagALBUMTYPE& type : list) {
                if (type.name == stored.name)
                    type.notInStoredFile = 0;
            }
        }
        const int32_t iconCount = ar.ReadI32();
        if (ar.ReadString() != kThumbCacheTag)
            return;
        for (int32_t k = 0; k < iconCount; ++k) {
            const std::string key = ar.ReadString();
            const std::string streamName = "albumthumbfile" + std::to_string(k) + ".jpg";
            if (size_t(k) < list.size() && list[size_t(k)].iconFile == key)
                list[size_t(k)].iconFile = streamName;
            // A stream the storage refuses is an icon less; the read stays in step.
            (void)CopyArchiveBlobToStream(streamName, storage, ar);
        }
    } catch (const platform::ArchiveError&) {
        // What was read stays; the rest of the icons are lost to the save.
    }
}

bool SaveAlbumTypes(AlbumTypeList& list, const platform::NamedStorage* iconSource)
{
    if (list.empty())
        return true;
    std::unique_ptr<platform::NamedStorage> temp = platform::NamedStorage::CreateTemporary();
    if (!temp)
        return false;

    for (tagALBUMTYPE& type : list)
        type.notInStoredFile = 1;
    LoadAlbumTypeIcons(temp.get(), QString(), list);

    // Each type's icon comes from the stored file's icons (now in the
    // temporary storage) when the file holds the type, else from iconSource.
    // Saves without an icon source (the manager's) make missing icons from
    // the picture files the user chose, new types' included; with an icon
    // source (a pack's) icons come as streams only.
    std::vector<const platform::NamedStorage*> sources(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        tagALBUMTYPE& type = list[i];
        const bool stored = type.notInStoredFile == 0;
        sources[i] = stored ? temp.get() : iconSource;
        if (iconSource || (stored && StorageElementExists(*temp, type.iconFile)))
            continue;
        const std::string stream = makeIconStream(type.iconFile, *temp);
        if (!stream.empty()) {
            type.iconFile = stream;
            sources[i] = temp.get();
        }
    }

    QSaveFile file(library_files::UserFilePath(library_files::kAlbumTypeFile));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        platform::ArchiveWriter ar(file);
        ar.WriteString(kAlbumTypeFileTag);
        ar.WriteI32(static_cast<int32_t>(list.size()));
        for (const tagALBUMTYPE& type : list)
            writeRecord(ar, type);
        ar.WriteI32(static_cast<int32_t>(list.size()));
        ar.WriteString(kThumbCacheTag);
        for (size_t i = 0; i < list.size(); ++i) {
            ar.WriteString(list[i].iconFile);
            // An icon that cannot be read is stored as none; the file stays whole.
            (void)WriteStreamBlob(ar, sources[i], list[i].iconFile);
        }
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return false;
    }
    return platform::CommitSaveFile(file);
}
