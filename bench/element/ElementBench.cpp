// A photo element rendered at print size (300 dpi, a 20 x 15 cm frame) from a
// 4000 x 3000 JPEG, with a luminance mask and a soft shadow, beside the time
// to decode that JPEG alone, which no render can beat.
#include "bench/common/BenchMain.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "imaging/DecodedPictureCache.h"
#include "document/ImageLoader.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
// Page units are millimetres here; 300 dpi makes one of them 11.8 pixels.
constexpr float kPrintZoom = 300.0f / 25.4f;

struct Fixture {
    std::unique_ptr<platform::NamedStorage> storage;
    QByteArray jpeg;

    Fixture()
    {
        storage = platform::NamedStorage::CreateTemporary();
        SetDocumentWorkingStorage(storage.get());

        // A photo-like picture: smooth colour fields with fine detail, so the
        // JPEG has the size of a real camera picture.
        QImage photo(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
        for (int y = 0; y < kPhotoHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < kPhotoWidth; ++x) {
                const int detail = ((x * 7 + y * 13) ^ (x * y)) & 31;
                line[x] = qRgb((x * 255 / kPhotoWidth + detail) & 255, (y * 255 / kPhotoHeight + detail) & 255,
                               (128 + int(60 * std::sin(x * 0.01) * std::cos(y * 0.013))) & 255);
            }
        }
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "JPG", 90);
        storage->CreateStream("photo.jpg")->write(jpeg);

        // An oval vignette mask.
        QImage mask(400, 300, QImage::Format_RGB32);
        mask.fill(Qt::black);
        {
            QPainter p(&mask);
            QRadialGradient g(200, 150, 200);
            g.setColorAt(0, Qt::white);
            g.setColorAt(0.7, Qt::white);
            g.setColorAt(1, Qt::black);
            p.fillRect(mask.rect(), g);
        }
        QByteArray maskBytes;
        QBuffer maskBuffer(&maskBytes);
        maskBuffer.open(QIODevice::WriteOnly);
        mask.save(&maskBuffer, "PNG");
        storage->CreateStream("mask.png")->write(maskBytes);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::unique_ptr<CRendImage> printPhoto(bool maskAndShadow)
{
    auto e = std::make_unique<CRendImage>();
    e->m_name = "photo.jpg";
    e->m_storageKind = kImageFromStorage;
    e->m_pixelWidth = kPhotoWidth;
    e->m_pixelHeight = kPhotoHeight;
    e->m_photoWidth = e->m_cropWidth = e->m_frameWidth = 200; // 20 x 15 cm
    e->m_photoHeight = e->m_cropHeight = e->m_frameHeight = 150;
    if (maskAndShadow) {
        e->m_mask.m_name = "mask.png";
        e->m_mask.m_sourceKind = kImageFromStorage;
        e->m_mask.m_mode = 2;
        auto style = std::make_unique<CFontstyle>();
        style->m_fillMode = -1;
        style->m_shadowOn = 1;
        style->m_shadowSoftness = 5;
        e->m_styles.push_back(std::move(style));
    }
    return e;
}

void BM_DecodeJpegOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QBuffer buffer(&f.jpeg);
        buffer.open(QIODevice::ReadOnly);
        QImage image = DecodePicture(buffer);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["jpeg_MB"] = double(f.jpeg.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpegOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderPrintPhoto(benchmark::State& state)
{
    fixture();
    auto e = printPhoto(state.range(0) != 0);
    for (auto _ : state) {
        // Every render decodes the photo, as a page's first render does.
        state.PauseTiming();
        DecodedPictureCache::Instance().Clear();
        state.ResumeTiming();
        e->m_reRender = 1;
        const QImage* picture = e->Render(0, 0, 0, 0, kPrintZoom, nullptr, 0);
        if (!picture) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(picture->constBits());
    }
    const QImage& picture = e->CachedPicture();
    state.counters["out_w"] = picture.width();
    state.counters["out_h"] = picture.height();
}
BENCHMARK(BM_RenderPrintPhoto)->Arg(0)->Arg(1)->ArgNames({"mask_shadow"})->Unit(benchmark::kMillisecond)->UseRealTime();

// The same element at a canvas zoom (about 2 pixels per millimetre), where
// the decoder reduces the JPEG while decoding.
void BM_RenderScreenPhoto(benchmark::State& state)
{
    fixture();
    auto e = printPhoto(true);
    for (auto _ : state) {
        state.PauseTiming();
        DecodedPictureCache::Instance().Clear();
        state.ResumeTiming();
        e->m_reRender = 1;
        const QImage* picture = e->Render(0, 0, 0, 0, 2.0f, nullptr, 0);
        if (!picture) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(picture->constBits());
    }
}
BENCHMARK(BM_RenderScreenPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const int result = velmora::bench::RunBenchmarks(argc, argv, {});
    SetDocumentWorkingStorage(nullptr);
    return result;
}
