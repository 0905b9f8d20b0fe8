#pragma once

#include <cstddef>
#include <functional>

// The cores the calling thread may run on (its CPU affinity: taskset,
// cpusets), at least one.
size_t UsableCores();

// Runs job(i) for every i in [0, count) on the calling thread and on the
// process's helper threads, one helper per core that no other work holds
// (callers of RunOnThreads, helpers running a job, CoreClaim holders). A
// helper that finds a core freed later, say by a page finished beside this
// one, takes the jobs not started yet. Returns once every job has run; an
// exception thrown by a job is thrown again here, after the others ran.
// Returns false, having run nothing, for fewer than two jobs or a caller
// pinned to one core: the caller then runs the jobs itself.
[[nodiscard]] bool RunOnThreads(size_t count, const std::function<void(size_t)>& job);

// Counts the calling thread as holding a core while it lives, so that
// helpers do not take that core for other callers' jobs. Pages rendered
// side by side each hold one. Nested claims on one thread count once.
class CoreClaim {
public:
    CoreClaim();
    ~CoreClaim();
    CoreClaim(const CoreClaim&) = delete;
    CoreClaim& operator=(const CoreClaim&) = delete;
};

// Cores held now in the whole process (for tests and benchmarks).
size_t CoresHeld();
// How often a helper looked for work and found none it may take (no open
// jobs, or every core held), then went to wait (for tests).
size_t HelperIdleChecks();
