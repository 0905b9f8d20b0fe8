#pragma once

#include <functional>

namespace velmora::bench {

struct BenchSetup {
    bool widgets = false;        // a QApplication, for benchmarks that build windows
    bool bundledFonts = false;   // the program's own font configuration, as the running program has it
    bool quietMessages = false;  // message boxes answered with their default and printed instead
    std::function<void()> prepare; // fixtures built once, before the first benchmark
};

// Runs the benchmarks named on the command line on the offscreen platform.
int RunBenchmarks(int argc, char** argv, const BenchSetup& setup);

} // namespace velmora::bench
