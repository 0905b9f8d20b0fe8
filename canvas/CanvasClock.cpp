/*
 * Runs the canvas's timers on QTimer objects created at first use, one per id; stopping keeps the
 * object, so a later start reuses its connection.
 */
#include "canvas/CanvasClock.h"

#include <QTimer>

QtCanvasClock::QtCanvasClock() = default;
QtCanvasClock::~QtCanvasClock() = default;

void QtCanvasClock::SetTimer(int id, int milliseconds)
{
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // The timers are members, so none outlives the captured clock.
        QObject::connect(timer.get(), &QTimer::timeout, [this, id] { Fire(id); });
    }
    timer->start(milliseconds);
}

void QtCanvasClock::KillTimer(int id)
{
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second->stop();
}

bool QtCanvasClock::IsRunning(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}
