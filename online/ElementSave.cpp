/*
 * Writes one element to a file in one of three forms: a rendered picture, a group archive or the
 * untouched source bytes. All three write through a QSaveFile, so the target keeps its old content
 * until the commit. Failures are shown to the user here, so a caller needs only the Result to
 * decide how to go on.
 */
#include "online/ElementSave.h"

#include "document/CRendImage.h"
#include "document/CResImage.h"
#include "document/EmbeddedImageList.h"
#include "elements/shapes/CBlockImage.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {

using Result = ElementSave::Result;

// Takes the cause from the file object, so it must be called while that object still holds the
// error of the failed step. Only a resource error is told as a full disk; other errors get the
// general storage message.
Result tellFailed(const QFileDevice& file, const QString& path)
{
    const QString cause = file.error() == QFileDevice::ResourceError ? QStringLiteral("disk is full,fail to write file!")
                                                                     : QStringLiteral("文件存储错误!");
    platform::ShowMessage(cause + QLatin1Char('\n') + QDir::toNativeSeparators(path), platform::MB_ICONERROR);
    return Result::Failed;
}

Result writeAll(const QString& path, const QByteArray& bytes)
{
    // A short write counts as a failure too, and the chain stops at the first step that fails, so
    // nothing is committed after a bad write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !platform::CommitSaveFile(file))
        return tellFailed(file, path);
    return Result::Written;
}

} // namespace

Result ElementSave::SaveEffect(CRendImage& copy, double scale, const QString& path)
{
    // This changes the element, one reason why the caller hands over a copy.
    copy.m_reRender = 1;
    const QImage* picture = copy.Render(0, 0, 0, 0, float(scale), nullptr, 0);
    if (!picture || picture->isNull()) {
        platform::ShowMessage(QStringLiteral("图片生成失败，没有保存!") + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                              platform::MB_ICONERROR);
        return Result::Failed;
    }
    // Opened only once a picture exists, so a failed rendering never touches the target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tellFailed(file, path);
    QImageWriter writer(&file, "png");
    if (!writer.write(*picture)) {
        // Marks the file as abandoned, so that a half-written PNG cannot replace the target.
        file.cancelWriting();
        return tellFailed(file, path);
    }
    if (!platform::CommitSaveFile(file))
        return tellFailed(file, path);
    return Result::Written;
}

QString ElementSave::GroupFileName(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the name's own suffix: a dot in a folder name is no suffix, and a
    // leading dot starts a name.
    const QString base = dot > 0 ? name.left(dot) : name;
    // The folder is the path without the name, slash included: "/a.b/pic.jpg" gives "/a.b/" and so
    // "/a.b/pic.blk", while ".pic" becomes ".pic.blk".
    const QString folder = path.left(path.size() - name.size());
    return folder + base + QStringLiteral(".blk");
}

Result ElementSave::SaveGroup(const CBlockImage& group, const platform::NamedStorage* storage, const QString& path)
{
    const QString target = GroupFileName(path);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return tellFailed(file, target);
    bool complete = true;
    try {
        platform::ArchiveWriter ar(file);
        // The identifier and the version come first, then the group's record, then its pictures.
        // This order is the file format, so a change here needs the same change in the reader.
        ar.WriteString(kFormatId);
        ar.WriteString(kVersion);
        std::vector<std::string> names;
        std::vector<uint32_t> kinds;
        group.CollectImageFiles(names, kinds);
        group.WriteRecord(ar);
        // A picture that cannot be embedded does not stop the save: the file is still committed,
        // the user is warned, and the result is Written.
        complete = WriteEmbeddedImages(ar, storage, names, kinds) == 1;
    } catch (const platform::ArchiveError&) {
        file.cancelWriting();
        return tellFailed(file, target);
    }
    if (!platform::CommitSaveFile(file))
        return tellFailed(file, target);
    if (!complete)
        platform::ShowMessage(QStringLiteral("部分照片在保存中出现错误，请择机重新保存！"), platform::MB_ICONWARNING);
    return Result::Written;
}

Result ElementSave::SaveSource(const CRendImage& element, const platform::NamedStorage* storage, const QString&,
                               const QString& path)
{
    if (element.m_storageKind == kImageFromFile) {
        // The check below needs its exists test: canonicalFilePath is empty for a missing file, so
        // two missing files would compare equal and pass as Written.
        const QString source = platform::StoredPathToLocal(element.m_name);
        // Copying a file onto itself leaves it as it is.
        if (QFileInfo(source).canonicalFilePath() == QFileInfo(path).canonicalFilePath() && QFileInfo::exists(path))
            return Result::Written;
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            platform::ShowMessage(QStringLiteral("文件并不存在!") + QLatin1Char('\n') + QDir::toNativeSeparators(source),
                                  platform::MB_ICONERROR);
            return Result::Failed;
        }
        return writeAll(path, in.readAll());
    }
    if (element.m_storageKind == kImageFromStorage) {
        // No working storage and no such stream are handled alike: both end in the message below.
        std::unique_ptr<QIODevice> stream = storage ? storage->OpenStream(element.m_name) : nullptr;
        if (!stream) {
            platform::ShowMessage(QStringLiteral("文件存储错误!") + QLatin1Char('\n') + QDir::toNativeSeparators(path),
                                  platform::MB_ICONERROR);
            return Result::Failed;
        }
        return writeAll(path, stream->readAll());
    }
    // An element of another kind has no source to copy, so no file is made and no message is
    // shown.
    return Result::Nothing;
}
