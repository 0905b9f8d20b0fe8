#pragma once

#include <functional>
#include <map>
#include <memory>

class QTimer;

// The canvas's timers (page turn 1, hint bubble 2 and 3, caret blink 4).
// The canvas starts and stops them by id; the clock calls the handler with
// the id at every period until the timer is stopped. Tests drive a clock of
// their own instead of waiting.
class CanvasClock {
public:
    virtual ~CanvasClock() = default;
    // (Re)starts timer id with the period; a running one starts again.
    virtual void SetTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    [[nodiscard]] virtual bool IsRunning(int id) const = 0;
    void SetHandler(std::function<void(int)> handler) { m_handler = std::move(handler); }

protected:
    void Fire(int id)
    {
        if (m_handler)
            m_handler(id);
    }

private:
    std::function<void(int)> m_handler;
};

// The clock of the running program: Qt timers of the thread that owns it.
class QtCanvasClock : public CanvasClock {
public:
    QtCanvasClock();
    ~QtCanvasClock() override;
    void SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    bool IsRunning(int id) const override;

private:
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};
