/*
 * Runs thumbnail jobs through m_pass and sends the results out as signals. StartFiles and
 * StartPages each wrap a job in a function for the pass and return the pass's generation; runFiles
 * then goes through the cache and the file renderer, while runPages draws album pages on several
 * threads. Both end in deliver(), which posts each picture under its generation, so a receiver can
 * tell an old pass from the current one.
 */
#include "app/ThumbnailWorker.h"

#include "document/AlbumDrawing.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/PageRenderer.h"
#include "imaging/RunOnThreads.h"
#include "library/CachedThumbnails.h"
#include "platform/Gbk.h"
#include "app/ThumbnailLayout.h"
#include "app/ThumbnailListing.h"

#include <QPainter>

// Defined here, where CCanvasUndo and CAlbumData are complete types: the header only declares
// them, and unique_ptr needs the full type to delete what it owns.
ThumbnailWorker::PageJob::PageJob() = default;
ThumbnailWorker::PageJob::PageJob(PageJob&&) noexcept = default;
ThumbnailWorker::PageJob& ThumbnailWorker::PageJob::operator=(PageJob&&) noexcept = default;
ThumbnailWorker::PageJob::~PageJob() = default;

namespace {

// The sample album's folder name in red along the thumbnail's foot.
void drawCaption(QImage& image, const QString& item)
{
    QPainter p(&image);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::red);
    // Keeps the part before the first backslash, so "Trip\\a.mbk" is captioned "Trip"; a name
    // without one is used whole. On an image 180 pixels high the text box covers rows 163 to 174.
    p.drawText(QRect(0, image.height() - 17, image.width(), 12), Qt::AlignCenter, item.section(QLatin1Char('\\'), 0, 0));
}

} // namespace

ThumbnailWorker::ThumbnailWorker(QObject* parent) : QObject(parent) {}

ThumbnailWorker::~ThumbnailWorker()
{
    // The pass's functions capture this object, so the pass is stopped before any member goes.
    Stop();
}

void ThumbnailWorker::Stop()
{
    m_pass.Stop();
}

void ThumbnailWorker::deliver(int generation, int item, const QImage& picture)
{
    m_pass.Post(generation, [this, generation, item, picture] { emit thumbnailReady(generation, item, picture); });
}

int ThumbnailWorker::StartFiles(FileJob job, QSize thumbSize)
{
    // The end is told for every pass, a stopped one too.
    return m_pass.Start(
        [this, job = std::move(job), thumbSize](std::stop_token stop, int generation) {
            runFiles(stop, job, thumbSize, generation);
        },
        [this](int generation) { emit finished(generation); }, false);
}

int ThumbnailWorker::StartPages(PageJob job, QSize thumbSize)
{
    // PageJob can only be moved, so a lambda holding it by value couldn't be copied. The shared
    // pointer makes the lambda copyable and keeps the pages and the album alive as long as the
    // lambda exists.
    auto shared = std::make_shared<PageJob>(std::move(job));
    return m_pass.Start([this, shared, thumbSize](std::stop_token stop,
                                                  int generation) { runPages(stop, *shared, thumbSize, generation); },
                        [this](int generation) { emit finished(generation); }, false);
}

QImage ThumbnailWorker::MakeFileThumbnail(const QString& path)
{
    return cached_thumbnails::MakeFileThumbnail(path, ThumbnailLayout::kFullSize);
}

QImage ThumbnailWorker::Placeholder()
{
    return cached_thumbnails::Placeholder(ThumbnailLayout::kFullSize);
}

QImage ThumbnailWorker::FitOnWhite(const QImage& picture, QSize size)
{
    return cached_thumbnails::FitOnWhite(picture, size);
}

void ThumbnailWorker::DrawPageOutline(QImage& thumbnail, const CAlbumData& album, int side, bool flyPageEdit)
{
    QPainter p(&thumbnail);
    DrawSpreadOutline(p, album, side, 0, 0, float(thumbnail.width()), float(thumbnail.height()), flyPageEdit);
}

void ThumbnailWorker::runFiles(std::stop_token stop, const FileJob& job, QSize size, int generation)
{
    cached_thumbnails::Job pass;
    pass.names = job.names;
    pass.cacheFile = job.cacheFile;
    pass.readCache = !job.rebuildCache;
    pass.filePath = [&job](int i) { return ThumbnailListing::ItemPath(job.folder, job.names[i]); };
    // A file that gives no picture shows the placeholder, which is not cached.
    const auto render = [&](int i) {
        return cached_thumbnails::RenderLibraryFile(ThumbnailListing::ItemPath(job.folder, job.names[i]), job.kind,
                                                    ThumbnailLayout::kFullSize);
    };
    cached_thumbnails::Run(pass, stop, render, [&](int i, const QImage& picture) {
        const QImage full = picture.isNull() ? Placeholder() : picture;
        // When the sizes match, both images share one buffer; opening a painter on shown in
        // drawCaption detaches it, so the red text doesn't reach full or picture.
        QImage shown = full.size() == size ? full : FitOnWhite(full, size);
        if (job.sampleCaptions)
            drawCaption(shown, job.names[i]);
        deliver(generation, i, shown);
    });
}

void ThumbnailWorker::runPages(std::stop_token stop, const PageJob& job, QSize size, int generation)
{
    const size_t count = std::max(job.previews.size(), job.pages.size());
    // Every item is drawn from a page of its own, so items are drawn side
    // by side on the free cores and handed over as each ends.
    const auto drawItem = [&](size_t i) {
        // Checked per item, so a stop skips the items not yet begun while those being drawn run to
        // their end.
        if (stop.stop_requested())
            return;
        const QImage preview = i < job.previews.size() ? job.previews[i] : QImage();
        QImage shown;
        if (!preview.isNull()) {
            shown = FitOnWhite(preview, size);
        } else {
            // A new QImage has undefined contents, so it is filled before anything is drawn; an
            // item with neither preview nor page stays white beneath the outline.
            shown = QImage(size, QImage::Format_RGB32);
            shown.fill(Qt::white);
            if (i < job.pages.size() && job.pages[i]) {
                QPainter p(&shown);
                PageRenderer::DrawFitted(*job.pages[i], p, QRectF(0, 0, size.width(), size.height()), job.album.get(),
                                         job.flyPageEdit);
            }
        }
        // The spread's outline over it: the last item is the back cover.
        if (job.album)
            DrawPageOutline(shown, *job.album, i + 1 == count ? CAlbumParam::kLastSpreadSlot : int(i),
                            job.flyPageEdit);
        deliver(generation, int(i), shown);
    };
    // If RunOnThreads returns false, the items are drawn one after another on this thread instead.
    if (!RunOnThreads(count, drawItem)) {
        for (size_t i = 0; i < count; ++i)
            drawItem(i);
    }
}
