/*
 * Checks that a read context finds stream names by their old image name, and that its stop flag
 * and progress stay the caller's, reached through pointers.
 */
#include "platform/ProgressState.h"
#include "platform/ReadContext.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(ReadContext, RenameMapRecordsReplacesAndFinds)
{
    platform::ReadContext read;
    EXPECT_EQ(read.FindImageRename("A"), "");
    // The first argument is the name that a lookup returns, the second the one it is looked up by.
    read.AddImageRename("B", "A");
    EXPECT_EQ(read.FindImageRename("A"), "B");
    // The stream's old name is replaced, not added.
    read.AddImageRename("B", "C");
    EXPECT_EQ(read.FindImageRename("A"), "");
    EXPECT_EQ(read.FindImageRename("C"), "B");
    read.AddImageRename("D", "");
    EXPECT_EQ(read.FindImageRename(""), "") << "an empty name is never found";
}

TEST(ReadContext, CancelAndPositionAreTheCallers)
{
    EXPECT_TRUE(platform::ReadContext().KeepGoing());
    platform::ReadContext().SetPosition(10); // no progress: nothing to show

    std::atomic<bool> keepGoing{true};
    platform::ProgressState progress;
    const platform::ReadContext read(&keepGoing, &progress);
    EXPECT_TRUE(read.KeepGoing());
    keepGoing = false;
    EXPECT_FALSE(read.KeepGoing());
    // The context is const yet writes through its pointer; 250 must arrive as kMaxPosition.
    read.SetPosition(250);
    EXPECT_EQ(progress.position, platform::ProgressState::kMaxPosition);
}
