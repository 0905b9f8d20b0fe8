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

bool RunOnThreads(size_t count, const std::function<void(size_t)>& job)
{
    const size_t threads = std::min(count, UsableCores());
    if (threads < 2)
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
    return true;
}
