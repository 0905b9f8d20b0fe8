#pragma once

#include <cstddef>
#include <functional>

// The cores this process may run on (its CPU affinity: taskset, cpusets),
// at least one.
size_t UsableCores();

// Runs job(i) for every i in [0, count) on up to one thread per usable core
// not already working for another call (the calling thread waits for them).
// Returns false, having run nothing, when fewer than two threads would work:
// the caller then runs the jobs itself.
bool RunOnThreads(size_t count, const std::function<void(size_t)>& job);
