// From starting the program to its main window's first paint, beside a
// minimal Qt program that shows one window, each started afresh and timed
// from outside (so loading their libraries counts), in turns. The programs
// run on the platform this one is given (QT_QPA_PLATFORM, DISPLAY): offscreen
// unless told otherwise; on an X server both also pay the display's
// connection and their window's mapping, as a user's start does. The
// program starts with a fresh user folder whose settings skip the album
// type chooser. A second floor, the minimal window drawing one line in the
// interface's face, tells the cost of showing any Chinese text (fontconfig's
// setup, Qt's font list, the face) from that of the window's own work.
#include "bench/common/BenchTiming.h"
#include "bench/common/ProgramStart.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using velmora::bench::Median;
using velmora::bench::MsToLine;

void BM_StartToFirstPaint(benchmark::State& state)
{
    QTemporaryDir home;
    const QProcessEnvironment env = velmora::bench::FreshStartEnvironment(home);
    // Once each before timing: the first start fills the user folder.
    MsToLine(QStringLiteral(VELMORA_PROGRAM), {}, env, "main window painted");
    MsToLine(QStringLiteral(MINIMAL_WINDOW_PROGRAM), {}, env, "painted");
    MsToLine(QStringLiteral(TEXT_WINDOW_PROGRAM), {}, env, "painted");
    std::vector<double> program, minimal, text;
    for (auto _ : state) {
        const double m = MsToLine(QStringLiteral(MINIMAL_WINDOW_PROGRAM), {}, env, "painted");
        const double t = MsToLine(QStringLiteral(TEXT_WINDOW_PROGRAM), {}, env, "painted");
        const double p = MsToLine(QStringLiteral(VELMORA_PROGRAM), {}, env, "main window painted");
        if (m < 0 || t < 0 || p < 0) {
            state.SkipWithError("a program did not paint its window");
            return;
        }
        minimal.push_back(m);
        text.push_back(t);
        program.push_back(p);
        state.SetIterationTime((m + p) / 1e3);
    }
    state.counters["program_ms"] = Median(program);
    state.counters["minimal_window_ms"] = Median(minimal);
    state.counters["program_over_minimal"] = Median(program) / Median(minimal);
    state.counters["text_window_ms"] = Median(text);
    state.counters["program_over_text_window"] = Median(program) / Median(text);
    state.counters["program_min_ms"] = *std::min_element(program.begin(), program.end());
    state.counters["program_max_ms"] = *std::max_element(program.begin(), program.end());
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
