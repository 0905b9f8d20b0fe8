// Bitmap effects on a 3000 x 3000 element picture beside a plain copy of the
// same picture (one pass over memory), and filling a 3000 x 3000 area with
// each brush kind of a style.
#include "bench/common/BenchMain.h"
#include "imaging/BitmapEffects.h"
#include "document/CFontstyle.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kSide = 3000;

// Built on the first call and kept for the whole run. Callers get a const reference, so a
// benchmark that changes pixels has to work on its own detached copy.
const QImage& photo()
{
    static const QImage image = [] {
        QImage img(kSide, kSide, QImage::Format_ARGB32);
        for (int y = 0; y < kSide; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            // The pattern repeats every 256 pixels and is fully opaque: x = 300, y = 5 gives red
            // 44, green 5, blue 41.
            for (int x = 0; x < kSide; ++x)
                line[x] = qRgba(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF, 255);
        }
        return img;
    }();
    return image;
}

void setBytes(benchmark::State& state)
{
    // One turn counts as 36,000,000 bytes. The cast comes first so that the whole product is
    // 64-bit; 60 turns would already overflow a 32-bit int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

// The floor: a deep copy of the picture.
void BM_PlainCopy(benchmark::State& state)
{
    // Allocated outside the loop, so the turns reuse one buffer. It has the photo's size and
    // format, which lets a single memcpy cover all rows.
    QImage target(kSide, kSide, QImage::Format_ARGB32);
    for (auto _ : state) {
        std::memcpy(target.bits(), photo().constBits(), size_t(photo().sizeInBytes()));
        benchmark::DoNotOptimize(target.bits());
    }
    setBytes(state);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

// The floor of an effect that must make a new picture (quarter turns).
void BM_PlainCopyToNewPicture(benchmark::State& state)
{
    for (auto _ : state) {
        // Unlike BM_PlainCopy, this pays for allocating and freeing a picture in every turn.
        QImage copy = photo().copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
    setBytes(state);
}
BENCHMARK(BM_PlainCopyToNewPicture)->Unit(benchmark::kMillisecond);

// Times an in-place effect on one private picture. The picture is not restored between turns, so
// each turn works on the result of the one before; an effect that needs fresh input must run its
// own loop, as BM_FeatherBitmapEdges does.
template <class F> void runEffect(benchmark::State& state, F effect)
{
    QImage image = photo();
    // The copy above still shares the photo's pixels. Detaching here keeps the deep copy out of
    // the first timed turn.
    image.detach();
    for (auto _ : state) {
        effect(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    setBytes(state);
}

void BM_FadeBitmap(benchmark::State& s)
{
    runEffect(s, [](QImage* i) { FadeBitmap(i, 30); });
}
void BM_FadeAndShiftBitmap(benchmark::State& s)
{
    runEffect(s, [](QImage* i) { FadeAndShiftBitmap(i, 0.1f, 0); });
}
void BM_AdjustBitmapContrast(benchmark::State& s)
{
    runEffect(s, [](QImage* i) { AdjustBitmapContrast(i, 10); });
}
void BM_GrayscaleBitmap(benchmark::State& s)
{
    runEffect(s, [](QImage* i) { GrayscaleBitmap(i); });
}
void BM_CopyAlphaFromBitmap(benchmark::State& s)
{
    // Shares the photo's pixels, while runEffect works on a detached picture, so source and target
    // are separate buffers.
    const QImage source = photo();
    runEffect(s, [&](QImage* i) { CopyAlphaFromBitmap(i, &source, 3.0f, 2.0f); });
}
void BM_MaskBitmapByLuminance(benchmark::State& s)
{
    // Opaque white and a fifth of the picture's side, so mask and picture differ in size.
    QImage mask(600, 600, QImage::Format_ARGB32);
    mask.fill(0xFFFFFFFF);
    runEffect(s, [&](QImage* i) { MaskBitmapByLuminance(i, &mask); });
}
void BM_FeatherBitmapEdges(benchmark::State& s)
{
    // Feathering changes what it feathers next time: start from the photo.
    QImage image;
    for (auto _ : s) {
        s.PauseTiming();
        // Assigning drops the last result and shares the photo again; the detach then makes the
        // deep copy. Both happen while the clock is stopped.
        image = photo();
        image.detach();
        s.ResumeTiming();
        FeatherBitmapEdges(&image, 5);
        benchmark::DoNotOptimize(image.constBits());
    }
    setBytes(s);
}
// The picture is square, so a quarter turn keeps its dimensions and the byte count of runEffect
// still holds.
void BM_RotateFlipBitmap(benchmark::State& s)
{
    // Index 0: a quarter turn, the costliest of the rotate-flips.
    runEffect(s, [&](QImage* i) { RotateFlipBitmap(int(s.range(0)), i); });
}
void BM_DrawBitmapOnto(benchmark::State& s)
{
    // Half-transparent red (alpha 0x80, 128 of 255) on a frame a third of the picture's side. The
    // bytes reported are still those of the whole picture.
    QImage frame(1000, 1000, QImage::Format_ARGB32);
    frame.fill(0x80FF0000);
    runEffect(s, [&](QImage* i) { DrawBitmapOnto(i, &frame); });
}
BENCHMARK(BM_FadeBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeAndShiftBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustBitmapContrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayscaleBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAlphaFromBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskBitmapByLuminance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeatherBitmapEdges)->Unit(benchmark::kMillisecond);
// Each Arg is a run of its own, and its value reaches the benchmark as s.range(0).
BENCHMARK(BM_RotateFlipBitmap)->ArgName("index")->Arg(0)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawBitmapOnto)->Unit(benchmark::kMillisecond);

// Brush kinds: the whole area filled with the style, as a renderer does
// (the brush made and laid, or a stretched texture laid row by row).
enum BrushKind { Solid, Hatch, Texture, TextureArea, Linear, LinearBell, Preset, PathCentre, PathCorner, PathPreset };

// Sets up one style for the kind in range(0), then times only the painting. A new BrushKind needs
// a case here as well as a place within the registered range.
void BM_FillArea(benchmark::State& state)
{
    const auto kind = BrushKind(state.range(0));
    CFontstyle style;
    // Common to all kinds; the cases below set only what differs and leave other fields as
    // CFontstyle constructs them.
    style.m_fillColor = MakeColorRef(200, 40, 40);
    style.m_fillColor2 = MakeColorRef(40, 40, 200);
    style.m_transparency = 20;
    style.m_gradientColorKind = CFontstyle::kTwoColors;
    QImage texture(256, 256, QImage::Format_ARGB32);
    texture.fill(0xFF336699);
    switch (kind) {
    case Solid:
        style.m_fillMode = CFontstyle::kSolidFill;
        break;
    case Hatch:
        style.m_fillMode = CFontstyle::kHatchFill;
        style.m_hatchStyle = 38;
        break;
    case Texture:
        style.m_fillMode = CFontstyle::kTextureFill;
        break;
    case TextureArea:
        style.m_fillMode = CFontstyle::kTextureFill;
        style.m_texture.m_mode = 2;
        break;
    case Linear:
        style.m_fillMode = CFontstyle::kGradientFill;
        style.m_shadingStyle = 3;
        break;
    case LinearBell:
        style.m_fillMode = CFontstyle::kGradientFill;
        style.m_variant = 3;
        break;
    // Replaces the two-colour setting made above the switch, as PathPreset does too.
    case Preset:
        style.m_fillMode = CFontstyle::kGradientFill;
        style.m_gradientColorKind = CFontstyle::kPresetColors;
        style.m_preset = 11;
        style.m_variant = 3;
        break;
    case PathCentre:
        style.m_fillMode = CFontstyle::kGradientFill;
        style.m_shadingStyle = 5;
        break;
    case PathCorner:
        style.m_fillMode = CFontstyle::kGradientFill;
        style.m_shadingStyle = 6;
        style.m_variant = 4;
        break;
    case PathPreset:
        style.m_fillMode = CFontstyle::kGradientFill;
        style.m_gradientColorKind = CFontstyle::kPresetColors;
        style.m_preset = 4;
        style.m_shadingStyle = 5;
        break;
    }
    // Premultiplied, the format Qt's raster engine blends in directly, so converting pixels does
    // not add to the fill time.
    QImage target(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Made anew each turn, so starting and ending the painter is part of the measured time.
        QPainter painter(&target);
        // SkipWithError only records the failure; the break is what leaves the loop.
        if (!style.FillRect(painter, QRectF(0, 0, kSide, kSide), true, 1.0f, &texture)) {
            state.SkipWithError("no fill");
            break;
        }
        benchmark::DoNotOptimize(target.constBits());
    }
    setBytes(state);
}
// DenseRange includes both ends, so this registers kinds 0 to 9. A kind added after PathPreset is
// not run until the upper end moves.
BENCHMARK(BM_FillArea)->ArgName("kind")->DenseRange(Solid, PathPreset)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The empty setup keeps every default: a QGuiApplication without widgets, no bundled fonts, no
    // message handler and no fixture step.
    return velmora::bench::RunBenchmarks(argc, argv, {});
}
