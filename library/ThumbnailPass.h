#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

// The thread behind a thumbnail list: one pass at a time over the list's
// items, each start a new generation. Starting stops the running pass
// first; stopping asks its thread to end after the item it is making and
// joins it (a pass never waits for the user interface, so the wait is one
// item long). What a pass hands over runs on the owner's thread, and only
// while its generation is the current one.
class ThumbnailPass {
public:
    // owner: the object on whose thread the handed-over calls run; it owns
    // this pass, so it outlives the thread.
    explicit ThumbnailPass(QObject* owner);
    ~ThumbnailPass();
    ThumbnailPass(const ThumbnailPass&) = delete;
    ThumbnailPass& operator=(const ThumbnailPass&) = delete;

    using Body = std::function<void(std::stop_token stop, int generation)>;
    // Runs body on a thread of its own, then, once Running() is false,
    // finished on the owner's thread (only while the pass is the current one
    // when finishedOnlyCurrent); returns the new generation.
    int Start(Body body, std::function<void(int generation)> finished, bool finishedOnlyCurrent = true);
    void Stop();
    [[nodiscard]] bool Running() const { return m_running.load(); }
    int Generation() const { return m_generation; }

    // From the pass's thread: call runs on the owner's thread unless a newer
    // pass started meanwhile (always, when onlyCurrent is false).
    void Post(int generation, std::function<void()> call, bool onlyCurrent = true);

private:
    QObject* m_owner;
    std::jthread m_thread;
    std::atomic<bool> m_running{false};
    int m_generation = 0;
};
