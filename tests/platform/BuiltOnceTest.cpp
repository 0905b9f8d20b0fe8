#include "platform/BuiltOnce.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

struct TwoStep {
    int first = 0;
    std::atomic<bool> whole{false};
};

TwoStep* makeFirstStep()
{
    auto* object = new TwoStep;
    object->first = 1;
    return object;
}

} // namespace

// A thread that asks while the object is being finished waits for the whole
// object; the making thread itself is given the half-made one.
TEST(BuiltOnce, OtherThreadsSeeOnlyTheWholeObject)
{
    platform::BuiltOnce<TwoStep> once;
    std::atomic<int> otherSaw{-1};
    std::thread other;
    const auto finish = [&](TwoStep& object) {
        TwoStep& again = once.Get(makeFirstStep, [](TwoStep&) { FAIL() << "finished twice"; });
        EXPECT_EQ(&again, &object);
        EXPECT_EQ(again.first, 1);
        other = std::thread([&] { otherSaw = once.Get(makeFirstStep, [](TwoStep&) {}).whole ? 1 : 0; });
        // Time for the other thread to overtake, as it would if the object
        // were reachable already.
        for (int i = 0; i < 50 && otherSaw == -1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        object.whole = true;
    };
    TwoStep& made = once.Get(makeFirstStep, finish);
    other.join();
    EXPECT_TRUE(made.whole);
    EXPECT_EQ(otherSaw, 1);
    EXPECT_EQ(&once.Get(makeFirstStep, finish), &made);
}

// A making that throws leaves nothing behind: the next use makes it anew.
TEST(BuiltOnce, FailedMakingIsTriedAgain)
{
    platform::BuiltOnce<TwoStep> once;
    EXPECT_THROW(once.Get(makeFirstStep, [](TwoStep&) { throw std::runtime_error("no"); }), std::runtime_error);
    TwoStep& made = once.Get(makeFirstStep, [](TwoStep& object) { object.whole = true; });
    EXPECT_TRUE(made.whole);
}
