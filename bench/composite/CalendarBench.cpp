// A wall-calendar page of twelve months (every month, lunar labels on, one
// calendar each in a 4 x 3 grid of 90 x 80 page units): built and drawn at
// screen zoom and at 300 dpi, and the selected month rebuilt and drawn again
// after one style change (what the ribbon's colour command costs; compare
// with a 16 ms frame).
#include "bench/common/BenchMain.h"
#include "document/CEnvParam.h"
#include "elements/composite/CCalendarImage.h"
#include "platform/AppPaths.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr float kScreenZoom = 2.0f;          // pixels per page unit on the canvas
constexpr float kPrintZoom = 300.0f / 25.4f; // 300 dpi, page units in millimetres

std::vector<std::unique_ptr<CCalendarImage>> buildYear()
{
    tagCALENDARPARAM& p = Env().m_calendarParam;
    p.ResetToDefaults();
    p.year = 2027;
    p.showLunar = 1;
    p.gridStyle = 1;
    std::vector<std::unique_ptr<CCalendarImage>> months;
    for (int m = 1; m <= 12; ++m) {
        p.month = m;
        auto c = std::make_unique<CCalendarImage>();
        c->m_frameX = float((m - 1) % 4) * 92;
        c->m_frameY = float((m - 1) / 4) * 82;
        c->BuildCells(1);
        c->m_frameWidth = 90;
        c->m_frameHeight = 80;
        months.push_back(std::move(c));
    }
    return months;
}

void renderAll(std::vector<std::unique_ptr<CCalendarImage>>& months, float zoom)
{
    for (auto& c : months)
        benchmark::DoNotOptimize(c->Render(0, 0, 0, 0, zoom, nullptr, 0));
}

void BM_BuildAndRenderYear(benchmark::State& state, float zoom)
{
    for (auto _ : state) {
        auto months = buildYear();
        renderAll(months, zoom);
        state.PauseTiming();
        months.clear();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_BuildAndRenderYear, ScreenZoom, kScreenZoom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildAndRenderYear, At300Dpi, kPrintZoom)->Unit(benchmark::kMillisecond);

void BM_RebuildAfterStyleChange(benchmark::State& state)
{
    auto months = buildYear();
    renderAll(months, kScreenZoom);
    tagCALENDARPARAM& p = Env().m_calendarParam;
    CCalendarImage& selected = *months[4];
    int k = 0;
    for (auto _ : state) {
        p.sundayColor = (++k & 1) ? MakeColorRef(0, 0, 255) : MakeColorRef(255, 0, 0);
        p.changed[3] = 1;
        selected.BuildCells(0);
        benchmark::DoNotOptimize(selected.Render(0, 0, 0, 0, kScreenZoom, nullptr, 0));
    }
}
BENCHMARK(BM_RebuildAfterStyleChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    velmora::bench::BenchSetup setup;
    setup.bundledFonts = true;
    return velmora::bench::RunBenchmarks(argc, argv, setup);
}
