// A photo folder in the thumbnail pane: listing its names, the first visit
// (every thumbnail made, the cache file written) and a later visit (every
// thumbnail read from the cache file), each beside its floor on the same
// files and the same cores. The photos are hard links of one camera-like
// JPEG, so the work and its floor read the same bytes from the page cache.
#include "bench/common/BenchMain.h"
#include "bench/common/BenchPhotos.h"
#include "imaging/JpegReader.h"
#include "imaging/RunOnThreads.h"
#include "app/ThumbnailLayout.h"
#include "app/ThumbnailListing.h"
#include "app/ThumbnailWorker.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <map>
#include <stdexcept>
#include <memory>

namespace {

// The items of the pane's first screen, and more than its rows show.
constexpr int kScreenful = 20;

QByteArray cameraJpeg()
{
    // 12 megapixels, smooth colour with sensor-like noise.
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator rng{7};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x / 16) % 256, (y / 12) % 256, int(rng.generate() % 48) + 100);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return buffer.data();
}

// N names in a folder: photos (hard links of one file) when photos is true,
// else empty files; names mix Latin, digits and Chinese, in no order.
struct Folder {
    QTemporaryDir dir;
    QStringList names;
    Folder(int count, bool photos)
    {
        QString first;
        if (photos) {
            first = dir.filePath(QStringLiteral("source.bin"));
            QFile f(first);
            f.open(QIODevice::WriteOnly);
            f.write(cameraJpeg());
        }
        QRandomGenerator rng{11};
        static const QString stems[] = {QStringLiteral("IMG_"), QStringLiteral("DSC"), QStringLiteral("旅行"),
                                        QStringLiteral("家庭照片"), QStringLiteral("p")};
        for (int i = 0; i < count; ++i) {
            const QString name =
                stems[rng.bounded(5)] + QString::number(rng.bounded(1000000)) + QLatin1Char('_') + QString::number(i) +
                (i % 3 ? QStringLiteral(".jpg") : QStringLiteral(".JPG"));
            const QString path = dir.filePath(name);
            if (photos) {
                ::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData());
            } else {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
            }
        }
        if (photos)
            QFile::remove(first);
    }
    ThumbnailListing::Query query() const
    {
        ThumbnailListing::Query q;
        q.folder = dir.path();
        q.kind = ListPhotos;
        return q;
    }
};

Folder& photoFolder(int count)
{
    static std::map<int, std::unique_ptr<Folder>> folders;
    auto& f = folders[count];
    if (!f)
        f = std::make_unique<Folder>(count, true);
    return *f;
}

void BM_ListFolderNames(benchmark::State& state)
{
    const Folder folder(int(state.range(0)), false);
    qsizetype listed = 0;
    for (auto _ : state)
        listed = ThumbnailListing::List(folder.query(), [](const QString&) { return -1; }).size();
    state.counters["names"] = double(listed);
}
BENCHMARK(BM_ListFolderNames)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The folder's listing by Qt alone: what the list cannot avoid.
void BM_ListFolderNamesFloor(benchmark::State& state)
{
    const Folder folder(int(state.range(0)), false);
    for (auto _ : state) {
        QDir dir(folder.dir.path());
        benchmark::DoNotOptimize(dir.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name));
    }
}
BENCHMARK(BM_ListFolderNamesFloor)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The pane's pass from the folder being chosen: list, make (or read) every
// thumbnail, write the cache on a first visit. Returns when the first
// screenful was handed to the pane, in ms.
double pass(ThumbnailWorker& worker, const ThumbnailListing::Query& q)
{
    QElapsedTimer clock;
    clock.start();
    ThumbnailWorker::FileJob job;
    job.folder = q.folder;
    job.names = ThumbnailListing::List(q, [](const QString&) { return -1; });
    job.kind = q.kind;
    job.cacheFile = ThumbnailListing::CacheFile(q);
    const int items = int(job.names.size());
    QEventLoop loop;
    double shownAt = 0;
    QObject::connect(&worker, &ThumbnailWorker::thumbnailReady, &loop, [&](int, int item, const QImage&) {
        if (item == std::min(items, kScreenful) - 1)
            shownAt = double(clock.nsecsElapsed()) / 1e6;
    });
    QObject::connect(&worker, &ThumbnailWorker::finished, &loop, [&](int) { loop.quit(); });
    worker.StartFiles(std::move(job), ThumbnailLayout::kFullSize);
    loop.exec();
    return shownAt;
}

void visit(benchmark::State& state, bool first)
{
    Folder& folder = photoFolder(int(state.range(0)));
    const ThumbnailListing::Query q = folder.query();
    const QString cache = ThumbnailListing::CacheFile(q);
    ThumbnailWorker worker;
    if (!first && !QFile::exists(cache))
        pass(worker, q);
    double screenMs = 0;
    double worstScreenMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first)
            QFile::remove(cache);
        state.ResumeTiming();
        const double shownAt = pass(worker, q);
        screenMs += shownAt;
        worstScreenMs = std::max(worstScreenMs, shownAt);
    }
    if (!QFile::exists(cache))
        state.SkipWithError("no cache file written");
    state.counters["first_screen_ms"] = screenMs / double(state.iterations());
    state.counters["worst_first_screen_ms"] = worstScreenMs;
}

void BM_PhotoFolderFirstVisit(benchmark::State& state)
{
    visit(state, true);
}
BENCHMARK(BM_PhotoFolderFirstVisit)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PhotoFolderLaterVisit(benchmark::State& state)
{
    visit(state, false);
}
BENCHMARK(BM_PhotoFolderLaterVisit)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Floor of the first visit: libjpeg decoding every photo at 1/8, on the
// same cores the pane uses.
void BM_PhotoFolderFirstVisitFloor(benchmark::State& state)
{
    Folder& folder = photoFolder(int(state.range(0)));
    QStringList photos;
    for (const QString& name : ThumbnailListing::List(folder.query(), [](const QString&) { return -1; }))
        photos << folder.dir.filePath(name);
    velmora::bench::MeasureDecodeEachAtAnEighth(state, photos);
}
BENCHMARK(BM_PhotoFolderFirstVisitFloor)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Floor of a later visit: reading the cache file and decoding its stored
// pictures (the pane's 240 x 180 JPEGs), on one thread (threads = 1) and
// on the same cores the pane uses (threads = 0).
void BM_PhotoFolderLaterVisitFloor(benchmark::State& state)
{
    Folder& folder = photoFolder(int(state.range(0)));
    const QString cache = ThumbnailListing::CacheFile(folder.query());
    if (!QFile::exists(cache)) {
        ThumbnailWorker worker;
        pass(worker, folder.query());
    }
    const QString source = ThumbnailListing::List(folder.query(), [](const QString&) { return -1; }).value(0);
    QImage thumb = ThumbnailWorker::MakeFileThumbnail(folder.dir.filePath(source));
    QByteArray stored;
    {
        QBuffer buffer(&stored);
        buffer.open(QIODevice::WriteOnly);
        thumb.save(&buffer, "JPEG");
    }
    const int count = int(state.range(0));
    const bool oneThread = state.range(1) == 1;
    for (auto _ : state) {
        QFile file(cache);
        if (file.open(QIODevice::ReadOnly))
            benchmark::DoNotOptimize(file.readAll());
        const auto one = [&](size_t) {
            QBuffer buffer;
            buffer.setData(stored);
            buffer.open(QIODevice::ReadOnly);
            QImage image;
            QSize full;
            if (!ReadJpegDirect(buffer, 1, &image, &full))
                throw std::runtime_error("a stored photo did not decode"); // a figure without the decode would lie
            benchmark::DoNotOptimize(image.constBits());
        };
        if (oneThread || !RunOnThreads(size_t(count), one))
            for (int i = 0; i < count; ++i)
                one(size_t(i));
    }
}
BENCHMARK(BM_PhotoFolderLaterVisitFloor)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->ArgNames({"photos", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
