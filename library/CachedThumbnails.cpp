/*
 * Run turns a list of file names into pictures, from the cache file where it can and through the
 * caller's render otherwise, and hands them out in list order. The cache is read up front into a
 * vector indexed by item; a newly made picture replaces its entry there, and a complete pass that
 * changed something writes the vector back. The other functions make single pictures:
 * RenderLibraryFile chooses a renderer by kind and extension, MakeFileThumbnail decodes ordinary
 * pictures, and FitOnWhite and Placeholder both start from a white image. The upright mark links
 * jpegBytes to Run: one writes it, the other looks for it.
 */
#include "library/CachedThumbnails.h"

#include "imaging/RunOnThreads.h"
#include "document/ThumbCache.h"
#include "library/FileThumbnail.h"
#include "library/TemplateThumbnail.h"
#include "platform/Gbk.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cached_thumbnails {

namespace {

QImage whiteImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Set in the cached pictures made since photos are turned upright: an
// older cache's picture of a turned photo lies on its side.
const QString kUprightKey = QStringLiteral("Orientation");
const QString kUprightValue = QStringLiteral("upright");

// The image comes by value, so the mark goes onto a copy and not onto the picture that Run
// delivers. Run stores nothing when the bytes come back empty.
QByteArray jpegBytes(QImage image)
{
    image.setText(kUprightKey, kUprightValue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Asks the reader for the turn without decoding the pixels. A file that can't be opened or read
// counts as not turned, so its cached picture stays in use.
bool turnsOnDecoding(const QString& path)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return false;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    return reader.canRead() && reader.transformation() != QImageIOHandler::TransformationNone;
}

} // namespace

Result Run(const Job& job, std::stop_token stop, const Render& render, const Deliver& deliver)
{
    Result result;
    const int count = static_cast<int>(job.names.size());
    std::vector<std::string> keys;
    keys.reserve(size_t(count));
    for (const QString& name : job.names)
        keys.push_back(platform::ToGbk(name));
    // The cached pictures are held in memory (per item, empty where none).
    std::vector<QByteArray> pictures(static_cast<size_t>(count));
    const bool cached = !job.cacheFile.isEmpty();
    // A damaged cache is written anew after the pass, never just dropped.
    bool rewrite = cached && !job.readCache;
    if (cached && job.readCache && QFile::exists(job.cacheFile)) {
        // The keys are in list order, so entry i belongs to item i. Without a result the pictures
        // stay empty and every item is rendered.
        if (std::optional<std::vector<QByteArray>> read = ReadThumbCacheEntries(job.cacheFile, keys))
            pictures = std::move(*read);
        else
            rewrite = true;
    }

    // Items are made on every free core, taken in list order so that the
    // first screenful comes first, and handed out in list order. The
    // pictures and the hand-out are guarded; decoding, rendering and
    // encoding run outside the lock.
    std::mutex lock;
    std::vector<QImage> done(static_cast<size_t>(count));
    // An item is marked ready even when its picture is null, so that a file giving none doesn't
    // hold up the items after it.
    std::vector<char> ready(static_cast<size_t>(count), 0);
    int delivered = 0;
    int rendered = 0;
    const auto make = [&](size_t index) {
        const int i = int(index);
        // A skipped item is never marked ready. The hand-out therefore can't pass it, and the pass
        // ends as incomplete.
        if (stop.stop_requested())
            return;
        QImage picture;
        bool damaged = false;
        QByteArray bytes;
        {
            const std::lock_guard guard(lock);
            bytes = pictures[index];
        }
        if (!bytes.isEmpty()) {
            picture = QImage::fromData(bytes);
            damaged = picture.isNull();
            // The file is opened only when the mark is missing. Clearing the picture sends the
            // item to render without calling it damaged, so the old bytes stay until new ones
            // replace them.
            if (!damaged && job.filePath && picture.text(kUprightKey) != kUprightValue && turnsOnDecoding(job.filePath(i)))
                picture = QImage();
        }
        bool made = false;
        QByteArray encoded;
        if (picture.isNull()) {
            picture = render(i);
            made = true;
            if (!picture.isNull() && cached && job.storeNew)
                encoded = jpegBytes(picture);
        }
        const std::lock_guard guard(lock);
        if (damaged) {
            pictures[index].clear();
            rewrite = true;
        }
        if (made) {
            ++rendered;
            if (!encoded.isEmpty()) {
                pictures[index] = std::move(encoded);
                rewrite = true;
            }
        }
        done[index] = std::move(picture);
        ready[index] = 1;
        // If items 1 and 2 finish before item 0, nothing goes out yet; the thread that finishes
        // item 0 then delivers 0, 1 and 2 in a row. deliver runs with the lock held, so a slow one
        // holds up the other threads.
        while (delivered < count && ready[size_t(delivered)]) {
            deliver(delivered, done[size_t(delivered)]);
            done[size_t(delivered)] = QImage();
            ++delivered;
        }
    };
    if (!RunOnThreads(size_t(count), make)) {
        for (int i = 0; i < count; ++i)
            make(size_t(i));
    }
    result.rendered = rendered;
    result.complete = delivered == count;
    // In a rebuild rewrite is true from the start, so a complete pass writes the file even if no
    // item gave a picture.
    if (cached && job.storeNew && rewrite && result.complete) {
        WriteThumbCacheEntries(job.cacheFile, keys, pictures);
        result.cacheWritten = true;
    }
    return result;
}

QImage MakeFileThumbnail(const QString& path, QSize full)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return {};
    QImageReader reader(&file);
    // A camera's photo shows upright, as it will on the page.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Large photos decode straight at the thumbnail's size (the reader
    // scales before it turns).
    const QSize room = reader.transformation() & QImageIOHandler::TransformationRotate90 ? full.transposed() : full;
    // With 240 x 180 asked for, a photo stored as 4000 x 3000 with a quarter turn has room for 180
    // x 240: it decodes at 180 x 135 and turns into 135 x 180. A very flat picture, say 10000 x
    // 10, would scale to a height of 0, hence the minimum of 1 x 1.
    if (size.isValid() && (size.width() > room.width() || size.height() > room.height()))
        reader.setScaledSize(size.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage picture = reader.read();
    if (picture.isNull())
        return {};
    return FitOnWhite(picture, full);
}

QImage RenderLibraryFile(const QString& path, int kind, QSize size)
{
    if (kind == 6)
        return RenderTemplateThumbnail(path, size.width(), size.height());
    // The global function gives a white picture, not a null one, for a file that yields nothing,
    // so such an item gets no placeholder.
    if (kind == 9 || path.endsWith(QStringLiteral(".blk"), Qt::CaseInsensitive))
        return ::MakeFileThumbnail(path, size.width(), size.height(), QImage::Format_RGB32, kind);
    return MakeFileThumbnail(path, size);
}

QImage Placeholder(QSize size)
{
    QImage image = whiteImage(size);
    QPainter p(&image);
    // The inset of 3 keeps the whole width of the pen inside the image.
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(3, 3, -3, -3));
    return image;
}

QImage FitOnWhite(const QImage& picture, QSize size)
{
    QImage image = whiteImage(size);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return image;
    // Small pictures are scaled up too. A 300 x 300 picture in 120 x 80 becomes 80 x 80 and starts
    // at x = 20.
    const QSize fitted = picture.size().scaled(size, Qt::KeepAspectRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(QPoint((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    p.drawImage(target, picture);
    return image;
}

} // namespace cached_thumbnails
