// Opening an album of 40 (or 160) pages with three photos each in the running program
// (offscreen) with the album page list shown: how soon the first page is
// shown, how soon every page thumbnail is in the list and every page has
// its preview, and the longest time the event loop was kept busy by one
// turn after the first page was shown (thumbnails and previews are made on
// worker threads and only handed over on the user-interface thread, which
// runs the progress dialog of the previews meanwhile).
#include "bench/common/BenchMain.h"
#include "bench/common/BenchPhotos.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/ProgramStart.h"
#include "document/CAlbumData.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "platform/BackgroundDelete.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "app/ui/CFolvexApp.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CImageListView.h"
#include "app/ui/CMainFrame.h"
#include "document/CommandIds.h"
#include "app/DocumentCommands.h"
#include "app/InitViewThread.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPhotosPerPage = 3;

QByteArray makeJpeg(int seed)
{
    // Camera-like: 2400 x 1600, smooth colour with some noise.
    QImage image(2400, 1600, QImage::Format_RGB32);
    QRandomGenerator rng{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + seed * 40) % 256, (y + seed * 10) % 256, int(rng.generate() % 64) + 96);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return buffer.data();
}

struct AlbumOnDisk {
    QTemporaryDir dir;
    QString path;

    explicit AlbumOnDisk(int pages)
    {
        path = dir.filePath(QStringLiteral("album-%1.vlm").arg(pages));
        CFolvexDoc doc;
        CAlbumData& album = *doc.GetAlbum();
        album.m_singlePage = 1;
        album.SetPageCount(pages);
        album.ResetPages();
        for (int slot = 0; slot < pages; ++slot) {
            auto page = std::make_unique<CCanvasUndo>();
            page->m_pageRect = IntRect{0, 0, 600, 420};
            page->m_pageWidth = 300.0f;
            page->m_pageHeight = 210.0f;
            for (int k = 0; k < kPhotosPerPage; ++k) {
                const QString photo = dir.filePath(QStringLiteral("p%1-%2.jpg").arg(slot).arg(k));
                QFile f(photo);
                f.open(QIODevice::WriteOnly);
                f.write(makeJpeg(slot * kPhotosPerPage + k));
                f.close();
                auto e = std::make_unique<CRendImage>();
                e->m_kind = kElementPhoto;
                e->m_name = platform::LocalPathToStored(photo);
                e->m_storageKind = kImageFromFile;
                e->m_frameX = 20.0f + 190.0f * float(k);
                e->m_frameY = 60;
                e->m_frameWidth = 180;
                e->m_frameHeight = 120;
                e->m_pixelWidth = 2400;
                e->m_pixelHeight = 1600;
                e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = 180;
                e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = 120;
                page->m_drawOrder.push_back(uint32_t(page->m_elements.size()));
                page->m_elements.push_back(std::move(e));
            }
            auto ring = CAlbumData::MakeRing();
            ring->back() = std::move(page);
            album.SetPageSlot(slot, std::move(ring));
        }
        if (!doc.OnSaveDocument(path))
            throw std::runtime_error("the album did not save"); // a figure of a missing album would lie
        // Its gigabytes written back now, not by the kernel during the turns.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            syncFile(dir.filePath(name));
    }

    static void syncFile(const QString& name)
    {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly) || ::fsync(f.handle()) != 0)
            throw std::runtime_error("a file of the album did not sync");
    }
};

AlbumOnDisk& albumOnDisk(int pages)
{
    static std::map<int, std::unique_ptr<AlbumOnDisk>> albums;
    std::unique_ptr<AlbumOnDisk>& album = albums[pages];
    if (!album)
        album = std::make_unique<AlbumOnDisk>(pages);
    return *album;
}

class OpenDialogs : public DocumentDialogs {
public:
    QString path;
    QString GetSavePath(const QString&) override { return {}; }
    QString GetOpenPath() override { return path; }
    bool EditProperties(std::array<std::string, 7>&) override { return false; }
    bool EditAlbumInformation(CAlbumData&) override { return false; }
    void EditAlbumTypes() override {}
    bool RunFillMode() override { return false; }
};

void BM_OpenFortyPagesWithThePageList(benchmark::State& state)
{
    const QString path = albumOnDisk(int(state.range(0))).path;
    double firstPage = 0, allThumbnails = 0, allPreviews = 0, maxStall = 0;
    double firstPageLeast = 0, firstPageMost = 0;
    for (auto _ : state) {
        // The last turn's working storage is gone before this one starts.
        platform::WaitForBackgroundDeletes();
        CFolvexApp app;
        if (!app.InitInstance({}, false))
            throw std::runtime_error("the program did not start");
        OpenDialogs dialogs;
        dialogs.path = path;
        CFolvexView* view = app.View();
        view->SetDocumentDialogs(&dialogs);
        view->OnShowAlbumPages();
        // The new album's own list is done first.
        while (view->ImageList()->WorkerRunning())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();

        // Times since the open command; 0 until it happened.
        double shown = 0, thumbsAt = 0, previewsAt = 0, longest = 0;
        QElapsedTimer clock;
        auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
        QEventLoop loop;
        auto quitWhenDone = [&] {
            if (thumbsAt > 0 && previewsAt > 0)
                loop.quit();
        };
        QObject::connect(view->ImageList(), &CImageListView::thumbnailsDone, [&] {
            if (clock.isValid() && thumbsAt == 0)
                thumbsAt = now();
            quitWhenDone();
        });
        QObject::connect(view->PageInitialisation(), &InitViewThread::finished, [&] {
            if (clock.isValid() && previewsAt == 0)
                previewsAt = now();
            quitWhenDone();
        });
        // A 1 ms ticker on the user-interface thread (it ticks inside the
        // progress dialogs' loops too): the longest gap between two ticks
        // after the first page was shown is the longest time the event loop
        // could not answer.
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (shown > 0)
                longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
            if (clock.elapsed() > 120000)
                loop.quit();
        });
        // The first page is shown when the canvas has drawn the cover.
        QObject::connect(view, &CFolvexView::pagePreview, [&](int slot) {
            if (slot == 0 && clock.isValid() && shown == 0) {
                shown = now();
                sinceTick.restart();
            }
        });
        clock.start();
        sinceTick.start();
        ticker.start();
        // Reads the file behind its progress dialog; the previews are made
        // behind the page initialisation's.
        app.MainFrame()->OnCommand(IDD_FILE_OPEN);
        if (thumbsAt == 0 || previewsAt == 0)
            loop.exec();
        ticker.stop();
        firstPage += shown;
        firstPageLeast = firstPageLeast == 0 ? shown : std::min(firstPageLeast, shown);
        firstPageMost = std::max(firstPageMost, shown);
        allThumbnails += thumbsAt;
        allPreviews += previewsAt;
        maxStall = std::max(maxStall, longest);
        state.SetIterationTime(thumbsAt / 1000.0);
        app.Document()->SetModifiedFlag(false);
        app.MainFrame()->close();
    }
    const double n = double(state.iterations());
    state.counters["first_page_ms"] = firstPage / n;
    // The spread of the turns: one slow turn under load moves the mean.
    state.counters["first_page_least_ms"] = firstPageLeast;
    state.counters["first_page_most_ms"] = firstPageMost;
    state.counters["all_thumbnails_ms"] = allThumbnails / n;
    state.counters["all_previews_ms"] = allPreviews / n;
    state.counters["max_stall_ms"] = maxStall;
}

// Floor of the previews above: libjpeg decoding every photo of the album
// at 1/8, read from its file, on the same cores the page initialisation
// uses (the pages' drawing and the list's items are the rest).
void BM_PagePreviewsFloor(benchmark::State& state)
{
    const int pages = int(state.range(0));
    AlbumOnDisk& album = albumOnDisk(pages);
    QStringList photos;
    for (int slot = 0; slot < pages; ++slot) {
        for (int k = 0; k < kPhotosPerPage; ++k)
            photos << album.dir.filePath(QStringLiteral("p%1-%2.jpg").arg(slot).arg(k));
    }
    velmora::bench::MeasureDecodeEachAtAnEighth(state, photos);
}

// Each album size, three turns, timed by the benchmark itself.
void atThreeAlbumSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(40)->Arg(160)->Arg(640)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
}

BENCHMARK(BM_OpenFortyPagesWithThePageList)->Apply(atThreeAlbumSizes);
BENCHMARK(BM_PagePreviewsFloor)
    ->Arg(40)
    ->Arg(160)
    ->Arg(640)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Drops the file's pages from the system's cache, so that the next read
// comes from the disk (no privilege needed: only this file's clean pages go).
void leaveOnlyOnDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fdatasync(file.handle()) != 0 ||
        ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED) != 0)
        throw std::runtime_error("the album file could not be dropped from the cache");
}

// The album file's read alone (the document's, no window): how long until
// the first page may be shown (its pictures listed, the album in place),
// and until the whole list is done. The first grows only with the album
// record and the check of the list's headers. With a second argument of 1
// every turn reads the file from the disk, as the first open after a start
// of the machine does.
void BM_ReadUntilTheFirstPage(benchmark::State& state)
{
    const QString path = albumOnDisk(int(state.range(0))).path;
    const bool fromDisk = state.range(1) != 0;
    double firstPage = 0, whole = 0;
    for (auto _ : state) {
        platform::WaitForBackgroundDeletes();
        if (fromDisk) {
            state.PauseTiming();
            leaveOnlyOnDisk(path);
            state.ResumeTiming();
        }
        auto doc = std::make_unique<CFolvexDoc>();
        double firstAt = 0;
        QElapsedTimer clock;
        clock.start();
        if (!doc->OpenAlbumFile(path, false, [&] { firstAt = double(clock.nsecsElapsed()) / 1e6; }) || firstAt == 0)
            throw std::runtime_error("the album did not open"); // a figure of a failed open would lie
        const double all = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(firstAt / 1000.0);
        firstPage += firstAt;
        whole += all;
        state.PauseTiming();
        doc->SetModifiedFlag(false);
        doc.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["first_page_ready_ms"] = firstPage / n;
    state.counters["whole_read_ms"] = whole / n;
}

BENCHMARK(BM_ReadUntilTheFirstPage)
    ->ArgsProduct({{40, 160, 640}, {0, 1}})
    ->ArgNames({"pages", "from_disk"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

// The program started with an album named on its command line, in this
// process (its libraries are loaded, so this is the album's share of the
// start): from the start to the main window's first paint, which shows
// the album's first page (it comes while the page initialisation's dialog
// runs).
void BM_StartWithAnAlbumNamed(benchmark::State& state)
{
    const QString path = albumOnDisk(int(state.range(0))).path;
    // Milliseconds to the first paint; 0 when the album did not open.
    const auto start = [&] {
        platform::WaitForBackgroundDeletes();
        double paintedAt = 0;
        QElapsedTimer clock;
        auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
        CFolvexApp app;
        app.SetFirstPaintObserver([&] {
            if (paintedAt == 0)
                paintedAt = now();
        });
        clock.start();
        if (!app.InitInstance({path}, false))
            return 0.0;
        while (paintedAt == 0 && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        app.Document()->SetModifiedFlag(false);
        app.MainFrame()->close();
        return paintedAt;
    };
    // Once untimed: the first start in a process also pays what every
    // later one finds made (fonts, plugins), whatever the album's size.
    if (start() == 0) {
        state.SkipWithError("the album did not open");
        return;
    }
    double painted = 0;
    for (auto _ : state) {
        const double paintedAt = start();
        if (paintedAt == 0) {
            state.SkipWithError("the album did not open");
            return;
        }
        painted += paintedAt;
        state.SetIterationTime(paintedAt / 1000.0);
    }
    state.counters["first_paint_ms"] = painted / double(state.iterations());
}

BENCHMARK(BM_StartWithAnAlbumNamed)->Apply(atThreeAlbumSizes);

// The same start as a user's: the program started afresh with the album
// named on its command line, timed from outside to its main window's first
// paint (bench_startup's way; the platform this one is given). Each start
// finds the disk at rest, not writing back what the last one wrote.
void BM_StartProgramWithAnAlbum(benchmark::State& state)
{
    const QString path = albumOnDisk(int(state.range(0))).path;
    QTemporaryDir home;
    const QProcessEnvironment env = velmora::bench::FreshStartEnvironment(home);
    const auto start = [&] {
        ::sync();
        return velmora::bench::MsToLine(QStringLiteral(VELMORA_PROGRAM), {path}, env, "main window painted");
    };
    // Once untimed: the first start fills the user folder.
    if (start() < 0) {
        state.SkipWithError("the program did not paint its window");
        return;
    }
    std::vector<double> painted;
    for (auto _ : state) {
        const double ms = start();
        if (ms < 0) {
            state.SkipWithError("the program did not paint its window");
            return;
        }
        painted.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["first_paint_ms"] = velmora::bench::Median(painted);
    state.counters["first_paint_min_ms"] = *std::min_element(painted.begin(), painted.end());
    state.counters["first_paint_max_ms"] = *std::max_element(painted.begin(), painted.end());
}

BENCHMARK(BM_StartProgramWithAnAlbum)
    ->Arg(40)
    ->Arg(160)
    ->Arg(640)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9)
    ->UseManualTime();

// A new album of as many pages (as the album type chooser leaves one: every
// page still empty; or as a template album does, three photos a page) through the page initialisation of the running
// program: how soon its first page is shown, and how soon every page has
// its preview.
void BM_NewAlbumFirstPage(benchmark::State& state)
{
    const int pages = int(state.range(0));
    const bool withPhotos = state.range(1) != 0;
    double firstPage = 0, allPreviews = 0;
    for (auto _ : state) {
        CFolvexApp app;
        if (!app.InitInstance({}, false))
            throw std::runtime_error("the program did not start");
        CFolvexView* view = app.View();
        QApplication::processEvents();
        CFolvexDoc& doc = *app.Document();
        if (withPhotos) {
            // As a template album leaves one: pages with their photos.
            if (!doc.OnOpenDocument(albumOnDisk(pages).path)) {
                state.SkipWithError("the album did not open");
                return;
            }
        } else {
            auto album = std::make_unique<CAlbumData>();
            album->FromAlbumType(doc.GetAlbum()->ToAlbumType());
            album->m_singlePage = 1;
            album->SetPageCount(pages);
            album->ResetPages();
            doc.SetAlbum(std::move(album));
        }
        doc.m_state = CFolvexDoc::StateNewAlbum;

        double shown = 0, previewsAt = 0;
        QElapsedTimer clock;
        auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };
        QEventLoop loop;
        QObject::connect(view, &CFolvexView::pagePreview, [&](int slot) {
            if (slot == 0 && shown == 0)
                shown = now();
        });
        QObject::connect(view->PageInitialisation(), &InitViewThread::finished, [&] {
            if (previewsAt == 0)
                previewsAt = now();
            loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        clock.start();
        view->OnInitPages();
        if (previewsAt == 0)
            loop.exec();
        firstPage += shown;
        allPreviews += previewsAt;
        state.SetIterationTime(shown / 1000.0);
        app.Document()->SetModifiedFlag(false);
        app.MainFrame()->close();
    }
    const double n = double(state.iterations());
    state.counters["first_page_ms"] = firstPage / n;
    state.counters["all_previews_ms"] = allPreviews / n;
}

BENCHMARK(BM_NewAlbumFirstPage)
    ->ArgsProduct({{40, 160, 640}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.widgets = true;
    setup.quietMessages = true;
    setup.prepare = [] {
        Env().m_chooseAlbumTypeAtStart = 0;
    };
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
