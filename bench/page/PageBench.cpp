// A page of ten 4000 x 3000 JPEG photos at a canvas zoom: the first render
// beside the time to decode the ten photos at the reduction the render
// picks, a re-render after one photo's style changed, and the album file's
// thumbnail of the page once its pictures are cached.
#include "bench/common/BenchMain.h"
#include "document/AlbumFileWriter.h"
#include "document/CCanvasUndo.h"
#include "document/CurrentWorkingStorage.h"
#include "imaging/DecodedPictureCache.h"
#include "imaging/RunOnThreads.h"
#include "document/ImageLoader.h"
#include "document/PageRenderer.h"
#include "document/CRendImage.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPhotos = 10;
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
// A 400 x 300 mm spread shown about 1000 pixels wide.
constexpr float kCanvasZoom = 2.5f;

struct Fixture {
    std::unique_ptr<platform::NamedStorage> storage;
    std::vector<QByteArray> jpegs;
    CCanvasUndo page;

    Fixture()
    {
        storage = platform::NamedStorage::CreateTemporary();
        SetDocumentWorkingStorage(storage.get());
        QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
        for (int i = 0; i < kPhotos; ++i) {
            // Smooth colour fields with fine detail, distinct per photo.
            for (int y = 0; y < kPhotoHeight; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
                for (int x = 0; x < kPhotoWidth; ++x) {
                    const int detail = ((x * 7 + y * 13 + i) ^ (x * y)) & 31;
                    line[x] = qRgb((x * 255 / kPhotoWidth + detail + 20 * i) & 255,
                                   (y * 255 / kPhotoHeight + detail) & 255,
                                   (128 + int(60 * std::sin(x * 0.01 + i) * std::cos(y * 0.013))) & 255);
                }
            }
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            photo.save(&buffer, "JPG", 90);
            const std::string name = "photo" + std::to_string(i) + ".jpg";
            storage->CreateStream(name)->write(jpeg);
            jpegs.push_back(jpeg);

            auto e = std::make_unique<CRendImage>();
            e->m_name = name;
            e->m_storageKind = kImageFromStorage;
            e->m_pixelWidth = kPhotoWidth;
            e->m_pixelHeight = kPhotoHeight;
            e->m_photoWidth = e->m_cropWidth = e->m_frameWidth = 72; // five by two on the page
            e->m_photoHeight = e->m_cropHeight = e->m_frameHeight = 54;
            e->m_frameX = 8.0f + 78.0f * float(i % 5);
            e->m_frameY = 60.0f + 100.0f * float(i / 5);
            page.m_drawOrder.push_back(uint32_t(i));
            page.m_elements.push_back(std::move(e));
        }
        page.m_pageRect = IntRect{0, 0, 400, 300};
        page.m_pageWidth = 400;
        page.m_pageHeight = 300;
    }

    QImage Render()
    {
        PageContent content = PageContentOf(page, nullptr);
        ScreenRenderOptions options;
        options.zoom = kCanvasZoom;
        return PageRenderer::RenderPage(content, options);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The floor of a first render: decoding the photos at the reduction the
// render picks for this zoom (72 mm at 2.5 pixels each from 4000 pixels: 1/8),
// on the cores the render may use, as the render decodes them. Both report
// wall time and the process's CPU time, so either pair compares like with like.
void BM_DecodePhotosAtCanvasReduction(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto decode = [&](size_t i) {
            QByteArray bytes = f.jpegs[i];
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            DecodeOptions options;
            options.reduction = 8;
            QImage image = DecodePicture(buffer, options);
            benchmark::DoNotOptimize(image.constBits());
        };
        if (!RunOnThreads(f.jpegs.size(), decode))
            for (size_t i = 0; i < f.jpegs.size(); ++i)
                decode(i);
    }
}
BENCHMARK(BM_DecodePhotosAtCanvasReduction)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_FirstRenderAtCanvasZoom(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        DecodedPictureCache::Instance().Clear();
        for (auto& e : f.page.m_elements)
            e->m_reRender = 1;
        state.ResumeTiming();
        QImage page = f.Render();
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_FirstRenderAtCanvasZoom)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_RerenderAfterOnePhotosStyleChange(benchmark::State& state)
{
    Fixture& f = fixture();
    f.Render();
    CRendImage& changed = *f.page.m_elements[3];
    int transparency = 0;
    for (auto _ : state) {
        transparency = transparency == 0 ? 30 : 0;
        changed.m_transparency = transparency;
        changed.m_reRender = 1;
        QImage page = f.Render();
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_RerenderAfterOnePhotosStyleChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The album file's thumbnail of the page after the canvas has shown it.
void BM_SaveThumbnailWithCachedPictures(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto& e : f.page.m_elements)
        e->m_reRender = 1;
    f.Render();
    constexpr int kSize = AlbumFileWriter::kThumbnailSize;
    for (auto _ : state) {
        QImage thumbnail(kSize, kSize, QImage::Format_RGB888);
        thumbnail.fill(Qt::white);
        QPainter painter(&thumbnail);
        PageRenderer::DrawFitted(f.page, painter, QRectF(0, 0, kSize, kSize));
        painter.end();
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}
BENCHMARK(BM_SaveThumbnailWithCachedPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same when the elements hold no pictures (a page the canvas never
// showed) but their photos are decoded in the cache.
void BM_SaveThumbnailFromDecodedPhotos(benchmark::State& state)
{
    Fixture& f = fixture();
    constexpr int kSize = AlbumFileWriter::kThumbnailSize;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& e : f.page.m_elements)
            e->m_reRender = 1;
        state.ResumeTiming();
        QImage thumbnail(kSize, kSize, QImage::Format_RGB888);
        thumbnail.fill(Qt::white);
        QPainter painter(&thumbnail);
        PageRenderer::DrawFitted(f.page, painter, QRectF(0, 0, kSize, kSize));
        painter.end();
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
}
BENCHMARK(BM_SaveThumbnailFromDecodedPhotos)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.prepare = [] { fixture(); };
    const int result = velmora::bench::RunBenchmarks(argc, argv, setup);
    SetDocumentWorkingStorage(nullptr);
    return result;
}
