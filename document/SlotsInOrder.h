#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// How many output pages may be under way at once: one per core, but no more
// than a memory budget holds of pages of pageBytes each beside sharedBytes
// held once whatever the number of pages (at least one). A page under way
// composed whole holds about twice its picture's bytes (the page and its
// elements' pictures): callers count that. Measured on 13-megapixel print
// pages: two side by side take half the time of one, a third adds little
// time and much memory.
inline int PagesInFlight(int64_t pageBytes, int cores, int64_t budgetBytes = int64_t(256) << 20,
                         int64_t sharedBytes = 0)
{
    const int64_t left = std::max<int64_t>(budgetBytes - sharedBytes, 0);
    const int64_t byMemory = pageBytes > 0 ? left / pageBytes : cores;
    return int(std::clamp<int64_t>(std::min<int64_t>(byMemory, cores), 1, 64));
}

// Produces items 0..count-1 side by side on up to inFlight threads and hands
// them to consume on the calling thread in index order. At most inFlight
// items are produced at once, and at most inFlight + waiting are produced or
// waiting for an earlier one, so memory stays flat in the count; waiting lets
// a thread go on past an item that takes longer than its neighbours, for
// items that hold little once made. Stops starting items once consume
// returns false or keepGoing turns false (polled); returns true when every
// item was consumed. produce and consume must not throw.
template <class T>
[[nodiscard]] bool ProduceInOrder(int count, int inFlight, const std::function<T(int)>& produce,
                                  const std::function<bool(int, T&&)>& consume, const std::function<bool()>& keepGoing,
                                  int waiting = 0)
{
    if (count <= 0)
        return true;
    inFlight = std::clamp(inFlight, 1, count);
    const int window = inFlight + std::max(waiting, 0);
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;     // the next item to start
    int consumed = 0; // the next item to hand over
    bool stop = false;
    std::map<int, T> done;

    auto work = [&] {
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || next >= count || next < consumed + window; });
                if (stop || next >= count || !keepGoing())
                    return;
                index = next++;
            }
            T item = produce(index);
            {
                std::lock_guard lock(mutex);
                done.emplace(index, std::move(item));
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(inFlight));
    for (int i = 0; i < inFlight; ++i)
        threads.emplace_back(work);

    bool complete = true;
    while (consumed < count) {
        std::unique_lock lock(mutex);
        // keepGoing is cleared by another thread without a notification.
        while (!done.count(consumed) && keepGoing())
            changed.wait_for(lock, std::chrono::milliseconds(20));
        if (!keepGoing()) {
            complete = false;
            break;
        }
        auto node = done.extract(consumed);
        lock.unlock();
        const bool ok = consume(consumed, std::move(node.mapped()));
        lock.lock();
        ++consumed;
        if (!ok) {
            complete = false;
            break;
        }
        changed.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread& t : threads)
        t.join();
    return complete && consumed == count;
}

template <class T>
[[nodiscard]] bool ProduceInOrder(int count, int inFlight, const std::function<T(int)>& produce,
                                  const std::function<bool(int, T&&)>& consume, const std::atomic<bool>& keepGoing,
                                  int waiting = 0)
{
    return ProduceInOrder<T>(
        count, inFlight, produce, consume, [&keepGoing] { return keepGoing.load(); }, waiting);
}
