#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velmora::test {

// HOME points at a folder of the test's own while it lives, with no user
// folder settings, so the standard locations follow it.
class ScopedHome {
public:
    explicit ScopedHome(const QString& home) : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~ScopedHome()
    {
        qputenv("HOME", m_home);
        if (m_config.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_config);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    QByteArray m_home, m_config;
};

} // namespace velmora::test
