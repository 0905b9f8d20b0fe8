#include "imaging/RunOnThreads.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

namespace {

size_t coresIn(pid_t thread)
{
    const size_t online = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(thread, sizeof(set), &set) != 0)
        return online;
    return std::clamp<size_t>(size_t(CPU_COUNT(&set)), 1, online);
}

struct Batch {
    const std::function<void(size_t)>* job = nullptr;
    size_t count = 0;
    size_t next = 0; // the first job nobody has taken
    size_t finished = 0;
    std::exception_ptr error;
    std::condition_variable allDone;
};

// Claims held by the calling thread; only the outermost one holds a core.
thread_local int t_claims = 0;

// The helpers and the count of held cores, shared by every caller. Never
// destroyed: helpers still wait on it while the process exits.
class Helpers {
public:
    static Helpers& Instance()
    {
        static Helpers* helpers = new Helpers;
        return *helpers;
    }

    void Claim()
    {
        if (t_claims++ == 0) {
            std::lock_guard lock(m_mutex);
            ++m_held;
        }
    }

    void Unclaim()
    {
        if (--t_claims == 0) {
            {
                std::lock_guard lock(m_mutex);
                --m_held;
            }
            m_wake.notify_one();
        }
    }

    size_t Held()
    {
        std::lock_guard lock(m_mutex);
        return m_held;
    }

    size_t IdleChecks()
    {
        std::lock_guard lock(m_mutex);
        return m_idleChecks;
    }

    void Run(Batch& batch)
    {
        Claim();
        std::unique_lock lock(m_mutex);
        startHelpers();
        m_open.push_back(&batch);
        m_wake.notify_all();
        while (batch.next < batch.count) {
            const size_t i = take(batch);
            lock.unlock();
            runJob(batch, i);
            lock.lock();
            ++batch.finished;
        }
        // Waiting holds no core: a helper may use it meanwhile.
        --m_held;
        m_wake.notify_one();
        batch.allDone.wait(lock, [&] { return batch.finished == batch.count; });
        ++m_held;
        lock.unlock();
        Unclaim();
    }

private:
    Helpers() : m_budget(coresIn(getpid())) {}

    size_t take(Batch& batch)
    {
        const size_t i = batch.next++;
        if (batch.next == batch.count)
            m_open.erase(std::find(m_open.begin(), m_open.end(), &batch));
        return i;
    }

    static void runJob(Batch& batch, size_t i)
    {
        try {
            (*batch.job)(i);
        } catch (...) {
            std::lock_guard lock(Instance().m_mutex);
            if (!batch.error)
                batch.error = std::current_exception();
        }
    }

    // With the mutex held.
    void startHelpers()
    {
        if (m_started)
            return;
        m_started = true;
        // A thread starts on its creator's cores; a helper made by a pinned
        // caller would stay pinned, so helpers take the process's cores.
        cpu_set_t process;
        const bool known = sched_getaffinity(getpid(), sizeof(process), &process) == 0;
        for (size_t n = 1; n < m_budget; ++n) {
            try {
                std::thread([this, known, process] {
                    if (known)
                        sched_setaffinity(0, sizeof(process), &process);
                    helperLoop();
                }).detach();
            } catch (const std::system_error&) {
                break; // the threads made so far help; the callers do the rest
            }
        }
    }

    void helperLoop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            while (m_open.empty() || m_held >= m_budget) {
                ++m_idleChecks;
                m_wake.wait(lock);
            }
            // The oldest work first: the page begun first is done first.
            Batch& batch = *m_open.front();
            const size_t i = take(batch);
            ++m_held;
            t_claims = 1;
            lock.unlock();
            runJob(batch, i);
            lock.lock();
            t_claims = 0;
            --m_held;
            if (++batch.finished == batch.count)
                batch.allDone.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Batch*> m_open; // batches with jobs nobody has taken, oldest first
    const size_t m_budget;
    size_t m_held = 0;
    size_t m_idleChecks = 0;
    bool m_started = false;
};

} // namespace

size_t UsableCores()
{
    return coresIn(0);
}

bool RunOnThreads(size_t count, const std::function<void(size_t)>& job)
{
    if (count < 2 || UsableCores() < 2)
        return false;
    Batch batch;
    batch.job = &job;
    batch.count = count;
    Helpers::Instance().Run(batch);
    if (batch.error)
        std::rethrow_exception(batch.error);
    return true;
}

CoreClaim::CoreClaim()
{
    Helpers::Instance().Claim();
}

CoreClaim::~CoreClaim()
{
    Helpers::Instance().Unclaim();
}

size_t CoresHeld()
{
    return Helpers::Instance().Held();
}

size_t HelperIdleChecks()
{
    return Helpers::Instance().IdleChecks();
}
