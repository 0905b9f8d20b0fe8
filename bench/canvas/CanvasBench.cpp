// The page renderer as the canvas and the output workers use it:
// - a canvas page of ten elements composed again after one element changed
//   (the frame budget of a drag is 16 ms), one frame of a mouse drag of one
//   of them (move step and client area) and the frame of its drop;
// - one 30.48 cm square page at 300 dpi holding four 4000 x 3000 JPEG photos
//   rendered for output and encoded as JPEG q90, beside the floor of decoding
//   the four photos in full and encoding the page on one thread;
// - forty such pages rendered on all cores, each worker with a canvas
//   controller of its own, beside one page on one core.
#include "bench/common/BenchMain.h"
#include "bench/common/BenchMemory.h"
#include "bench/common/BenchPhotos.h"
#include "bench/common/BenchTiming.h"
#include "canvas/CanvasController.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/PageRenderer.h"
#include "document/SlotsInOrder.h"
#include "imaging/DecodedPictureCache.h"
#include "imaging/JpegReader.h"
#include "imaging/JpegWriter.h"
#include "imaging/PictureBufferPool.h"
#include "platform/Gbk.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sched.h>
#include <time.h>
#include <stdexcept>

namespace {

using velmora::bench::PeakKib;

using velmora::bench::Jpeg;
using velmora::bench::Median;
using velmora::bench::OnOneCore;

std::unique_ptr<CRendImage> Photo(const QString& path, int pw, int ph, float x, float y, float w, float h, bool shadow)
{
    auto e = std::make_unique<CRendImage>();
    e->m_kind = kElementPhoto;
    e->m_name = platform::LocalPathToStored(path);
    e->m_storageKind = kImageFromFile;
    e->m_frameX = x;
    e->m_frameY = y;
    e->m_frameWidth = e->m_photoWidth = e->m_cropWidth = e->m_fitWidth = w;
    e->m_frameHeight = e->m_photoHeight = e->m_cropHeight = e->m_fitHeight = h;
    e->m_pixelWidth = float(pw);
    e->m_pixelHeight = float(ph);
    e->m_reRender = 1;
    if (shadow) {
        auto style = std::make_unique<CFontstyle>();
        style->m_shadowOn = 1;
        style->m_lineWidth = 3;
        e->m_styles.push_back(std::move(style));
    }
    return e;
}

struct Photos {
    QTemporaryDir dir;
    std::vector<QString> paths;
    Photos(int count, int w, int h, const char* name)
    {
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = Jpeg(w, h, i);
            paths.push_back(dir.path() + QStringLiteral("/%1%2.jpg").arg(name).arg(i));
            std::ofstream(paths.back().toStdString(), std::ios::binary).write(bytes.constData(), bytes.size());
        }
        // Making them is not what is measured: the heap they used goes back,
        // so that peaks count the work's memory and the program's own.
        malloc_trim(0);
    }
};

// ---- canvas: ten elements, one of them changes

void BM_CanvasRerenderAfterOneChange(benchmark::State& state)
{
    static Photos photos(10, 1600, 1200, "canvas");
    CanvasController c;
    CAlbumParam param = c.AlbumParam();
    param.m_spreadRect = IntRect{0, 0, 800, 600};
    param.m_spreadWidth = 400;
    param.m_spreadHeight = 300;
    c.SetAlbumParam(param);
    for (int i = 0; i < 10; ++i) {
        auto e = Photo(photos.paths[i], 1600, 1200, 20.0f + 75 * i, 40.0f + 40 * (i % 3), 240, 180, true);
        if (i >= 7)
            e->SetArtShape(700 + i); // shaped photos: an outline clips them
        c.AppendElementOnTop(std::move(e));
    }
    c.RenderPage(0, 0, 1, 0);
    int step = 0;
    for (auto _ : state) {
        CRendImage& moved = *c.Elements()[step % 10];
        moved.m_frameX += (step & 1) ? -1 : 1;
        moved.m_reRender = 1;
        c.RenderPage(0, 0, 1, 0);
        benchmark::DoNotOptimize(c.PageBitmap().bits());
        ++step;
    }
}
BENCHMARK(BM_CanvasRerenderAfterOneChange)->Unit(benchmark::kMillisecond);

void BM_CanvasRecomposeNothingChanged(benchmark::State& state)
{
    static Photos photos(10, 1600, 1200, "still");
    CanvasController c;
    CAlbumParam param = c.AlbumParam();
    param.m_spreadRect = IntRect{0, 0, 800, 600};
    param.m_spreadWidth = 400;
    param.m_spreadHeight = 300;
    c.SetAlbumParam(param);
    for (int i = 0; i < 10; ++i) {
        c.AppendElementOnTop(Photo(photos.paths[i], 1600, 1200, 20.0f + 75 * i, 40, 240, 180, true));
    }
    c.RenderPage(0, 0, 1, 0);
    for (auto _ : state) {
        c.RenderPage(0, 0, 1, 0);
        benchmark::DoNotOptimize(c.PageBitmap().bits());
    }
}
BENCHMARK(BM_CanvasRecomposeNothingChanged)->Unit(benchmark::kMillisecond);

// ---- canvas: dragging one of ten elements with the mouse

struct DragCanvas {
    Photos& photos;
    CanvasController c;
    explicit DragCanvas(Photos& p) : photos(p)
    {
        CAlbumParam param = c.AlbumParam();
        param.m_spreadRect = IntRect{0, 0, 800, 600};
        param.m_spreadWidth = 400;
        param.m_spreadHeight = 300;
        c.SetAlbumParam(param);
        for (int i = 0; i < 10; ++i) {
            auto e = Photo(photos.paths[i], 1600, 1200, 20.0f + 75 * i, 40.0f + 40 * (i % 3), 240, 180, true);
            if (i >= 7)
                e->SetArtShape(700 + i);
            c.AppendElementOnTop(std::move(e));
        }
        c.RenderPage(0, 0, 1, 0);
    }
};

// One frame of a drag: the move step and the client area composed with the
// preview.
void BM_CanvasDragFrame(benchmark::State& state)
{
    static Photos photos(10, 1600, 1200, "drag");
    DragCanvas d(photos);
    CanvasController& c = d.c;
    const QPoint press = c.PageToClient(QPointF(30 + 75 * 4, 90));
    c.OnLButtonDown(MK_LBUTTON, press);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = press + QPoint(step % 200, (step / 2) % 100);
        c.OnMouseMove(MK_LBUTTON, to);
        const QImage frame = c.PaintCanvas(QSize(800, 600), c.SelectionPaintArgs(0));
        benchmark::DoNotOptimize(frame.constBits());
        ++step;
    }
    c.OnLButtonUp(0, press);
}
BENCHMARK(BM_CanvasDragFrame)->Unit(benchmark::kMillisecond);

// The frame of the drop: the release moves the element, the page is
// composed again (the moved photo drawn anew) and the client area painted.
void BM_CanvasDropFrame(benchmark::State& state)
{
    static Photos photos(10, 1600, 1200, "drop");
    DragCanvas d(photos);
    CanvasController& c = d.c;
    const QPoint press = c.PageToClient(QPointF(30 + 75 * 4, 90));
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QPoint from = press + QPoint(step & 1 ? 7 : 0, 0);
        const QPoint to = press + QPoint(step & 1 ? 0 : 7, 0);
        c.OnLButtonDown(MK_LBUTTON, from);
        c.OnMouseMove(MK_LBUTTON, to);
        state.ResumeTiming();
        c.OnLButtonUp(0, to);
        const QImage frame = c.PaintCanvas(QSize(800, 600), c.SelectionPaintArgs(0));
        benchmark::DoNotOptimize(frame.constBits());
        ++step;
    }
}
BENCHMARK(BM_CanvasDropFrame)->Unit(benchmark::kMillisecond);

// ---- output: a 3600 x 3600 page of four 4000 x 3000 photos

Photos& OutputPhotos()
{
    static Photos photos(4, 4000, 3000, "print");
    return photos;
}

struct OutputPage {
    CAlbumData album;
    CCanvasUndo record;
    OutputPage()
    {
        album.m_singlePage = 1;
        album.m_binding = 6;
        album.m_pageWidth = album.m_pageHeight = 304.8f;
        album.m_resolutionX = album.m_resolutionY = 300;
        record.m_pageRect = IntRect{0, 0, 600, 600};
        record.m_pageWidth = record.m_pageHeight = 304.8f;
        record.m_slotNumber = 1;
        const Photos& p = OutputPhotos();
        for (int i = 0; i < 4; ++i) {
            record.m_elements.push_back(
                Photo(p.paths[i], 4000, 3000, 10.0f + 300 * (i % 2), 40.0f + 300 * (i / 2), 280, 210, false));
            record.m_drawOrder.push_back(uint32_t(i));
        }
    }
};

QImage Render(const OutputPage& page)
{
    CanvasController c;
    c.SetAlbum(&page.album);
    c.LoadPage(ClonePageRecord(page.record));
    return c.RenderPageBitmap(0, 0, 0, 1, 0);
}

QByteArray RenderAndEncode(const OutputPage& page)
{
    const QImage out = Render(page);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteJpeg(out, buffer, 90))
        throw std::runtime_error("the page did not encode"); // a figure without the encode would lie
    return jpeg;
}

// The same page as the upload file and the JPEG output write it: composed
// and encoded band by band (the same bytes).
QByteArray WriteInBands(const OutputPage& page)
{
    const std::unique_ptr<CCanvasUndo> record = ClonePageRecord(page.record);
    PageContent content = PageContentOf(*record, &page.album);
    content.geometry.PlaceSlot(page.album, record->m_slotNumber, false);
    OutputRenderOptions options;
    options.albumSize = true;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!PageRenderer::WritePageJpeg(content, options, buffer, 90))
        throw std::runtime_error("the page did not encode");
    return jpeg;
}

// A page as an export meets it: its photos not decoded yet. The cache keeps
// its budget: output pages keep none of their photos, so repeated pages of
// the same photos decode them again as distinct pages would. Picture
// buffers start unpooled, so the peak counts them; pages after the first
// reuse them as an export's pages do.
struct ColdPictureCache {
    ColdPictureCache()
    {
        DecodedPictureCache::Instance().Clear();
        PictureBufferPool::Instance().Clear();
    }
};

// The floor: each photo decoded by libjpeg-turbo straight at the reduction
// the renderer picks for it, and the page the renderer makes encoded by the
// same writer at the same quality. A plain white page would encode in a
// fraction of the time of one covered with photos.
QImage FloorPage()
{
    const ColdPictureCache cold;
    return Render(OutputPage()).convertToFormat(QImage::Format_RGB32);
}

// The renderer's choice: halve while every picture pixel still gets two
// source pixels, at most to 1/8. A 4000-pixel photo 280 of the page's 600
// units wide on 3600 pixels gets 2.4 source pixels a pixel: 1/2.
int OutputReduction()
{
    const double perPixel = 4000.0 / (280.0 * 3600.0 / 600.0);
    int k = 1;
    while (k < 8 && 2.0 * k <= perPixel)
        k *= 2;
    return k;
}

void Floor(const QImage& page)
{
    velmora::bench::DecodeAtReductionAndEncodePage(OutputPhotos().paths, OutputReduction(), page, 90);
}

void BM_OutputPageFloor(benchmark::State& state)
{
    const QImage page = FloorPage();
    for (auto _ : state)
        Floor(page);
}
BENCHMARK(BM_OutputPageFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_OutputPage(benchmark::State& state)
{
    OutputPage page;
    const ColdPictureCache cold;
    const auto decodesBefore = DecodedPictureCache::Instance().Statistics().decodes;
    // The peak counts from here: making the test photos is not the render's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = PeakKib();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderAndEncode(page).data());
    state.counters["decodes_per_page"] =
        double(DecodedPictureCache::Instance().Statistics().decodes - decodesBefore) / double(state.iterations());
    state.counters["peak_MiB"] = PeakKib() / 1024.0;
    state.counters["peak_rise_MiB"] = (PeakKib() - before) / 1024.0;
}
BENCHMARK(BM_OutputPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same page with its photos decoded already (the render and the encode
// alone), to tell the decoding's share from the rest.
void BM_OutputPagePhotosDecoded(benchmark::State& state)
{
    OutputPage page;
    benchmark::DoNotOptimize(RenderAndEncode(page).data());
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderAndEncode(page).data());
}
BENCHMARK(BM_OutputPagePhotosDecoded)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Timing {
    double seconds = 0;
    double cpuSeconds = 0;
    double stolen = 0; // the share of the machine's time its host took back
};

// The machine's time in clock ticks: all of it, and what the host of a
// virtual machine gave to others (the "steal" column of /proc/stat).
struct MachineTicks {
    double total = 0;
    double stolen = 0;
};

MachineTicks ReadMachineTicks()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    stat >> cpu;
    MachineTicks ticks;
    for (int field = 0; field < 8; ++field) {
        double value = 0;
        if (!(stat >> value))
            break;
        ticks.total += value;
        if (field == 7)
            ticks.stolen = value;
    }
    return ticks;
}

template <class Work> Timing Timed(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

// Relative spread of a set of times: (largest - smallest) / median.
double Spread(const std::vector<double>& values)
{
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return (*hi - *lo) / Median(values);
}

// One page rendered and encoded on one core: the median of three pages
// after one to warm up.
Timing OnePageOnOneCore(const OutputPage& page)
{
    Timing one;
    OnOneCore([&] {
        benchmark::DoNotOptimize(RenderAndEncode(page).data());
        std::vector<Timing> times;
        for (int i = 0; i < 3; ++i)
            times.push_back(Timed([&] { benchmark::DoNotOptimize(RenderAndEncode(page).data()); }));
        std::sort(times.begin(), times.end(), [](const Timing& a, const Timing& b) { return a.seconds < b.seconds; });
        one = times[1];
    });
    return one;
}

// The page against the floor on one core. A shared machine's core changes
// speed by tens of per cent within seconds, so floor and page alternate
// over seven rounds; ratio is the median of the rounds' page / floor.
void BM_OutputPageAgainstFloorOnOneCore(benchmark::State& state)
{
    OutputPage page;
    // The peak of one page of each kind on one core (and its rise over what
    // the process held before), from a pool and a heap that hold nothing of
    // the pages before, while no floor page is held.
    const auto peak = [&](const char* name, const std::function<QByteArray()>& write) {
        const ColdPictureCache cold;
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = PeakKib();
        OnOneCore([&] { benchmark::DoNotOptimize(write().data()); });
        state.counters[std::string(name) + "_peak_MiB"] = PeakKib() / 1024.0;
        state.counters[std::string(name) + "_peak_rise_MiB"] = (PeakKib() - before) / 1024.0;
    };
    peak("page", [&] { return RenderAndEncode(page); });
    peak("banded", [&] { return WriteInBands(page); });
    const ColdPictureCache cold;
    const QImage floorPage = FloorPage();
    if (WriteInBands(page) != RenderAndEncode(page)) {
        state.SkipWithError("the page written in bands differs from the whole page written");
        return;
    }
    std::vector<double> floorMs, pageMs, bandedMs, ratios, bandedRatios, cpuRatios, bandedCpuRatios;
    for (auto _ : state) {
        OnOneCore([&] {
            Floor(floorPage);
            benchmark::DoNotOptimize(RenderAndEncode(page).data());
            benchmark::DoNotOptimize(WriteInBands(page).data());
            for (int round = 0; round < 7; ++round) {
                const Timing f = Timed([&] { Floor(floorPage); });
                const Timing p = Timed([&] { benchmark::DoNotOptimize(RenderAndEncode(page).data()); });
                const Timing b = Timed([&] { benchmark::DoNotOptimize(WriteInBands(page).data()); });
                floorMs.push_back(1000.0 * f.seconds);
                pageMs.push_back(1000.0 * p.seconds);
                bandedMs.push_back(1000.0 * b.seconds);
                ratios.push_back(p.seconds / f.seconds);
                bandedRatios.push_back(b.seconds / f.seconds);
                cpuRatios.push_back(p.cpuSeconds / f.cpuSeconds);
                bandedCpuRatios.push_back(b.cpuSeconds / f.cpuSeconds);
            }
        });
    }
    state.counters["floor_ms"] = Median(floorMs);
    state.counters["page_ms"] = Median(pageMs);
    state.counters["ratio"] = Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    // The page as output writes it (upload file, JPEG pages).
    state.counters["banded_ms"] = Median(bandedMs);
    state.counters["banded_ratio"] = Median(bandedRatios);
    state.counters["banded_ratio_min"] = *std::min_element(bandedRatios.begin(), bandedRatios.end());
    state.counters["banded_ratio_max"] = *std::max_element(bandedRatios.begin(), bandedRatios.end());
    // The same ratios in processor time: on a machine with more work than
    // cores, a core's time taken by others shows in the times above only.
    state.counters["cpu_ratio"] = Median(cpuRatios);
    state.counters["banded_cpu_ratio"] = Median(bandedCpuRatios);
}
BENCHMARK(BM_OutputPageAgainstFloorOnOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Forty pages on every core, each worker taking the next page.
// With pagesInFlight 0, a worker per core takes the next page; otherwise
// the pages go through the output pipeline (export, upload file) with that
// many under way, handed over in order.
Timing FortyPages(const OutputPage& page, unsigned threads, int pagesInFlight)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const MachineTicks ticks = ReadMachineTicks();
    if (pagesInFlight > 0) {
        // Every consume goes on and nothing cancels: all forty are produced.
        (void)ProduceInOrder<QByteArray>(
            40, pagesInFlight, [&](int) { return RenderAndEncode(page); },
            [](int, QByteArray&& jpeg) {
                benchmark::DoNotOptimize(jpeg.data());
                return true;
            },
            [] { return true; });
    } else {
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                while (next.fetch_add(1) < 40)
                    benchmark::DoNotOptimize(RenderAndEncode(page).data());
            });
        }
        for (std::thread& w : workers)
            w.join();
    }
    const MachineTicks after = ReadMachineTicks();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu,
            after.total > ticks.total ? (after.stolen - ticks.stolen) / (after.total - ticks.total) : 0.0};
}

// Forty pages on all cores against one page on one core (argument: pages
// under way, 0 for one per core, -1 for as many as the output pipeline's
// memory budget lets run). A shared machine
// changes speed by tens of per cent within minutes, so the two alternate over
// five rounds and their medians are compared; the spreads tell how steady
// the machine was. On a virtual machine whose host is busy, the host takes
// back part of the cores' time while all of them work (host_steal): the
// pages then share fewer cores than the machine shows.
void BM_FortyPagesOnAllCores(benchmark::State& state)
{
    OutputPage page;
    const ColdPictureCache cold;
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const int inFlight =
        state.range(0) >= 0 ? int(state.range(0)) : PagesInFlight(2 * int64_t(3600) * 3600 * 4, int(threads));
    std::vector<double> oneSeconds, oneCpu, fortySeconds, fortyCpu, stolen;
    std::ofstream("/proc/self/clear_refs") << "5";
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            const Timing one = OnePageOnOneCore(page);
            oneSeconds.push_back(one.seconds);
            oneCpu.push_back(one.cpuSeconds);
            const Timing forty = FortyPages(page, threads, inFlight);
            fortySeconds.push_back(forty.seconds);
            fortyCpu.push_back(forty.cpuSeconds);
            stolen.push_back(forty.stolen);
        }
    }
    const double one = Median(oneSeconds), forty = Median(fortySeconds);
    state.counters["threads"] = threads;
    state.counters["pages_in_flight"] = inFlight > 0 ? inFlight : int(threads);
    state.counters["pages_per_s"] = 40.0 / forty;
    state.counters["one_core_pages_per_s"] = 1.0 / one;
    state.counters["speedup"] = 40.0 / forty * one;
    state.counters["one_core_spread"] = Spread(oneSeconds);
    state.counters["forty_spread"] = Spread(fortySeconds);
    // CPU per page, to tell the cost of running pages side by side from
    // a share of a busy machine.
    state.counters["cpu_ms_per_page"] = 1000.0 * Median(fortyCpu) / 40.0;
    state.counters["one_core_cpu_ms"] = 1000.0 * Median(oneCpu);
    state.counters["cores_busy"] = Median(fortyCpu) / forty;
    state.counters["host_steal"] = Median(stolen);
    state.counters["peak_MiB"] = PeakKib() / 1024.0;
}
BENCHMARK(BM_FortyPagesOnAllCores)
    ->Arg(0)
    ->Arg(-1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.prepare = [] { Env(); };
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
