// Saving and opening a large album, each beside a floor that does the same
// file work with nothing else (the save's one flushed file, the open's
// file per photo) and the open beside copying its album file. 100 pages hold 100, 500 or 2,000 photos of about
// 1.6 MB each (smaller than a camera's, so that the largest album fits the
// page cache of a shared machine: the ratio is what is compared); the
// photos are generated on the first run into a temporary folder.
#include "bench/common/BenchMain.h"
#include "document/AlbumFileReader.h"
#include "document/AlbumFileWriter.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 100;
constexpr int kPhotosPerPage = 20;

long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

QByteArray makeJpeg()
{
    // Noise compresses badly, which gives camera-sized files from a small picture.
    QImage image(1600, 1100, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return buffer.data();
}

struct Photos {
    QTemporaryDir dir;
    std::vector<QString> paths;
    int64_t totalBytes = 0;

    Photos()
    {
        const QByteArray jpeg = makeJpeg();
        for (int i = 0; i < kPages * kPhotosPerPage; ++i) {
            // Unique bytes after the picture's end marker keep every file distinct.
            const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(i));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(jpeg);
            f.write(QByteArray::number(i).rightJustified(16, '0'));
            totalBytes += f.size();
            paths.push_back(path);
        }
    }
};

Photos& photos()
{
    static Photos p;
    return p;
}

void fillAlbum(CFolvexDoc& doc, int photoCount)
{
    CAlbumData& album = *doc.GetAlbum();
    album.m_singlePage = 1;
    album.SetPageCount(kPages);
    album.ResetPages();
    const int perPage = std::max(1, photoCount / kPages);
    for (int page = 0; page < kPages; ++page) {
        auto record = std::make_unique<CCanvasUndo>();
        record->m_pageRect = IntRect{0, 0, 800, 600};
        for (int k = 0; k < perPage; ++k) {
            auto e = std::make_unique<CRendImage>();
            e->m_name = platform::LocalPathToStored(photos().paths[size_t(page * perPage + k)]);
            e->m_storageKind = kImageFromFile;
            e->m_frameX = 10.0f + 190.0f * k;
            e->m_frameY = 10;
            e->m_frameWidth = 180;
            e->m_frameHeight = 135;
            record->m_drawOrder.push_back(uint32_t(k));
            record->m_elements.push_back(std::move(e));
        }
        auto ring = CAlbumData::MakeRing();
        ring->back() = std::move(record);
        album.SetPageSlot(page, std::move(ring));
    }
}

int saveAlbum(CFolvexDoc& doc, const QString& path)
{
    std::atomic<bool> keepGoing{true};
    return AlbumFileWriter(doc).SaveAlbumFile(path, keepGoing);
}

// The save's floor: the photos' bytes copied into one file beside the
// target, flushed to the disk and renamed over it, as the save does.
void BM_SaveFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir out;
    int64_t bytes = 0;
    std::vector<char> buffer(256 * 1024);
    for (auto _ : state) {
        QSaveFile target(out.filePath("copy.bin"));
        target.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) {
            QFile source(photos().paths[size_t(i)]);
            source.open(QIODevice::ReadOnly);
            for (qint64 n; (n = source.read(buffer.data(), qint64(buffer.size()))) > 0;)
                target.write(buffer.data(), n);
            bytes += source.size();
        }
        if (!target.flush() || ::fsync(target.handle()) != 0 || !target.commit())
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(bytes);
    state.counters["peak_rss_MiB"] = double(peakRssMiB());
}

// An album file of count photos, saved once per size.
QString savedAlbum(int count)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> albums;
    auto& dir = albums[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        CFolvexDoc doc;
        fillAlbum(doc, count);
        saveAlbum(doc, dir->filePath("album.vlm"));
    }
    return dir->filePath("album.vlm");
}

// What the open does today at the least: the album file read through and
// each photo written to a file of its own in a fresh folder (the working
// storage), nothing flushed. Taking the folder away is not timed, as the
// open's close is not.
void BM_OpenFloor(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = savedAlbum(count);
    const int64_t photoBytes = QFileInfo(photos().paths[0]).size();
    std::vector<char> buffer(static_cast<size_t>(photoBytes));
    for (auto _ : state) {
        auto folder = std::make_unique<QTemporaryDir>();
        QFile album(path);
        album.open(QIODevice::ReadOnly);
        for (int i = 0; i < count; ++i) {
            album.read(buffer.data(), qint64(buffer.size()));
            QFile photo(folder->filePath(QString::number(i)));
            photo.open(QIODevice::WriteOnly);
            photo.write(buffer.data(), qint64(buffer.size()));
        }
        while (album.read(buffer.data(), qint64(buffer.size())) > 0) {
        }
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
}

// The open's target: cp of the album file (read it, write one file).
void BM_CopyAlbumFile(benchmark::State& state)
{
    const QString path = savedAlbum(int(state.range(0)));
    QTemporaryDir out;
    std::vector<char> buffer(256 * 1024);
    for (auto _ : state) {
        QFile source(path);
        source.open(QIODevice::ReadOnly);
        QFile target(out.filePath("copy.vlm"));
        target.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (qint64 n; (n = source.read(buffer.data(), qint64(buffer.size()))) > 0;)
            target.write(buffer.data(), n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
}

void BM_SaveAlbum(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir out;
    CFolvexDoc doc;
    fillAlbum(doc, count);
    const QString path = out.filePath("album.vlm");
    for (auto _ : state) {
        if (saveAlbum(doc, path) != platform::IDOK)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
    state.counters["peak_rss_MiB"] = double(peakRssMiB());
}

void BM_OpenAlbum(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString path = savedAlbum(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CFolvexDoc>();
        state.ResumeTiming();
        if (!doc->OpenAlbumFile(path, false))
            state.SkipWithError("open failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
    state.counters["peak_rss_MiB"] = double(peakRssMiB());
}

// Fewer photos first: the peak memory of the later, larger runs shows
// whether memory grows with the number of photos.
// Each size's floors, save and open run one after the other, so they see
// the same state of the machine.
BENCHMARK(BM_SaveFloor)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveAlbum)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CopyAlbumFile)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenFloor)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenAlbum)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveFloor)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveAlbum)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CopyAlbumFile)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenFloor)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenAlbum)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveFloor)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SaveAlbum)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CopyAlbumFile)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OpenFloor)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OpenAlbum)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.widgets = true;
    setup.quietMessages = true;
    setup.prepare = [] {
        Env().m_chooseAlbumTypeAtStart = 0;
        photos();
    };
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
