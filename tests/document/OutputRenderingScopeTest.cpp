/*
 * Checks the two marks an OutputRenderingScope sets while it lives: a flag in Env() that other
 * threads see too, and Active(), which is true only on the thread that made the scope.
 */
#include "document/CEnvParam.h"
#include "document/OutputRenderingScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

TEST(OutputRenderingScope, HoldsTheFlagOnlyWhileRendering)
{
    EXPECT_EQ(Env().m_outputRendering, 0);
    std::thread worker([] {
        OutputRenderingScope scope;
        EXPECT_EQ(Env().m_outputRendering, 1);
    });
    worker.join();
    EXPECT_EQ(Env().m_outputRendering, 0);

    try {
        OutputRenderingScope scope;
        // Unwinding destroys the scope before the handler runs, so a failed render must not leave
        // the flag set.
        throw std::runtime_error("render failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Env().m_outputRendering, 0);
}

TEST(OutputRenderingScope, OverlappingRendersKeepTheFlagUntilTheLastEnds)
{
    // Held by pointer so the test can choose when it ends, here after the second scope is gone.
    auto first = std::make_unique<OutputRenderingScope>();
    {
        OutputRenderingScope second;
        EXPECT_NE(Env().m_outputRendering, 0);
    }
    EXPECT_NE(Env().m_outputRendering, 0);
    first.reset();
    EXPECT_EQ(Env().m_outputRendering, 0);
}

// The mark is the rendering thread's: renders on other threads meanwhile
// (the canvas, page previews) are screen renders.
TEST(OutputRenderingScope, MarksOnlyTheThreadThatRenders)
{
    EXPECT_FALSE(OutputRenderingScope::Active());
    const OutputRenderingScope scope;
    EXPECT_TRUE(OutputRenderingScope::Active());
    // Starts as true, so the other thread must really have stored false.
    bool elsewhere = true;
    std::thread([&] { elsewhere = OutputRenderingScope::Active(); }).join();
    EXPECT_FALSE(elsewhere);
}

} // namespace
