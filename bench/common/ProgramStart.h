#pragma once

// Starting a program afresh and timing it from outside (so loading its
// libraries counts), for the start-up benchmarks.
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace velmora::bench {

// The album designer's environment for a start in a fresh user folder under
// home: the platform this program was given (offscreen unless told), the
// first paint said on the error output and the program ended right after
// it, the album type chooser skipped.
inline QProcessEnvironment FreshStartEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("VELMORA_STARTUP_TIME"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_QUIT_AFTER_START"), QStringLiteral("1"));
    QSettings settings(home.filePath(QStringLiteral("config/Velmora/Velmora.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("DIVezarede/VelmoraRecord/STARTSELECTALBUM"), QStringLiteral("0"));
    return env;
}

// Milliseconds from the start to the error output's line that holds line;
// negative when it never came. The program is waited for (or killed).
inline double MsToLine(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                       const QByteArray& line)
{
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    // Waited on as it comes (the default channel would be the output).
    run.setReadChannel(QProcess::StandardError);
    QByteArray said;
    QElapsedTimer t;
    t.start();
    run.start(program, arguments);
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

} // namespace velmora::bench
