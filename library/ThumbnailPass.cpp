/*
 * Keeps one worker thread at a time and numbers each start, so that a call posted by an older pass
 * can be recognised when it reaches the owner's thread.
 */
#include "library/ThumbnailPass.h"

#include "platform/CrossThread.h"

ThumbnailPass::ThumbnailPass(QObject* owner) : m_owner(owner) {}

ThumbnailPass::~ThumbnailPass()
{
    Stop();
}

void ThumbnailPass::Stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_running = false;
}

int ThumbnailPass::Start(Body body, std::function<void(int generation)> finished, bool finishedOnlyCurrent)
{
    // The old thread is joined before the number goes up, so two bodies never run side by side.
    Stop();
    const int generation = ++m_generation;
    m_running = true;
    m_thread = std::jthread([this, body = std::move(body), finished = std::move(finished), finishedOnlyCurrent,
                             generation](std::stop_token stop) {
        body(stop, generation);
        m_running = false;
        if (finished)
            Post(generation, [finished, generation] { finished(generation); }, finishedOnlyCurrent);
    });
    return generation;
}

void ThumbnailPass::Post(int generation, std::function<void()> call, bool onlyCurrent)
{
    platform::PostTo(
        m_owner,
        [this, generation, call = std::move(call), onlyCurrent] {
            // Compared when the call arrives, not when it is posted: a call from pass 3 still
            // queued when pass 4 starts is dropped.
            if (!onlyCurrent || generation == m_generation)
                call();
        });
}
