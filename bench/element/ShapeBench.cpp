// Shapes and groups, each beside a plain fill of the same pixels: a shape
// with a gradient fill and a soft shadow, and a picture group of four photos,
// at a canvas zoom (2 pixels per millimetre) and at 300 dpi.
#include "document/CFontstyle.h"
#include "document/CurrentWorkingStorage.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CShapeImage.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Each render benchmark has a partner that fills a blank image of the size the same render
// returned, so the render's time can be read as a multiple of merely writing its pixels. The
// benchmark argument picks the zoom for both through zoomOf. The star is built anew in each
// benchmark call, while the group and the storage with its JPEG are built once and shared through
// groupFixture.
constexpr float kScreenZoom = 2.0f;
// Gives about 11.8 pixels per millimetre, so the star's 150 mm frame alone spans about 1772
// pixels, against 300 at the screen zoom.
constexpr float kPrintZoom = 300.0f / 25.4f;
constexpr int kGroupPhotoWidth = 1600, kGroupPhotoHeight = 1200;

float zoomOf(const benchmark::State& state)
{
    return state.range(0) ? kPrintZoom : kScreenZoom;
}

// A 15 x 10 cm star with a two-colour gradient and a soft shadow.
std::unique_ptr<CShapeImage> gradientStar()
{
    auto shape = std::make_unique<CShapeImage>(717);
    shape->m_frameWidth = 150;
    shape->m_frameHeight = 100;
    CFontstyle& s = *shape->m_styles[0];
    s.m_fillMode = CFontstyle::kGradientFill;
    s.m_gradientColorKind = CFontstyle::kTwoColors;
    s.m_shadowOn = 1;
    s.m_shadowSoftness = 10;
    return shape;
}

// Four photos of 1600 x 1200 pixels, each 10 x 7.5 cm, grouped two by two.
std::unique_ptr<CBlockImage> fourPhotoGroup(platform::NamedStorage& storage)
{
    QImage photo(kGroupPhotoWidth, kGroupPhotoHeight, QImage::Format_RGB32);
    for (int y = 0; y < kGroupPhotoHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        // No colour wraps at this size: red ends at 1599 / 7 = 228, green at 1199 / 5 = 239, and
        // blue stays between 96 and 159.
        for (int x = 0; x < kGroupPhotoWidth; ++x)
            line[x] = qRgb((x / 7) & 255, (y / 5) & 255, ((x ^ y) & 63) + 96);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG", 90);
    storage.CreateStream("group.jpg")->write(jpeg);

    auto group = std::make_unique<CBlockImage>();
    // The column is i % 2 and the row i / 2 in whole numbers, so i = 3 lands at x 105, y 80.
    // Before rotation, frames of 100 x 75 mm leave gaps of 5 mm.
    for (int i = 0; i < 4; ++i) {
        CRendImage e;
        e.m_name = "group.jpg";
        e.m_storageKind = kImageFromStorage;
        e.m_pixelWidth = kGroupPhotoWidth;
        e.m_pixelHeight = kGroupPhotoHeight;
        e.m_frameX = float(i % 2) * 105;
        e.m_frameY = float(i / 2) * 80;
        e.m_photoWidth = e.m_cropWidth = e.m_frameWidth = 100;
        e.m_photoHeight = e.m_cropHeight = e.m_frameHeight = 75;
        e.m_rotation = i * 3;
        // The element carries only the stream's name, so the document's working storage must be
        // set by now; GroupFixture does that before it calls this function.
        e.Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        group->m_members.push_back(std::make_unique<CBlockRImage>(e));
    }
    // Runs once all four members are in place. The crop sizes are copied afterwards, so that they
    // match the frame sizes it leaves.
    group->RecalcBounds();
    group->m_cropWidth = group->m_frameWidth;
    group->m_cropHeight = group->m_frameHeight;
    return group;
}

// What any render of these pixels costs at least: one solid fill.
void fillOnly(benchmark::State& state, int width, int height)
{
    // Allocated outside the loop, so that only the fill is timed.
    QImage image(width, height, QImage::Format_ARGB32);
    for (auto _ : state) {
        image.fill(0xff336699u);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_RenderGradientShape(benchmark::State& state)
{
    auto shape = gradientStar();
    const float zoom = zoomOf(state);
    for (auto _ : state) {
        shape->m_reRender = 1;
        const QImage* picture = shape->Render(0, 0, 0, 0, zoom, nullptr, 0);
        if (!picture) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(picture->constBits());
    }
    state.counters["out_w"] = shape->CachedPicture().width();
    state.counters["out_h"] = shape->CachedPicture().height();
}
BENCHMARK(BM_RenderGradientShape)->Arg(0)->Arg(1)->ArgNames({"print"})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillLikeGradientShape(benchmark::State& state)
{
    auto shape = gradientStar();
    const QImage* picture = shape->Render(0, 0, 0, 0, zoomOf(state), nullptr, 0);
    fillOnly(state, picture->width(), picture->height());
}
BENCHMARK(BM_FillLikeGradientShape)->Arg(0)->Arg(1)->ArgNames({"print"})->Unit(benchmark::kMillisecond)->UseRealTime();

struct GroupFixture {
    // Declared before the group, so it is created first and destroyed last.
    std::unique_ptr<platform::NamedStorage> storage = platform::NamedStorage::CreateTemporary();
    std::unique_ptr<CBlockImage> group;
    GroupFixture()
    {
        SetDocumentWorkingStorage(storage.get());
        group = fourPhotoGroup(*storage);
    }
};

GroupFixture& groupFixture()
{
    static GroupFixture f;
    // Set on each call, not just when the static is built, so the group finds its photos even if
    // other code has chosen another storage since.
    SetDocumentWorkingStorage(f.storage.get());
    return f;
}

void BM_RenderPhotoGroup(benchmark::State& state)
{
    CBlockImage& group = *groupFixture().group;
    const float zoom = zoomOf(state);
    for (auto _ : state) {
        group.m_reRender = 1; // every member renders anew, as after a resize
        const QImage* picture = group.Render(0, 0, 0, 0, zoom, nullptr, 0);
        if (!picture) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(picture->constBits());
    }
    state.counters["out_w"] = group.CachedPicture().width();
    state.counters["out_h"] = group.CachedPicture().height();
}
BENCHMARK(BM_RenderPhotoGroup)->Arg(0)->Arg(1)->ArgNames({"print"})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillLikePhotoGroup(benchmark::State& state)
{
    CBlockImage& group = *groupFixture().group;
    // The shared group may still hold a picture from another zoom, which would give the fill the
    // wrong size; the star is made anew and needs no such step.
    group.m_reRender = 1;
    const QImage* picture = group.Render(0, 0, 0, 0, zoomOf(state), nullptr, 0);
    fillOnly(state, picture->width(), picture->height());
}
BENCHMARK(BM_FillLikePhotoGroup)->Arg(0)->Arg(1)->ArgNames({"print"})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
