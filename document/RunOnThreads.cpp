#include "document/RunOnThreads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

size_t UsableCores()
{
    const size_t online = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return online;
    return std::clamp<size_t>(size_t(CPU_COUNT(&set)), 1, online);
}

namespace {

// Threads of RunOnThreads running now, in the whole process.
std::atomic<size_t> g_working{0};

// Takes up to wanted of the usable cores that no other caller's threads hold
// (pages rendered on every core at once then decode their photos each on
// its own thread instead of crowding the cores); 0 when fewer than two.
size_t reserveThreads(size_t wanted)
{
    const size_t usable = UsableCores();
    size_t working = g_working.load();
    for (;;) {
        const size_t n = std::min(wanted, usable > working ? usable - working : 0);
        if (n < 2)
            return 0;
        if (g_working.compare_exchange_weak(working, working + n))
            return n;
    }
}

} // namespace

bool RunOnThreads(size_t count, const std::function<void(size_t)>& job)
{
    const size_t threads = reserveThreads(count);
    if (threads == 0)
        return false;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++)
                job(i);
        });
    }
    for (std::thread& w : workers)
        w.join();
    g_working -= threads;
    return true;
}
