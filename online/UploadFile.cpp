#include "online/UploadFile.h"

#include "document/CAlbumData.h"
#include "document/FolderHelpers.h"
#include "imaging/JpegWriter.h"
#include "platform/Archive.h"
#include "platform/ArchiveError.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ProgressState.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using U = tagUSERINFO;

namespace {

constexpr double kMmPerInch = 25.4;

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

bool encode(const QImage& page, int format, QIODevice& target)
{
    if (format == 0)
        return WriteJpeg(page, target);
    QImageWriter writer(&target, production_output::Extension(format));
    return writer.write(page);
}

// Renders and encodes the pages on a few threads, ahead of the writer, and
// hands them over in page order. At most `window` pages are under way or
// waiting at once, so memory stays that of a few pages however many the
// album has; the window follows the page size.
class PageEncoder {
public:
    PageEncoder(const CAlbumData& album, const SlotRenderer& render, const platform::ProgressState& progress)
        : m_render(render), m_progress(progress), m_total(album.GetSlotCount())
    {
        int64_t largest = 1;
        for (int slot = 0; slot < std::min(m_total, 2); ++slot) {
            const QSizeF mm = album.GetSpreadSize(slot);
            largest = std::max<int64_t>(largest, int64_t(mm.width() * album.m_resolutionX / 25.4) *
                                                     int64_t(mm.height() * album.m_resolutionY / 25.4) * 4);
        }
        const int cores = std::max(1, QThread::idealThreadCount());
        m_window = static_cast<int>(std::clamp<int64_t>(kPixelBudget / largest, 1, std::min(cores, 8)));
        for (int i = 0; i < std::min(m_window, m_total); ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~PageEncoder()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    PageEncoder(const PageEncoder&) = delete;
    PageEncoder& operator=(const PageEncoder&) = delete;

    // The JPEG of the slot, empty when it could not be made; false when the
    // run was stopped first.
    bool Take(int slot, QByteArray& jpeg)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (stopped())
                return false;
            const auto it = m_done.find(slot);
            if (it != m_done.end()) {
                jpeg = std::move(it->second);
                m_done.erase(it);
                ++m_taken;
                m_changed.notify_all();
                return true;
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(50));
        }
    }

private:
    // A print-size page (50 MB of pixels and more) goes alone: its photos and
    // encoding bands already use the free cores, and more pages at once only
    // add memory (measured: faster and 217 MiB instead of 313 MiB at two).
    static constexpr int64_t kPixelBudget = 64LL * 1024 * 1024;

    bool stopped() const { return m_stop || !m_progress.keepGoing || !m_progress.running; }

    void work()
    {
        for (;;) {
            int slot = 0;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stop || m_next >= m_total || m_next < m_taken + m_window; });
                if (m_stop || m_next >= m_total)
                    return;
                slot = m_next++;
            }
            QByteArray jpeg;
            if (!stopped()) {
                QImage page = m_render(slot, false);
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                if (page.isNull() || !WriteJpeg(page, buffer))
                    jpeg.clear();
            }
            {
                std::lock_guard lock(m_mutex);
                m_done[slot] = std::move(jpeg);
            }
            m_changed.notify_all();
        }
    }

    const SlotRenderer& m_render;
    const platform::ProgressState& m_progress;
    const int m_total;
    int m_window = 1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, QByteArray> m_done;
    int m_next = 0;
    int m_taken = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace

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
        PageEncoder pages(album, render, progress);
        for (int slot = 0; slot < total; ++slot) {
            QByteArray jpeg;
            if (!pages.Take(slot, jpeg))
                break;
            if (jpeg.isEmpty()) {
                why = pageFailure(slot);
                break;
            }
            ar.WriteI32(static_cast<int32_t>(jpeg.size()));
            ar.WriteRaw(jpeg.constData(), jpeg.size());
            setDone(progress, slot + 1, total);
        }
        if (!file.flush())
            throw platform::ArchiveError(errno == ENOSPC ? platform::ArchiveCause::DiskFull
                                                         : platform::ArchiveCause::ReadWrite,
                                         file.errorString().toStdString());
        if (why.isEmpty() && progress.keepGoing && progress.running)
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
    int slot = 0;
    for (; slot < total; ++slot) {
        if (!progress.keepGoing || !progress.running)
            break;
        QString path = dir.filePath(QStringLiteral("page%1.%2").arg(slot).arg(extension));
        if (QFileInfo::exists(path)) {
            if (answer != OverwriteAll && answer != KeepAll)
                answer = request.askOverwrite
                             ? request.askOverwrite(QStringLiteral("文件：%1已经存在，是否覆盖(Y/N)?").arg(path))
                             : OverwriteAll;
            if (answer == Keep || answer == KeepAll)
                path = KeptPagePath(request.folder, slot, extension);
        }
        const QImage page = render(slot, request.format == 1);
        QSaveFile out(path);
        const bool written = !path.isEmpty() && !page.isNull() && out.open(QIODevice::WriteOnly) &&
                             encode(page, request.format, out) && out.commit();
        if (!written)
            result.failed << (path.isEmpty() ? pageFailure(slot) : path);
        setDone(progress, slot + 1, total);
    }
    result.complete = slot == total && result.failed.isEmpty();
    return result;
}

} // namespace production_output
