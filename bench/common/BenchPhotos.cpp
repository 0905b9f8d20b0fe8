/*
 * Makes JPEG test pictures from arithmetic alone and does the bare decoding and encoding that real
 * output can be compared with. The two page functions do one round of work for a caller to time,
 * while the eighth-size pass runs the benchmark loop itself and spreads its photos over threads.
 * That pass reports a failed photo through its state.
 */
#include "bench/common/BenchPhotos.h"

#include "imaging/JpegReader.h"
#include "imaging/JpegWriter.h"
#include "imaging/RunOnThreads.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <stdexcept>

namespace velmora::bench {

QByteArray Jpeg(int w, int h, int seed)
{
    QImage photo(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // At x = 10, y = 3, seed = 1 this is (110 ^ 30) & 31 = 16; the mask keeps it within 0
            // to 31.
            const int detail = ((x * 7 + y * 13 + seed) ^ (x * y)) & 31;
            // A sum past 255 wraps instead of clamping: 268 becomes 12.
            line[x] = qRgb((x * 255 / w + detail) & 255, (y * 255 / h + detail + seed * 40) & 255,
                           (128 + int(60 * std::sin(x * 0.01) * std::cos(y * 0.013))) & 255);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 90);
    return bytes;
}

void DecodePhotosAndEncodePage(const std::vector<QByteArray>& photos, const QImage& page)
{
    for (const QByteArray& bytes : photos) {
        QImage decoded;
        decoded.loadFromData(bytes, "JPG");
        benchmark::DoNotOptimize(decoded.bits());
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPG");
    benchmark::DoNotOptimize(jpeg.data());
}

void DecodeAtReductionAndEncodePage(const std::vector<QString>& paths, int reduction, const QImage& page,
                                    int quality)
{
    for (const QString& path : paths) {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        QImage decoded;
        QSize full;
        // The fallback opens the path anew and decodes at full size, whatever the reduction.
        if (!ReadJpegDirect(in, reduction, &decoded, &full))
            decoded.load(path, "JPG");
        benchmark::DoNotOptimize(decoded.bits());
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteJpeg(page, buffer, quality))
        throw std::runtime_error("the page did not encode"); // a floor without the encode would lie
    benchmark::DoNotOptimize(jpeg.data());
}

void MeasureDecodeEachAtAnEighth(benchmark::State& state, const QStringList& paths)
{
    // Atomic because several threads may count at once.
    std::atomic<size_t> decoded{0};
    const auto one = [&](size_t i) {
        QFile file(paths[qsizetype(i)]);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QImage image;
        QSize full;
        if (ReadJpegDirect(file, 8, &image, &full))
            ++decoded;
    };
    for (auto _ : state) {
        // Each turn counts afresh, so the check after the loop sees the last turn alone.
        decoded = 0;
        // On false the photos are decoded one by one on this thread.
        if (!RunOnThreads(size_t(paths.size()), one))
            for (qsizetype i = 0; i < paths.size(); ++i)
                one(size_t(i));
    }
    if (decoded != size_t(paths.size()))
        state.SkipWithError("a photo did not decode");
    state.counters["cores"] = double(UsableCores());
}

} // namespace velmora::bench
