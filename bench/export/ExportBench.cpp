// The album export against its floor, and the viewer over the file made:
// - a 40-page album (single pages 304.8 mm square at 300 dpi, four
//   4000 x 3000 JPEG photos a page) exported as a self-viewing file on all
//   cores, beside the floor of decoding every photo once and encoding every
//   output picture on one core (one page's floor times 40: the pages are
//   alike), in alternating rounds (medians); its peak memory;
// - the viewer program from its start to the first painted cover, for that
//   file and for a two-page one; a page flip in the viewer's window.
#include "bench/common/BenchMain.h"
#include "bench/common/BenchMemory.h"
#include "bench/common/BenchPhotos.h"
#include "bench/common/BenchTiming.h"
#include "document/AlbumPageSnapshot.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "imaging/DecodedPictureCache.h"
#include "imaging/JpegWriter.h"
#include "imaging/PictureBufferPool.h"
#include "online/AlbumExport.h"
#include "platform/Gbk.h"
#include "platform/ProgressState.h"

#include "ViewerAlbum.h"
#include "ViewerWindow.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using velmora::bench::PeakKib;

constexpr int kPages = 40;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;

using velmora::bench::Jpeg;

struct Fixture {
    QTemporaryDir dir;
    std::vector<QString> photos;
    std::vector<QByteArray> photoBytes;
    CAlbumData album;
    QString exported;
    Fixture()
    {
        for (int i = 0; i < 4; ++i) {
            photoBytes.push_back(Jpeg(kPhotoWidth, kPhotoHeight, i));
            photos.push_back(dir.filePath(QStringLiteral("photo%1.jpg").arg(i)));
            QFile f(photos.back());
            f.open(QIODevice::WriteOnly);
            f.write(photoBytes.back());
        }
        album.m_singlePage = 1;
        album.m_binding = 6;
        album.m_pageWidth = album.m_pageHeight = 304.8f;
        album.m_resolutionX = album.m_resolutionY = 300;
        album.m_pageCount = kPages;
        album.ResetPages();
        for (int slot = 0; slot < kPages; ++slot) {
            auto page = std::make_unique<CCanvasUndo>();
            page->m_pageRect = IntRect{0, 0, 600, 600};
            page->m_pageWidth = page->m_pageHeight = 304.8f;
            for (int i = 0; i < 4; ++i) {
                auto e = std::make_unique<CRendImage>();
                e->m_kind = kElementPhoto;
                e->m_name = platform::LocalPathToStored(photos[size_t(i)]);
                e->m_storageKind = kImageFromFile;
                e->m_frameX = 10.0f + 300 * (i % 2);
                e->m_frameY = 40.0f + 300 * (i / 2);
                e->m_frameWidth = e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = 280;
                e->m_frameHeight = e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = 210;
                e->m_pixelWidth = kPhotoWidth;
                e->m_pixelHeight = kPhotoHeight;
                e->m_reRender = 1;
                page->m_elements.push_back(std::move(e));
                page->m_drawOrder.push_back(uint32_t(i));
            }
            auto ring = CAlbumData::MakeRing();
            ring->back() = std::move(page);
            album.SetPageSlot(slot, std::move(ring));
        }
        exported = dir.filePath(QStringLiteral("album"));
    }
};

Fixture& TheFixture()
{
    static Fixture f;
    return f;
}

AlbumExport::Assets Assets()
{
    AlbumExport::Assets a;
    QFile viewer(QStringLiteral(VIEWER_PROGRAM));
    viewer.open(QIODevice::ReadOnly);
    a.viewer = viewer.readAll();
    for (auto& b : a.backgrounds)
        b = Jpeg(64, 64, 7);
    return a;
}

// Rounds of the export on all cores and the floor (one page on one core,
// times 40), alternating, so that both see the same load of the machine;
// the medians are reported. The peak is the first export's, before any
// floor ran.
void BM_ExportFortyPagesAgainstFloor(benchmark::State& state)
{
    using velmora::bench::Median;
    using velmora::bench::Seconds;
    Fixture& f = TheFixture();
    const AlbumExport::Assets assets = Assets();
    std::vector<double> floors, exports, ratios;
    QImage page; // the page the export encodes, for the floor
    double peak = 0, rise = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            // Every page decodes its photos, as distinct pages would: output
            // keeps none of them in the cache.
            DecodedPictureCache::Instance().Clear();
            PictureBufferPool::Instance().Clear();
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = PeakKib();
            const AlbumPageSnapshot pages(f.album);
            AlbumExport::Options o;
            o.outputPath = f.exported;
            platform::ProgressState progress;
            std::atomic<bool> keepGoing{true};
            AlbumExport::Result r = AlbumExport::Result::Failed;
            const double work = Seconds([&] { r = AlbumExport::Run(pages, o, assets, progress, keepGoing); });
            ok = ok && r == AlbumExport::Result::Written;
            // The first round's export runs before anything else has run:
            // the process's peak as the program would have it.
            if (round == 0)
                peak = double(PeakKib()) / 1024;
            const double roundRise = double(PeakKib() - before) / 1024;
            rise = std::max(rise, roundRise);
            if (page.isNull())
                page = AlbumPageSnapshot(f.album).RenderSlot(0).convertToFormat(QImage::Format_RGB32);
            double floor = 0;
            velmora::bench::OnOneCore([&] { floor = kPages * Seconds([&] { velmora::bench::DecodePhotosAndEncodePage(f.photoBytes, page); }); });
            floors.push_back(floor);
            exports.push_back(work);
            ratios.push_back(work / floor);
            std::fprintf(stderr, "round %d: floor %.2f s, export %.2f s, ratio %.3f, peak rise %.0f MiB\n", round,
                         floor, work, work / floor, roundRise);
        }
    }
    if (!ok)
        state.SkipWithError("export failed");
    state.counters["floor_s_40_pages"] = Median(floors);
    state.counters["export_s"] = Median(exports);
    state.counters["export_over_floor"] = Median(ratios);
    state.counters["peak_MiB"] = peak;
    state.counters["peak_rise_MiB"] = rise;
    state.counters["file_MiB"] = double(QFile(f.exported).size()) / (1 << 20);
}
BENCHMARK(BM_ExportFortyPagesAgainstFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

double FirstPaintMs(const QString& file)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VIEWER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("VIEWER_MESSAGES_TO_STDERR"), QStringLiteral("1"));
    run.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    run.start(QStringLiteral(VIEWER_PROGRAM), {file});
    run.waitForFinished(30000);
    return t.nsecsElapsed() / 1e6;
}

void BM_ViewerStartToFirstCover(benchmark::State& state)
{
    Fixture& f = TheFixture();
    if (!QFile::exists(f.exported)) {
        state.SkipWithError("run BM_ExportFortyPagesAgainstFloor first");
        return;
    }
    // A two-page file beside the forty-page one.
    QFile big(f.exported);
    viewer_file::Contents c;
    if (!big.open(QIODevice::ReadOnly) || viewer_file::ReadContents(big, c) != viewer_file::ReadResult::Ok) {
        state.SkipWithError("the exported file cannot be read");
        return;
    }
    const QString small = f.dir.filePath(QStringLiteral("small"));
    {
        QByteArray out = QByteArray("FRONT") + viewer_file::SectionHead(viewer_file::kBackgroundSection, 3);
        int64_t sum = 5;
        for (int i = 0; i < 3; ++i) {
            const QByteArray b = viewer_file::ReadEntry(big, c.backgrounds[size_t(i)]);
            out += viewer_file::EntryHead(4, int32_t(b.size())) + b;
            sum += i < 2 ? b.size() : 0;
        }
        out += viewer_file::SectionHead(viewer_file::kAlbumSection, 2);
        for (int i = 0; i < 2; ++i) {
            const QByteArray p = viewer_file::ReadEntry(big, c.pages[size_t(i)]);
            out += viewer_file::EntryHead(1, int32_t(p.size())) + p;
            sum += p.size();
        }
        viewer_file::ViewerTrailer t = c.trailer;
        t.viewerLength = 5;
        t.sum = int32_t(sum);
        t.total = int32_t(sum + 5 + viewer_file::kTrailerSize);
        out += viewer_file::EncodeTrailer(t);
        QFile s(small);
        s.open(QIODevice::WriteOnly);
        s.write(out);
    }
    for (auto _ : state) {
        state.counters["first_cover_ms_40_pages"] = FirstPaintMs(f.exported);
        state.counters["first_cover_ms_2_pages"] = FirstPaintMs(small);
    }
}
BENCHMARK(BM_ViewerStartToFirstCover)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ViewerPageFlip(benchmark::State& state)
{
    Fixture& f = TheFixture();
    ViewerAlbum album;
    if (album.Open(f.exported, {}) != ViewerAlbum::Opened::Ok) {
        state.SkipWithError("run BM_ExportFortyPagesAgainstFloor first");
        return;
    }
    ViewerWindow window(album);
    window.resize(1920, 1080);
    window.Composed();
    int flips = 0;
    for (auto _ : state) {
        if (!window.Book().CanGoForward()) {
            state.PauseTiming();
            window.Run(ViewerWindow::CmdSinglePage);
            window.Run(ViewerWindow::CmdSinglePage);
            while (window.Book().CanGoBack())
                window.Run(ViewerWindow::CmdPrevious);
            state.ResumeTiming();
        }
        // The next spread's pictures are decoded and the new window composed;
        // the turn's frames then run on the 5 ms timer.
        window.Run(ViewerWindow::CmdNext);
        ++flips;
    }
    state.counters["cached_pictures"] = album.CachedPictures();
}
BENCHMARK(BM_ViewerPageFlip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(19);

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.widgets = true;
    setup.quietMessages = true;
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
