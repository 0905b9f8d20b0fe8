/*
 * Prepares the Qt application a benchmark program needs, runs its optional fixture step, then
 * hands the command line to Google Benchmark while the application object is still alive.
 */
#include "bench/common/BenchMain.h"

#include "platform/AppPaths.h"
#include "platform/InterfaceFont.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velmora::bench {

int RunBenchmarks(int argc, char** argv, const BenchSetup& setup)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Done ahead of the application object, so that the configuration is in place when Qt first
    // loads fonts.
    if (setup.bundledFonts)
        platform::paths::InstallFontConfiguration();
    std::unique_ptr<QGuiApplication> app;
    if (setup.widgets) {
        app = std::make_unique<QApplication>(argc, argv);
        platform::InstallInterfaceFont();
    } else {
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    if (setup.quietMessages) {
        platform::SetMessageHandler([](const QString& text, unsigned type, const QString&) {
            std::fprintf(stderr, "[message] %s\n", text.toUtf8().constData());
            return platform::DefaultResult(type);
        });
    }
    if (setup.prepare)
        setup.prepare();
    // Qt has already removed the options it knows from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velmora::bench
