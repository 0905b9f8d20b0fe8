#include "document/AlbumFileWriter.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/EmbeddedImageList.h"
#include "document/PageRenderer.h"
#include "document/StorageBlobs.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
constexpr int kMaxListedPictures = 10;

QString failedPicturesMessage(const std::vector<std::string>& names)
{
    QString text = QString::fromUtf8("画册已保存，但以下图片无法读取，未能存入画册文件:");
    for (size_t i = 0; i < names.size() && i < kMaxListedPictures; ++i)
        text += QLatin1Char('\n') + platform::StoredPathToLocal(names[i]);
    if (names.size() > kMaxListedPictures)
        text += QStringLiteral("\n......");
    return text;
}
// The save failed: why, and where.
QString saveFailureMessage(const QString& path, int error)
{
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    QString cause;
    if (target.isDir())
        cause = QStringLiteral("这是一个文件夹");
    else if (!folder.isDir())
        cause = QStringLiteral("文件夹不存在");
    else if (error == ENOSPC || error == EDQUOT)
        cause = QStringLiteral("磁盘已满");
    else if (error == EACCES || error == EPERM || error == EROFS || !folder.isWritable())
        cause = QStringLiteral("没有写入的权限");
    else
        cause = QString::fromLocal8Bit(std::strerror(error));
    return QStringLiteral("出现错误，无法完成操作!\n%1：%2").arg(cause, QDir::toNativeSeparators(target.absoluteFilePath()));
}
} // namespace

AlbumFileWriter::AlbumFileWriter(CFolvexDoc& doc) : m_doc(doc) {}

void AlbumFileWriter::writeThumbnail(platform::ArchiveWriter& ar)
{
    QImage thumbnail(kThumbnailSize, kThumbnailSize, QImage::Format_RGB888);
    thumbnail.fill(Qt::white);
    if (const CCanvasUndo* cover = m_doc.GetAlbum()->GetCurrentPage(0)) {
        QPainter painter(&thumbnail);
        PageRenderer::DrawFitted(*cover, painter, QRectF(0, 0, kThumbnailSize, kThumbnailSize));
    }
    // A thumbnail that cannot be encoded is stored as none; the file stays whole.
    (void)WriteBitmapBlob(thumbnail, "image/jpeg", ar);
}

int AlbumFileWriter::WriteAlbumFile(platform::ArchiveWriter& ar)
{
    platform::WriteContext& context = ar.Context();
    m_failedPictures.clear();
    try {
        std::vector<std::string> names;
        std::vector<uint32_t> kinds;
        m_doc.GetAlbum()->ListAllUsedFiles(names, kinds);
        const int n = static_cast<int>(std::min(names.size(), kinds.size()));

        m_doc.m_fileVersion = kFileVersion;
        ar.WriteString(m_doc.m_formatId);
        ar.WriteI32(m_doc.m_fileVersion);
        for (const std::string& property : m_doc.m_properties)
            ar.WriteString(property);
        context.SetPosition(200 / (n + 3));

        writeThumbnail(ar);
        context.SetPosition(400 / (n + 3));

        m_doc.GetAlbum()->WriteRecord(ar);
        // The records mark their damage in the write's context.
        if (context.Failed())
            return kWriteFailed;
        if (!context.KeepGoing())
            return kWriteCancelled;
        context.SetPosition(600 / (n + 3));

        ar.WriteI32(n);
        platform::NamedStorage* storage = m_doc.GetWorkingStorage();
        for (int i = 0; i < n; ++i) {
            // Every announced entry is written, or the write is given up as a
            // whole: a cancelled save is thrown away by its caller.
            if (!context.KeepGoing())
                return kWriteCancelled;
            const auto kind = static_cast<int32_t>(kinds[i]);
            // Only files and streams have bytes to embed; the program's own
            // pictures travel as their names.
            const bool carriesBytes =
                kind == EmbeddedImageList::kFileSource || kind == EmbeddedImageList::kStreamSource;
            if (!EmbeddedImageList::WriteEntry(ar, storage, names[i], kind) && carriesBytes)
                m_failedPictures.push_back(names[i]);
            context.SetPosition((i + 4) * 200 / (n + 3));
        }
        return context.KeepGoing() ? kWritten : kWriteCancelled;
    } catch (const platform::ArchiveError& e) {
        // Told by the save, which knows the file.
        context.MarkFailed(nullptr, e.cause());
        return kWriteFailed;
    }
}

int AlbumFileWriter::SaveAlbumFile(const QString& path, const std::atomic<bool>& keepGoing,
                                   platform::ProgressState* progress)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        platform::ShowMessage(saveFailureMessage(path, errno));
        return platform::IDCANCEL;
    }
    // The save's own: cancelled by the caller's flag, its position shown in
    // the job's progress.
    platform::WriteContext context(&keepGoing, progress);
    platform::ArchiveWriter ar(file, context);
    const int written = WriteAlbumFile(ar);
    if (written == kWriteCancelled) {
        file.cancelWriting();
        return platform::IDCANCEL;
    }
    // The album reaches the disk before it replaces the previous one.
    errno = 0;
    const bool flushed = written == kWritten && file.flush() && ::fsync(file.handle()) == 0;
    if (!flushed || !file.commit()) {
        int error = errno;
        file.cancelWriting();
        // A record that could not be written says so as it gives it; a file
        // error is told with the file.
        const std::optional<platform::ArchiveCause> cause = context.FirstCause();
        const bool fileError = cause && *cause <= platform::ArchiveCause::ReadWrite;
        if (fileError && *cause == platform::ArchiveCause::DiskFull)
            error = ENOSPC;
        if (!fileError && !context.Message().isEmpty())
            context.ShowMessageOnce();
        else
            platform::ShowMessage(saveFailureMessage(path, error ? error : EIO));
        return platform::IDCANCEL;
    }
    if (!m_failedPictures.empty())
        platform::ShowMessage(failedPicturesMessage(m_failedPictures), platform::MB_ICONWARNING);
    return platform::IDOK;
}
