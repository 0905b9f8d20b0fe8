/*
 * Produces the pictures of the thumbnail pane on a background thread, either from files, with an
 * optional cache file, or from album pages. StartFiles and StartPages end the previous run, raise
 * m_generation and launch runFiles or runPages, which send each picture through deliver() to the
 * object's thread. One run exists at a time, and an item's position in the job is its number in
 * the signals.
 */
#include "shell/ThumbnailWorker.h"

#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/PageRenderer.h"
#include "document/ThumbCache.h"
#include "library/FileThumbnail.h"
#include "library/TemplateThumbnail.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"
#include "platform/RegularFile.h"
#include "shell/ThumbnailLayout.h"
#include "shell/ThumbnailListing.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

// Defined here, where CAlbumData and CCanvasUndo are complete types: a unique_ptr needs the full
// type to delete what it owns.
ThumbnailWorker::PageJob::PageJob() = default;
ThumbnailWorker::PageJob::PageJob(PageJob&&) noexcept = default;
ThumbnailWorker::PageJob& ThumbnailWorker::PageJob::operator=(PageJob&&) noexcept = default;
ThumbnailWorker::PageJob::~PageJob() = default;

namespace {

QImage whiteImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the fill is needed even when a picture is drawn over
    // it.
    image.fill(Qt::white);
    return image;
}

QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// The sample album's folder name in red along the thumbnail's foot.
void drawCaption(QImage& image, const QString& item)
{
    QPainter p(&image);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::red);
    // The folder is the part before the first backslash: "Wedding\01.jpg" gives "Wedding". In an
    // image 180 high the text takes rows 163 to 174, leaving 5 free below.
    p.drawText(QRect(0, image.height() - 17, image.width(), 12), Qt::AlignCenter, item.section(QLatin1Char('\\'), 0, 0));
}

} // namespace

ThumbnailWorker::ThumbnailWorker(QObject* parent) : QObject(parent) {}

ThumbnailWorker::~ThumbnailWorker()
{
    Stop();
}

// Waits for the item in hand, and after a stopped file run also for the cache file to be written.
void ThumbnailWorker::Stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_running = false;
}

void ThumbnailWorker::deliver(int generation, int item, const QImage& picture)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, item, picture] {
            // Compared on the object's thread, since a newer run may have begun while the picture
            // was queued.
            if (generation == m_generation)
                emit thumbnailReady(generation, item, picture);
        },
        Qt::QueuedConnection);
}

// The number returned identifies the run. Unlike thumbnailReady, finished is emitted for a
// superseded run as well, so receivers must compare its number with the one they got here.
int ThumbnailWorker::StartFiles(FileJob job, QSize thumbSize)
{
    Stop();
    const int generation = ++m_generation;
    m_running = true;
    m_thread = std::jthread([this, job = std::move(job), thumbSize, generation](std::stop_token stop) {
        runFiles(stop, job, thumbSize, generation);
        m_running = false;
        QMetaObject::invokeMethod(this, [this, generation] { emit finished(generation); }, Qt::QueuedConnection);
    });
    return generation;
}

int ThumbnailWorker::StartPages(PageJob job, QSize thumbSize)
{
    Stop();
    const int generation = ++m_generation;
    m_running = true;
    // The job holds move-only page records; the shared pointer keeps it alive for as long as the
    // thread's lambda exists.
    auto shared = std::make_shared<PageJob>(std::move(job));
    m_thread = std::jthread([this, shared, thumbSize, generation](std::stop_token stop) {
        runPages(stop, *shared, thumbSize, generation);
        m_running = false;
        QMetaObject::invokeMethod(this, [this, generation] { emit finished(generation); }, Qt::QueuedConnection);
    });
    return generation;
}

QImage ThumbnailWorker::MakeFileThumbnail(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    // Pictures appear as stored, without the turn their orientation tag may ask for.
    reader.setAutoTransform(false);
    const QSize full = ThumbnailLayout::kFullSize;
    // Read without decoding the picture. If the format can't tell its size, the picture is decoded
    // whole and FitOnWhite does the scaling. The minimum of 1 x 1 matters for extreme shapes:
    // 10000 x 10 fitted into 240 x 180 would get height 0.
    const QSize size = reader.size();
    // Large photos decode straight at the thumbnail's size.
    if (size.isValid() && (size.width() > full.width() || size.height() > full.height()))
        reader.setScaledSize(size.scaled(full, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    return FitOnWhite(picture, full);
}

QImage ThumbnailWorker::Placeholder()
{
    QImage image = whiteImage(ThumbnailLayout::kFullSize);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::NoBrush);
    // The 3-pixel pen reaches one pixel to either side of its line; moving the line in by one
    // makes the frame start at pixel 2.
    p.drawRect(QRect(2, 2, 236, 176).adjusted(1, 1, -1, -1));
    return image;
}

// Scales up as well as down, keeps the proportions and centres the result. A 300 x 300 picture on
// 240 x 180 becomes 180 x 180 at x 30, y 0. A null picture leaves plain white.
QImage ThumbnailWorker::FitOnWhite(const QImage& picture, QSize size)
{
    QImage image = whiteImage(size);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return image;
    const QSize fitted = picture.size().scaled(size, Qt::KeepAspectRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    p.drawImage(target, picture);
    return image;
}

// Makes the thumbnails of a file list. The vectors keys, missing and streams run parallel to
// job.names: the name in GBK, whether the thumbnail still has to be made, and the storage stream
// holding its JPEG, empty if there is none.
void ThumbnailWorker::runFiles(std::stop_token stop, const FileJob& job, QSize size, int generation)
{
    const int count = static_cast<int>(job.names.size());
    std::vector<std::string> keys;
    for (const QString& name : job.names)
        keys.push_back(platform::ToGbk(name));
    // Starts as all missing, so without a usable cache each item is made from its file.
    std::vector<int> missing(static_cast<size_t>(count), 1);
    std::vector<std::string> streams(static_cast<size_t>(count));
    // Holds the JPEG streams during the run. If it can't be created the run delivers no pictures,
    // though finished is still emitted.
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary(QStringLiteral("thumbs"));
    if (!storage)
        return;
    const bool cached = !job.cacheFile.isEmpty();
    bool rewrite = cached && job.rebuildCache;
    // An unreadable cache file is deleted and marked for rewriting; a cache that doesn't exist yet
    // is simply not read.
    if (cached && !job.rebuildCache && QFile::exists(job.cacheFile) &&
        !ReadThumbCacheFile(job.cacheFile, keys, missing, streams, storage.get())) {
        QFile::remove(job.cacheFile);
        rewrite = true;
    }
    const bool templates = job.kind == ListPageTemplates;
    for (int i = 0; i < count && !stop.stop_requested(); ++i) {
        QImage picture;
        if (!missing[size_t(i)]) {
            if (const std::unique_ptr<QFile> stream = storage->OpenStream(streams[size_t(i)]))
                picture = QImage::fromData(stream->readAll());
            if (picture.isNull()) {
                // A damaged entry: made anew, and the cache written afresh.
                QFile::remove(job.cacheFile);
                rewrite = true;
                // Without this, a damaged entry would be written back to the cache if the item
                // can't be made again.
                streams[size_t(i)].clear();
            }
        }
        if (picture.isNull()) {
            const QString path = ThumbnailListing::ItemPath(job.folder, job.names[i]);
            const QSize full = ThumbnailLayout::kFullSize;
            // Page templates are rendered, picture templates and .blk files go to the library's
            // function, for which the leading :: is needed because the member of the same name
            // hides it, and other files are read as ordinary pictures.
            if (templates)
                picture = RenderTemplateThumbnail(path, full.width(), full.height());
            else if (job.kind == ListPictureTemplates || path.endsWith(QStringLiteral(".blk"), Qt::CaseInsensitive))
                picture = ::MakeFileThumbnail(path, full.width(), full.height(), QImage::Format_RGB32, job.kind);
            else
                picture = MakeFileThumbnail(path);
            // The placeholder is delivered but not stored, so a file that fails now is tried again
            // on the next run.
            if (picture.isNull()) {
                picture = Placeholder();
            } else if (cached) {
                const std::string name = "templatebitmap" + std::to_string(i);
                if (std::unique_ptr<QFile> stream = storage->CreateStream(name)) {
                    stream->write(jpegBytes(picture));
                    streams[size_t(i)] = name;
                    rewrite = true;
                }
            }
        }
        // The cache holds the full-size picture; fitting and caption come after it is stored, so
        // neither the requested size nor the caption gets into the cache.
        QImage shown = picture.size() == size ? picture : FitOnWhite(picture, size);
        if (job.sampleCaptions)
            drawCaption(shown, job.names[i]);
        deliver(generation, i, shown);
    }
    // Reached after a stop too, so thumbnails made up to then are kept. If nothing changed, the
    // file is left alone.
    if (cached && rewrite)
        WriteThumbCacheFile(job.cacheFile, keys, streams, storage.get());
}

// Prefers a ready preview and draws the page record only where there is none; with neither, the
// item is a blank white page. The two lists may differ in length: the longer one sets the count,
// and an entry past the end of the shorter counts as absent.
void ThumbnailWorker::runPages(std::stop_token stop, const PageJob& job, QSize size, int generation)
{
    const size_t count = std::max(job.previews.size(), job.pages.size());
    for (size_t i = 0; i < count && !stop.stop_requested(); ++i) {
        const QImage preview = i < job.previews.size() ? job.previews[i] : QImage();
        QImage shown;
        if (!preview.isNull()) {
            shown = FitOnWhite(preview, size);
        } else {
            shown = whiteImage(size);
            if (i < job.pages.size() && job.pages[i]) {
                QPainter p(&shown);
                PageRenderer::DrawFitted(*job.pages[i], p, QRectF(0, 0, size.width(), size.height()), job.album.get());
            }
        }
        deliver(generation, int(i), shown);
    }
}
