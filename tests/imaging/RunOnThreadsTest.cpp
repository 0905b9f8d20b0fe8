#include "imaging/RunOnThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

bool waitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct ThreadsSeen {
    std::mutex mutex;
    std::set<std::thread::id> ids;
    void Add()
    {
        std::lock_guard lock(mutex);
        ids.insert(std::this_thread::get_id());
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return ids.size();
    }
};

} // namespace

// Every job runs exactly once, helpers beside the caller, and the caller gets
// back only when all have run; no core stays held.
TEST(RunOnThreads, RunsEveryJobOnceOnSeveralThreadsBeforeReturning)
{
    if (UsableCores() < 2)
        GTEST_SKIP() << "one core: the caller runs the jobs itself";
    std::vector<std::atomic<int>> runs(1000);
    ThreadsSeen seen;
    ASSERT_TRUE(RunOnThreads(runs.size(), [&](size_t i) {
        seen.Add();
        // The first job waits for a second thread to take part.
        if (i == 0) {
            EXPECT_TRUE(waitFor([&] { return seen.Count() > 1; }));
        }
        runs[i].fetch_add(1);
    }));
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i].load(), 1) << i;
    EXPECT_GT(seen.Count(), 1u);
    EXPECT_EQ(CoresHeld(), 0u);
}

TEST(RunOnThreads, OneJobOrNoneIsLeftToTheCaller)
{
    int runs = 0;
    EXPECT_FALSE(RunOnThreads(0, [&](size_t) { ++runs; }));
    EXPECT_FALSE(RunOnThreads(1, [&](size_t) { ++runs; }));
    EXPECT_EQ(runs, 0);
}

// While claims hold every other core, a call's jobs run on its caller; once
// the claims go, helpers take the jobs not started yet.
TEST(RunOnThreads, HelpersTakeCoresFreedLater)
{
    const size_t cores = UsableCores();
    if (cores < 2)
        GTEST_SKIP() << "one core: the caller runs the jobs itself";
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<size_t> claimed{0};
    std::vector<std::thread> holders;
    for (size_t i = 0; i + 1 < cores; ++i) {
        holders.emplace_back([&] {
            const CoreClaim claim;
            ++claimed;
            released.wait();
        });
    }
    ASSERT_TRUE(waitFor([&] { return claimed.load() == cores - 1; }));

    const std::thread::id caller = std::this_thread::get_id();
    const size_t idleBefore = HelperIdleChecks();
    ThreadsSeen seen;
    std::atomic<int> startedElsewhere{0};
    std::atomic<bool> ranOnCallerWhileHeld{false};
    const bool ran = RunOnThreads(4, [&](size_t i) {
        seen.Add();
        if (std::this_thread::get_id() != caller)
            ++startedElsewhere;
        if (i == 0) {
            // Every core is held: nobody else may have started yet.
            ranOnCallerWhileHeld = std::this_thread::get_id() == caller && startedElsewhere.load() == 0 &&
                                   CoresHeld() == cores;
            // Every helper the call woke has looked and stayed out, so
            // only the freed cores can start them.
            EXPECT_TRUE(waitFor([&] { return HelperIdleChecks() >= idleBefore + (cores - 1); }));
            EXPECT_EQ(startedElsewhere.load(), 0);
            release.set_value();
            EXPECT_TRUE(waitFor([&] { return startedElsewhere.load() > 0; }));
        }
    });
    for (std::thread& h : holders)
        h.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(ranOnCallerWhileHeld.load());
    EXPECT_GT(seen.Count(), 1u);
    EXPECT_EQ(CoresHeld(), 0u);
}

// A call made from inside a job (every core busy) still runs all its jobs;
// nested claims on one thread hold one core.
TEST(RunOnThreads, NestedCallsAndClaimsCountOnce)
{
    const size_t cores = UsableCores();
    if (cores < 2)
        GTEST_SKIP() << "one core: the caller runs the jobs itself";
    {
        const CoreClaim outer;
        const CoreClaim inner;
        EXPECT_EQ(CoresHeld(), 1u);
    }
    EXPECT_EQ(CoresHeld(), 0u);
    std::atomic<int> innerRuns{0};
    ASSERT_TRUE(RunOnThreads(cores, [&](size_t) {
        EXPECT_TRUE(RunOnThreads(4, [&](size_t) { ++innerRuns; }));
    }));
    EXPECT_EQ(innerRuns.load(), int(4 * cores));
    EXPECT_EQ(CoresHeld(), 0u);
}

// A job's exception reaches the caller after the other jobs ran.
TEST(RunOnThreads, AJobsExceptionReachesTheCaller)
{
    if (UsableCores() < 2)
        GTEST_SKIP() << "one core: the caller runs the jobs itself";
    std::atomic<int> runs{0};
    EXPECT_THROW((void)RunOnThreads(50,
                              [&](size_t i) {
                                  ++runs;
                                  if (i == 7)
                                      throw std::runtime_error("job 7");
                              }),
                 std::runtime_error);
    EXPECT_EQ(runs.load(), 50);
    EXPECT_EQ(CoresHeld(), 0u);
}
