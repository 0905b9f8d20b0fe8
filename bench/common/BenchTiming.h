#pragma once

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include <sched.h>

namespace velmora::bench {

inline double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs work on one core. Qt's raster engine spreads big fills and scales
// over its global thread pool, unless it is called from one of that pool's
// threads, and a new thread keeps the cores of the thread that starts it. So
// the work runs as a task of that pool, pinned to the core it starts on and
// unpinned afterwards: its fills stay on the core, and no thread the pool
// starts later stays pinned to it.
inline void OnOneCore(const std::function<void()>& work)
{
    std::promise<void> done;
    QThreadPool::globalInstance()->start([&] {
        cpu_set_t all;
        sched_getaffinity(0, sizeof(all), &all);
        cpu_set_t core;
        CPU_ZERO(&core);
        CPU_SET(sched_getcpu(), &core);
        sched_setaffinity(0, sizeof(core), &core);
        work();
        sched_setaffinity(0, sizeof(all), &all);
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace velmora::bench
