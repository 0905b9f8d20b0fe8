// From starting the program to its main window's first paint, beside a
// minimal Qt program that shows one window, each started afresh and timed
// from outside (so loading their libraries counts), in turns. The programs
// run on the platform this one is given (QT_QPA_PLATFORM, DISPLAY): offscreen
// unless told otherwise. The program starts with a fresh user folder whose
// settings skip the album type chooser.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Milliseconds from the start to the line that says the window was painted;
// negative when it never came.
double msToPaint(const QString& program, const QProcessEnvironment& env, const QByteArray& line)
{
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    // Waited on as it comes (the default channel would be the output).
    run.setReadChannel(QProcess::StandardError);
    QByteArray said;
    QElapsedTimer t;
    t.start();
    run.start(program, {});
    double ms = -1;
    while (t.elapsed() < 30000 && run.state() != QProcess::NotRunning) {
        run.waitForReadyRead(50);
        said += run.readAll();
        if (said.contains(line)) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (!run.waitForFinished(10000)) {
        run.kill();
        run.waitForFinished();
    }
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StartToFirstPaint(benchmark::State& state)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("VELMORA_STARTUP_TIME"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_QUIT_AFTER_START"), QStringLiteral("1"));
    {
        QSettings settings(home.filePath(QStringLiteral("config/Velmora/Velmora.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("DIVezarede/VelmoraRecord/STARTSELECTALBUM"), QStringLiteral("0"));
    }
    // Once each before timing: the first start fills the user folder.
    msToPaint(QStringLiteral(VELMORA_PROGRAM), env, "main window painted");
    msToPaint(QStringLiteral(MINIMAL_WINDOW_PROGRAM), env, "painted");
    std::vector<double> program, minimal;
    for (auto _ : state) {
        const double m = msToPaint(QStringLiteral(MINIMAL_WINDOW_PROGRAM), env, "painted");
        const double p = msToPaint(QStringLiteral(VELMORA_PROGRAM), env, "main window painted");
        if (m < 0 || p < 0) {
            state.SkipWithError("a program did not paint its window");
            return;
        }
        minimal.push_back(m);
        program.push_back(p);
        state.SetIterationTime((m + p) / 1e3);
    }
    state.counters["program_ms"] = median(program);
    state.counters["minimal_window_ms"] = median(minimal);
    state.counters["program_over_minimal"] = median(program) / median(minimal);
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
