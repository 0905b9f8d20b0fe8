// Saving and opening a large album, each beside a floor that does the same
// file work with nothing else: the save beside its one flushed file, the
// open beside cp of its album file (read it, write one file, nothing
// flushed: the open flushes nothing either), in turns within one run, each
// side starting with nothing of anyone's left to write back. The
// floor copies through a buffer, as the open does: on ext4 that beats cp's
// in-kernel copy_file_range by about 15 %, so it is the stricter floor.
// 100 pages hold 100 to 5,000 photos of about 330 KB each (small, so that
// the largest album fits the page cache of a shared machine: the ratio is
// what is compared); the photos are generated on the first run into a
// temporary folder.
#include "bench/common/BenchMain.h"
#include "bench/common/BenchMemory.h"
#include "document/AlbumFileReader.h"
#include "document/AlbumFileWriter.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "platform/BackgroundDelete.h"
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
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kPages = 100;
constexpr int kMostPhotos = 5000;

QByteArray makeJpeg()
{
    // Noise compresses badly, which gives camera-sized files from a small picture.
    QImage image(640, 560, QImage::Format_RGB32);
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
        for (int i = 0; i < kMostPhotos; ++i) {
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

// Copies the whole of source to the end of target; false when a read or a
// write fell short, so that no floor is timed on less than every byte.
bool copyWhole(QFile& source, QIODevice& target, std::vector<char>& buffer)
{
    qint64 n = 0, copied = 0;
    while ((n = source.read(buffer.data(), qint64(buffer.size()))) > 0 && target.write(buffer.data(), n) == n)
        copied += n;
    return n == 0 && copied == source.size();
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
        bool whole = target.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) {
            QFile source(photos().paths[size_t(i)]);
            whole = whole && source.open(QIODevice::ReadOnly) && copyWhole(source, target, buffer);
            bytes += source.size();
        }
        if (!whole || !target.flush() || ::fsync(target.handle()) != 0 || !target.commit())
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(bytes);
    state.counters["peak_rss_MiB"] = double(velmora::bench::PeakKib() / 1024);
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
    state.counters["peak_rss_MiB"] = double(velmora::bench::PeakKib() / 1024);
}

// Before each timed side of a turn: whatever the machine still has to write
// back (the photos and albums made for the run, other programs' files) is
// written now, untimed. Each side's gigabyte and more of page cache writes
// otherwise crosses the kernel's writeback threshold or not depending on
// what came before it, which made the open (and cp) of the same album vary
// more than twofold from turn to turn. A delete the previous open started
// is waited for too: an open over another meets the delete it starts
// itself, never one left from before, and cp meets none.
// What still moves both sides alike is the memory their new page cache
// lands in: a virtual machine that hands free memory back to its host a
// second or two after it was freed makes the next writer into it take a
// host fault per page, up to twice the copy's time. A side right after a
// delete of a gigabyte writes into memory still at hand, one after a long
// sync into memory given back (an open over another takes what its own
// delete frees). Compare the open's spread with cp's, not with 1.
void settle()
{
    platform::WaitForBackgroundDeletes();
    ::sync();
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The open beside its floor, cp of the album file, in turns: each iteration
// copies the file into a fresh file and opens the album into a fresh
// document, the copy first in every other iteration (taking the previous
// copy and document away is not timed; the document's close is timed on its
// own, and the delete of its storage that goes on behind the close is
// waited for, untimed). Over another, each open goes into the document
// that holds the album of the previous turn, as a user opens one album over
// another: the open then also lets the previous album's storage go, and
// its delete runs behind it as it does for the user; each copy likewise
// lets the previous copy go. The open ends when every picture is in the
// working storage (the storage copies them in after the album is
// shown; shown_ms is that first part). The iteration's time is the open's;
// the counters give both medians, the median of the ratios, the open's
// spread (slowest over fastest), cp's spread and the close.
void openBesideCopy(benchmark::State& state, bool overAnother)
{
    const int count = int(state.range(0));
    const QString path = savedAlbum(count);
    QTemporaryDir out;
    std::vector<char> buffer(256 * 1024);
    std::vector<double> opens, shown, copies, ratios, closes;
    // Each copy goes into a folder of its own. Over another, a copy also
    // lets the previous one go as it starts, as the open lets the previous
    // album's storage go: the folder is deleted behind, and the copy writes
    // into the memory that frees, as the open does.
    int copiesMade = 0;
    const auto copyFolder = [&](int n) { return out.filePath(QStringLiteral("copy-%1").arg(n)); };
    const auto copy = [&]() -> double {
        const QString previous = copyFolder(copiesMade);
        const QString folder = copyFolder(++copiesMade);
        if (!overAnother)
            QDir(previous).removeRecursively();
        if (!QDir().mkpath(folder))
            return -1;
        settle();
        QElapsedTimer clock;
        clock.start();
        if (overAnother)
            platform::DeleteFolderInBackground(previous);
        QFile source(path);
        QFile target(QDir(folder).filePath(QStringLiteral("copy.vlm")));
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return -1;
        const bool whole = copyWhole(source, target, buffer);
        const double ms = msSince(clock);
        if (!whole)
            return -1;
        target.close();
        // Beside a fresh document, gone before the open, as the open's
        // storage is gone before the next copy: neither meets the other's
        // bytes still to be written.
        if (!overAnother)
            QDir(folder).removeRecursively();
        return ms;
    };
    bool copyFirst = true;
    // One open first, untimed: in the program the main window has loaded
    // the fonts and the like before any open, which the first progress
    // dialog of a process would otherwise load inside the first turn (its
    // time is first_open_ms).
    std::unique_ptr<CFolvexDoc> held = std::make_unique<CFolvexDoc>();
    settle();
    QElapsedTimer first;
    first.start();
    if (!held->OpenAlbumFile(path, false)) {
        state.SkipWithError("open failed");
        return;
    }
    held->GetWorkingStorage()->WaitForTakeIn();
    const double firstOpen = msSince(first);
    if (!overAnother) {
        held.reset();
        platform::WaitForBackgroundDeletes();
    } else if (copy() < 0) { // the copy the first timed one replaces
        state.SkipWithError("copy failed");
        return;
    }
    for (auto _ : state) {
        // Each goes first in every other turn: the second of a turn meets
        // the first one's writes still in the page cache, which the disk
        // is writing back.
        double copied = copyFirst ? copy() : 0;
        std::unique_ptr<CFolvexDoc> doc = overAnother ? std::move(held) : std::make_unique<CFolvexDoc>();
        settle();
        QElapsedTimer clock;
        clock.start();
        if (!doc->OpenAlbumFile(path, false)) {
            state.SkipWithError("open failed");
            break;
        }
        shown.push_back(msSince(clock));
        doc->GetWorkingStorage()->WaitForTakeIn();
        const double opened = msSince(clock);
        if (overAnother) {
            held = std::move(doc);
        } else {
            clock.restart();
            doc.reset();
            closes.push_back(msSince(clock));
            platform::WaitForBackgroundDeletes();
        }
        if (!copyFirst)
            copied = copy();
        copyFirst = !copyFirst;
        if (copied < 0) {
            state.SkipWithError("copy failed");
            break;
        }
        copies.push_back(copied);
        opens.push_back(opened);
        ratios.push_back(opened / copied);
        state.SetIterationTime(opened / 1000.0);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFileInfo(path).size());
    if (opens.empty())
        return;
    state.counters["open_ms"] = median(opens);
    state.counters["shown_ms"] = median(shown);
    state.counters["first_open_ms"] = firstOpen;
    state.counters["cp_ms"] = median(copies);
    state.counters["ratio"] = median(ratios);
    state.counters["spread"] = *std::max_element(opens.begin(), opens.end()) /
                               *std::min_element(opens.begin(), opens.end());
    // The same for the floor: how much of the open's spread the machine gives.
    state.counters["cp_spread"] = *std::max_element(copies.begin(), copies.end()) /
                                  *std::min_element(copies.begin(), copies.end());
    if (!closes.empty())
        state.counters["close_ms"] = median(closes);
    state.counters["album_MiB"] = double(QFileInfo(path).size()) / (1024 * 1024);
    state.counters["peak_rss_MiB"] = double(velmora::bench::PeakKib() / 1024);
    held.reset();
    platform::WaitForBackgroundDeletes();
}

void BM_OpenAlbumBesideCopy(benchmark::State& state)
{
    openBesideCopy(state, false);
}

void BM_OpenAlbumOverAnotherBesideCopy(benchmark::State& state)
{
    openBesideCopy(state, true);
}

// Fewer photos first: the peak memory of the later, larger runs shows
// whether memory grows with the number of photos.
// Each size's floors, save and open run one after the other, so they see
// the same state of the machine.
BENCHMARK(BM_SaveFloor)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveAlbum)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenAlbumBesideCopy)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_SaveFloor)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveAlbum)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenAlbumBesideCopy)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_SaveFloor)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SaveAlbum)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_OpenAlbumBesideCopy)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_OpenAlbumBesideCopy)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_OpenAlbumOverAnotherBesideCopy)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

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
