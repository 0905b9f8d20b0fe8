#include "online/UploadFile.h"

#include "document/AlbumPageSnapshot.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/FolderHelpers.h"
#include "document/PageRenderer.h"
#include "document/SlotsInOrder.h"
#include "imaging/JpegWriter.h"
#include "imaging/RunOnThreads.h"
#include "platform/Archive.h"
#include "platform/ArchiveError.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

using U = tagUSERINFO;

namespace {

constexpr double kMmPerInch = 25.4;
// What the pages under way and their bands may hold at once.
constexpr int64_t kOutputBudget = int64_t(200) << 20;

QString generatingText(int done, int total)
{
    return QStringLiteral("画册数据生成中(第%1面/共%2面)......").arg(done).arg(total);
}

void setDone(platform::ProgressState& progress, int done, int total)
{
    progress.SetStatus(generatingText(done, total));
    progress.SetPosition(total > 0 ? static_cast<int>(int64_t(done) * platform::ProgressState::kMaxPosition / total)
                                   : platform::ProgressState::kMaxPosition);
}

QString pageFailure(int slot)
{
    return QStringLiteral("第%1面画册数据无法生成，画册没有提交。").arg(slot + 1);
}

[[nodiscard]] bool encode(const QImage& page, int format, QIODevice& target)
{
    if (format == 0)
        return WriteJpeg(page, target);
    QImageWriter writer(&target, production_output::Extension(format));
    return writer.write(page);
}

[[nodiscard]] bool going(const platform::ProgressState& progress)
{
    return progress.keepGoing && progress.running;
}

// Pages under way at once: as many as the cores and a memory budget hold of
// the largest page. A page holds its pictures (and the page itself where it
// is composed whole) from its start to its end; the bands being composed and
// encoded are a core's each whatever the number of pages, so they are
// counted once for every core (measured on 3600-pixel square pages of four
// photos, 34 MB of pictures: four pages under way keep more cores busy than
// three, and a page with a page-sized photo background stays alone).
int pagesInFlight(const CAlbumData& album)
{
    const int cores = int(UsableCores());
    OutputRenderOptions options;
    options.albumSize = true;
    int64_t largest = 1, band = 0;
    for (int slot = 0; slot < album.GetSlotCount(); ++slot) {
        CCanvasUndo* page = album.GetCurrentPage(slot);
        if (!page)
            continue;
        PageContent content = PageContentOf(*page, &album);
        content.geometry.PlaceSlot(album, slot, false);
        largest = std::max(largest, PageRenderer::OutputBytesHeld(content, options));
        band = std::max(band, PageRenderer::OutputBandBytes(content, options));
    }
    return PagesInFlight(largest, cores, kOutputBudget, band * cores);
}

} // namespace

bool SlotRenderer::WriteJpeg(int slot, QIODevice& device) const
{
    if (m_jpeg)
        return m_jpeg(slot, device);
    const QImage page = (*this)(slot, false);
    return !page.isNull() && ::WriteJpeg(page, device);
}

SlotRenderer RendererOf(std::shared_ptr<const AlbumPageSnapshot> pages)
{
    SlotRenderer::Picture picture = [pages](int slot, bool transparent) {
        return pages ? pages->RenderSlot(slot, {}, transparent) : QImage();
    };
    SlotRenderer::Jpeg jpeg = [pages](int slot, QIODevice& device) {
        return pages && pages->WriteSlotJpeg(slot, device);
    };
    return SlotRenderer(std::move(picture), std::move(jpeg));
}

std::array<int32_t, 4> CoverLayoutValues(const CAlbumData& album)
{
    // As the canvas places the cover.
    int32_t allowance = album.m_softCoverAllowance;
    if (album.m_binding == 1 || album.m_binding == 2)
        allowance = std::max(album.m_hardCoverWidening, album.m_softCoverAllowance);
    const QSizeF size = album.GetSpreadSize(0);
    const int32_t v = static_cast<int32_t>(float(size.width()) * 0.5f - allowance * 0.5f);
    const int32_t o = static_cast<int32_t>(float(size.height()) - allowance);
    return {v - album.m_reservedWidth, o - album.m_reservedHeight, v, o};
}

int64_t WriteUploadFile(const QString& path, const tagUSERINFO& source, const CAlbumData& album,
                        const SlotRenderer& render, platform::ProgressState& progress, QString* failure)
{
    tagUSERINFO record = source;
    record[U::OrderNumber].clear();
    const float dpiX = album.m_resolutionX, dpiY = album.m_resolutionY;
    QString why;
    int64_t length = 0;
    QFile file(path);
    try {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw platform::ArchiveError(platform::ArchiveCause::BadPath, file.errorString().toStdString());
        platform::ArchiveWriter ar(file);
        for (U::Field f : {U::AlbumType, U::OrderNumber, U::AccountId, U::Address, U::FullName, U::HomePhone, U::Mobile,
                           U::SubmitDate})
            ar.WriteString(record[f]);
        ar.WriteI32(record.quantity);
        ar.WriteI32(record.pageCount);
        ar.WriteI32(record.invoice);
        ar.WriteFloat(record.totalPrice);
        const std::array<int32_t, 4> layout = CoverLayoutValues(album);
        for (int i = 0; i < 4; ++i)
            ar.WriteI32(static_cast<int32_t>(layout[std::size_t(i)] * (i % 2 == 0 ? dpiX : dpiY) / kMmPerInch));
        const int total = album.GetSlotCount();
        ar.WriteI32(total);
        setDone(progress, 0, total);
        std::optional<platform::ArchiveError> writeError;
        const std::function<QByteArray(int)> produce = [&](int slot) {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            if (!render.WriteJpeg(slot, buffer))
                jpeg.clear();
            return jpeg;
        };
        const std::function<bool(int, QByteArray&&)> consume = [&](int slot, QByteArray&& jpeg) {
            if (jpeg.isEmpty()) {
                why = pageFailure(slot);
                return false;
            }
            try {
                ar.WriteI32(static_cast<int32_t>(jpeg.size()));
                ar.WriteRaw(jpeg.constData(), jpeg.size());
            } catch (const platform::ArchiveError& e) {
                writeError = e;
                return false;
            }
            setDone(progress, slot + 1, total);
            return true;
        };
        // A page not written has set why or writeError, or the job was cancelled: each is checked below.
        // A page made holds only its JPEG: as many again may wait for one before them that takes longer.
        const int inFlight = pagesInFlight(album);
        (void)ProduceInOrder<QByteArray>(
            total, inFlight, produce, consume, [&] { return going(progress); }, inFlight);
        if (writeError)
            throw *writeError;
        if (!file.flush())
            throw platform::ArchiveError(errno == ENOSPC ? platform::ArchiveCause::DiskFull
                                                         : platform::ArchiveCause::ReadWrite,
                                         file.errorString().toStdString());
        if (why.isEmpty() && going(progress))
            length = file.size();
    } catch (const platform::ArchiveError& e) {
        why = QString::fromUtf8(e.cause() == platform::ArchiveCause::DiskFull ? "磁盘已满!"
                                : e.isFileError()                             ? "数据存储发生错误!"
                                                                              : "文件格式错误!");
        length = 0;
    }
    file.close();
    if (failure)
        *failure = why;
    return length;
}

namespace production_output {

namespace {
constexpr const char* kExtensions[] = {"jpg", "png", "bmp", "gif"};
constexpr const char* kMimeTypes[] = {"image/jpeg", "image/png", "image/bmp", "image/gif"};
} // namespace

const char* Extension(int format)
{
    return format >= 0 && format < 4 ? kExtensions[format] : "";
}

const char* MimeType(int format)
{
    return format >= 0 && format < 4 ? kMimeTypes[format] : "";
}

bool CanWrite(int format)
{
    if (format == 4)
        return true;
    return format >= 0 && format < 4 && QImageWriter::supportedMimeTypes().contains(QByteArray(kMimeTypes[format]));
}

QString KeptPagePath(const QString& folder, int page, const QString& extension)
{
    const QDir dir(folder);
    for (int k = 1; k < 100000; ++k) {
        const QString path = dir.filePath(QStringLiteral("page%1_%2.%3").arg(page).arg(k).arg(extension));
        if (!QFileInfo::exists(path))
            return path;
    }
    return {};
}

Result Write(const Request& request, const CAlbumData& album, const SlotRenderer& render,
             platform::ProgressState& progress)
{
    Result result;
    if (!CanWrite(request.format) || request.format == 4)
        return result;
    const QString extension = QString::fromLatin1(Extension(request.format));
    if (!CreateFolderPath(request.folder) && !QFileInfo(request.folder).isDir()) {
        result.failed << request.folder;
        return result;
    }
    const QDir dir(request.folder);
    const int total = album.GetSlotCount();
    setDone(progress, 0, total);
    int answer = 0;
    int written = 0;
    const bool transparent = request.format == 1;
    // Rendered and encoded side by side, named and written in page order.
    const std::function<std::optional<QByteArray>(int)> produce = [&](int slot) {
        std::optional<QByteArray> out;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (request.format == 0) {
            if (render.WriteJpeg(slot, buffer))
                out = std::move(bytes);
            return out;
        }
        const QImage page = render(slot, transparent);
        if (!page.isNull() && encode(page, request.format, buffer))
            out = std::move(bytes);
        return out;
    };
    const std::function<bool(int, std::optional<QByteArray>&&)> consume = [&](int slot,
                                                                              std::optional<QByteArray>&& bytes) {
        QString path = dir.filePath(QStringLiteral("page%1.%2").arg(slot).arg(extension));
        if (QFileInfo::exists(path)) {
            if (answer != OverwriteAll && answer != KeepAll)
                answer = request.askOverwrite
                             ? request.askOverwrite(QStringLiteral("文件：%1已经存在，是否覆盖(Y/N)?").arg(path))
                             : OverwriteAll;
            if (answer == Keep || answer == KeepAll)
                path = KeptPagePath(request.folder, slot, extension);
        }
        QSaveFile out(path);
        const bool ok = !path.isEmpty() && bytes && out.open(QIODevice::WriteOnly) &&
                        out.write(*bytes) == bytes->size() && platform::CommitSaveFile(out);
        if (!ok)
            result.failed << (path.isEmpty() || !bytes ? pageFailure(slot) : path);
        setDone(progress, slot + 1, total);
        ++written;
        return going(progress);
    };
    // Whether every page was written is counted by consume (written).
    (void)ProduceInOrder<std::optional<QByteArray>>(total, pagesInFlight(album), produce, consume,
                                                    [&] { return going(progress); });
    const int slot = written;
    result.complete = slot == total && result.failed.isEmpty();
    return result;
}

} // namespace production_output
