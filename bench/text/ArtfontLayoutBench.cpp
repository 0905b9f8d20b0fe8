// Layout of a 500-character mixed Chinese and Latin art font that wraps in
// its box, every byte with its own style: the full layout pass, the box
// following the text after one typed character (what every key press
// costs), and a first layout with the glyph cache empty. Then a 200-character
// Chinese text along a curve rendered into its picture at the screen's zoom
// and at 300 dpi.
#include "bench/common/BenchMain.h"
#include "document/CEnvParam.h"
#include "elements/text/CArtfont.h"
#include "elements/text/GlyphProvider.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<CArtfont> mixedText()
{
    // 50 pieces of ten characters: four ideographs and six Latin letters.
    QString text;
    for (int i = 0; i < 50; ++i) {
        text += QString(QChar(0x4E00 + i * 7)) + QChar(0x4E8C + i) + QChar(0x5B57 + i) + QChar(0x6587 + i);
        text += QStringLiteral("Art ") + QChar('a' + i % 26) + QChar(' ');
        if (i % 10 == 9)
            text += QStringLiteral("\r\n");
    }
    auto a = std::make_unique<CArtfont>();
    a->m_text = platform::ToGbk(text);
    a->m_frameWidth = 600;
    a->m_frameHeight = 400;
    a->m_alignments = {1};
    const char* faces[] = {"宋体", "黑体", "Arial"};
    int k = 0;
    for (const std::string& line : a->Lines()) {
        for (size_t i = 0; i < line.size(); ++i, ++k) {
            auto style = std::make_unique<CFontstyle>();
            style->SetFaceName(platform::Gbk(faces[k % 3]));
            style->m_font.lfHeight = 20 + (k / 7) % 3 * 4;
            style->m_fillColor = 0;
            style->m_lineDash = CFontstyle::kNoLine;
            a->m_styles.push_back(std::move(style));
        }
    }
    return a;
}

void BM_LayoutPass(benchmark::State& state)
{
    auto a = mixedText();
    a->DrawText(QRectF(), nullptr, 0);
    for (auto _ : state) {
        const QRectF bounds = a->DrawText(QRectF(), nullptr, 0);
        benchmark::DoNotOptimize(bounds);
    }
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMillisecond);

void BM_UpdateLayoutAfterTypedCharacter(benchmark::State& state)
{
    auto a = mixedText();
    a->UpdateLayout(1);
    const std::string typed = platform::Gbk("字");
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::unique_ptr<CArtfont>(static_cast<CArtfont*>(a->Clone().release()));
        state.ResumeTiming();
        b->m_text += typed;
        const int line = int(b->Lines().size()) - 1;
        const int at = int(b->Lines().back().size()) - 2;
        b->InsertCharStyle(line, at, 1);
        b->InsertCharStyle(line, at + 1, 1);
        b->UpdateLayout(1);
        benchmark::DoNotOptimize(b->m_designWidth);
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpdateLayoutAfterTypedCharacter)->Unit(benchmark::kMillisecond);

void BM_FirstLayoutWithEmptyGlyphCache(benchmark::State& state)
{
    auto a = mixedText();
    for (auto _ : state) {
        artfont::GlyphProvider::ClearCache();
        const QRectF bounds = a->DrawText(QRectF(), nullptr, 0);
        benchmark::DoNotOptimize(bounds);
    }
}
BENCHMARK(BM_FirstLayoutWithEmptyGlyphCache)->Unit(benchmark::kMillisecond);

// 200 Chinese characters along an arch (an outline preset) in a box of
// 600 x 300 page units, rebuilt at the screen's zoom (1) and at the output
// resolution of 300 dpi (page units are 96 to the inch: zoom 300 / 96).
std::unique_ptr<CArtfont> textOnCurve()
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QChar(0x4E00 + (i * 37) % 5000);
    auto a = std::make_unique<CArtfont>();
    a->m_text = platform::ToGbk(text);
    a->m_frameWidth = 600;
    a->m_frameHeight = 300;
    for (size_t k = 0; k < a->m_text.size(); ++k) {
        auto style = std::make_unique<CFontstyle>();
        style->SetFaceName(platform::Gbk(k % 4 < 2 ? "黑体" : "宋体"));
        style->m_font.lfHeight = 24;
        style->m_fillColor = 0;
        style->m_lineDash = CFontstyle::kNoLine;
        a->m_styles.push_back(std::move(style));
    }
    a->m_wrap = 0; // one line along the curve
    a->SetArtShape(503);
    return a;
}

void BM_RenderAlongCurve(benchmark::State& state)
{
    const float zoom = float(state.range(0)) / 96.0f;
    auto a = textOnCurve();
    a->Render(0, 0, 0, 0, zoom, nullptr, 0);
    for (auto _ : state) {
        a->m_reRender = 1;
        const QImage* picture = a->Render(0, 0, 0, 0, zoom, nullptr, 0);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["pixels"] = double(a->CachedPicture().width()) * a->CachedPicture().height();
}
// The argument is the resolution in dpi: 96 the screen at zoom 1, 300 output.
BENCHMARK(BM_RenderAlongCurve)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.bundledFonts = true;
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
