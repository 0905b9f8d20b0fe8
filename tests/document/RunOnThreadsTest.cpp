#include "document/RunOnThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Every job runs exactly once, and the caller gets back only when all have.
TEST(RunOnThreads, RunsEveryJobOnceBeforeReturning)
{
    if (UsableCores() < 2)
        GTEST_SKIP() << "one core: the caller runs the jobs itself";
    std::vector<std::atomic<int>> runs(1000);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onCaller{false};
    ASSERT_TRUE(RunOnThreads(runs.size(), [&](size_t i) {
        runs[i].fetch_add(1);
        if (std::this_thread::get_id() == caller)
            onCaller = true;
    }));
    for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i].load(), 1) << i;
    EXPECT_FALSE(onCaller.load());
}

TEST(RunOnThreads, OneJobOrNoneIsLeftToTheCaller)
{
    int runs = 0;
    EXPECT_FALSE(RunOnThreads(0, [&](size_t) { ++runs; }));
    EXPECT_FALSE(RunOnThreads(1, [&](size_t) { ++runs; }));
    EXPECT_EQ(runs, 0);
}

// The threads of one call hold their cores: a call made meanwhile (here each
// job's own) gets none and leaves its jobs to its caller; afterwards every
// core is free again.
TEST(RunOnThreads, CoresHeldByOneCallAreNotTakenTwice)
{
    const size_t cores = UsableCores();
    if (cores < 2)
        GTEST_SKIP() << "one core: the caller runs the jobs itself";
    std::atomic<int> refused{0};
    std::atomic<int> innerRuns{0};
    ASSERT_TRUE(RunOnThreads(cores, [&](size_t) {
        if (!RunOnThreads(4, [&](size_t) { ++innerRuns; }))
            ++refused;
    }));
    EXPECT_EQ(refused.load(), int(cores));
    EXPECT_EQ(innerRuns.load(), 0);
    EXPECT_TRUE(RunOnThreads(cores, [](size_t) {}));
}
